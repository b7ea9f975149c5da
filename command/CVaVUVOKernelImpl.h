#pragma once

// The bridge between a document and the LISP engine.
//
// CVaVUVOModule loads the engine module "VAVUVO.DLL" through the drawing
// library's module registry and makes and deletes engines through its entry
// points "CreateVaVUVO" and "DeleteVaVUVO" (answered by the module object's
// FindEntryPoint, as format modules answer theirs). Each document owns one
// CVaVUVOKernelImpl: it holds the document's engine and does for the engine
// what belongs to the application; a "C:" function the engine defines
// becomes a CVaVUVOCommand in the command stack, in the document's own LISP
// group, so that typing its name runs the function like any command.

#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CVaVUVOKernel.h"

#include "drawing/OdRxModule.h"

class CHmAddOnWrapper;
class CVaVUVOKernelImpl;

class CVaVUVOModule
{
public:
    virtual ~CVaVUVOModule();
    // True when the module was loaded; a missing module is no error.
    virtual bool Load();
    virtual void Unload();
    // A new engine; null without the module or its entry point.
    virtual CHmLispEngine* CreateLISP();
    virtual void DeleteLISP(CHmLispEngine* engine);

    bool IsLoaded() const { return !m_module.isNull(); }

    // The one module holder of the application, set by start-up; may be null.
    static CVaVUVOModule* GetInstance();
    static void SetInstance(CVaVUVOModule* module);

    static const OdChar* ModuleName() { return u"VAVUVO.DLL"; }

private:
    OdRxModulePtr m_module;
};

class CVaVUVOCommand : public CHmCommand
{
public:
    static OdSmartPtr<CVaVUVOCommand> createObject(const CHmString& name, int id, CVaVUVOKernelImpl* kernel);
    CVaVUVOCommand(const CHmString& name, int id, CVaVUVOKernelImpl* kernel);

    OdString groupName() const override;
    OdString globalName() const override { return m_name.toOdString(); }
    OdString localName() const override { return m_name.toOdString(); }
    // Runs "(C:NAME)" as a typed LISP expression of the document.
    int Run(OdEdCommandContext* context) override;
    void Help() override;

    void SetHelp(const CHmString& file, const CHmString& topic)
    {
        m_helpFile = file;
        m_helpTopic = topic;
    }
    const CHmString& GetHelpFile() const { return m_helpFile; }
    const CHmString& GetHelpTopic() const { return m_helpTopic; }
    int GetId() const { return m_id; }

    // Transparent, no undo marker of its own, ...
    static constexpr OdUInt32 kFlags = 0x01000803;

private:
    CHmString m_name;
    CHmString m_helpFile;
    CHmString m_helpTopic;
    int m_id;
    CVaVUVOKernelImpl* m_kernel;
};
typedef OdSmartPtr<CVaVUVOCommand> CVaVUVOCommandPtr;

class CVaVUVOKernelImpl : public CVaVUVOKernel, public CHmLispBridge
{
public:
    // module may be null: the application's module holder is used.
    explicit CVaVUVOKernelImpl(CHmDocument& document, CVaVUVOModule* module = nullptr);
    ~CVaVUVOKernelImpl() override;

    // ---- CVaVUVOKernel ----
    int UndefineCommand(const OdChar* name, int mode) override;
    int DefineCommand(const OdChar* name, int id) override;
    int RemoveCommand(const OdChar* name) override;
    // Replaces the help of a command of the document's LISP group; 0 when it
    // did, -1 when the group has no such command.
    int SetCommandHelp(const OdChar* name, const OdChar* helpFile, const OdChar* helpTopic) override;
    void* LoadModule(const OdChar* file) override;
    // Gives up the use LoadModule took; false, with ERRNO 51, when the
    // module was not loaded.
    bool UnloadModule(const OdChar* file) override;
    enum { kErrnoModuleNotLoaded = 51 };
    int GetERRNO() override;
    void SetERRNO(int value) override;
    CHmLispEngine* GetEngine() override { return m_engine; }
    void* GetHmAPI() override { return m_addOn; }
    CHmDocument* GetHmDocument() override { return &m_document; }
    int CallExternalFunction(const OdString& name, int code, const OdResBuf* args, OdResBufPtr& result) override;
    CHmLispDrawing* GetLispDrawing() override;

    // ---- CHmLispBridge ----
    void AttachEngine(CHmAddOnWrapper* wrapper) override { CreateEngine(wrapper); }
    void DetachEngine() override { BeforeDocumentDestroyed(); }
    bool HasEngine() const override { return m_engine != nullptr; }
    CHmString GetLispGroupName() const override;

    void CreateEngine(CHmAddOnWrapper* addOn);
    // The engine's evaluation; nothing without an engine.
    void Evaluate(const CHmString& expression, OdResBufPtr& result, bool resultWanted);
    void BeforeStartupLoad();
    void BeforeDocumentDestroyed();

private:
    CVaVUVOModule* Module() const;
    // The canonical path of a module file in the program's folder, or empty.
    static QString ProgramModulePath(const OdChar* file);
    // The command of that (upper-case) name in the document's LISP group.
    OdEdCommandPtr FindOwnCommand(const CHmString& name) const;

    CHmDocument& m_document;
    CVaVUVOModule* m_module;
    CHmAddOnWrapper* m_addOn = nullptr;
    CHmLispEngine* m_engine = nullptr;
    bool m_notifiedDestroyed = false;
};
