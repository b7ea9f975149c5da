#pragma once

// The system services as the layers below the application reach them: the
// drawing library's system services (print, code page, status bar), the
// add-on application registry (documents, support files, the start-up
// script, typed input) and the document store (new and read drawings of the
// drawing database). Each is a thin adapter over CHmSystemServicesImpl.

#include "app/CHmApplicationRegistryHost.h"
#include "host/CODASystemServicesHost.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmDrawingIO.h"

#include <QPointer>

#include <memory>

class CHmApplicationsImpl;
class CHmStartupSwitches;
class CHmSystemServicesImpl;
class QStatusBar;

class CHmAppODAServicesHost : public CODASystemServicesHost
{
public:
    explicit CHmAppODAServicesHost(CHmSystemServicesImpl& services);
    ~CHmAppODAServicesHost() override;

    void PrintLine(const CHmString& text) override;
    OdCodePageId GetCodePage() override;
    // The main window's status bar when the main window has one.
    StatusBar* GetStatusBar() override;

private:
    class MainWindowStatusBar;
    CHmSystemServicesImpl& m_services;
    std::unique_ptr<MainWindowStatusBar> m_statusBar;
};

class CHmAppRegistryHost : public CHmApplicationRegistryHost, public CHmDocumentManagerReactor
{
public:
    // switches: not owned, may be null (no start-up script).
    CHmAppRegistryHost(CHmSystemServicesImpl& services, CHmStartupSwitches* switches);

    // The registry that hears about documents going away; not owned.
    void SetRegistry(CHmApplicationsImpl* registry) { m_registry = registry; }

    // CHmApplicationRegistryHost
    CHmDocument* GetActiveDocument() override;
    std::vector<CHmDocument*> GetOpenDocuments() override;
    OdRxObject* GetDatabase(CHmDocument* document) override;
    CHmString GetDrawingFileName(CHmDocument* document) override;
    CHmString FindFile(const CHmString& name, OdRxObject* database) override;
    CHmString TakeStartupScript() override;
    void ExecuteString(CHmDocument* document, const CHmString& text) override;
    // Through the document's LISP bridge and its engine.
    CHmString GetLspaload(CHmDocument* document) override;
    int GetErrno(CHmDocument* document) override;
    void BeginLispDocumentLoading(CHmDocument* document) override;
    int LoadLisp(CHmDocument* document, const CHmString& file) override;
    int EvalLisp(CHmDocument* document, const CHmString& source) override;
    // The document's add-on interface object (its wrapper).
    bool HasAddOnInterface(CHmDocument* document) override;
    bool AddOnInterfaceHasDatabase(CHmDocument* document) override;
    // Add-on modules load through the document's LISP bridge, only from the
    // program's module folder.
    int LoadAddOn(CHmDocument* document, const CHmString& file) override;
    int UnloadAddOn(CHmDocument* document, const CHmString& file) override;
    // Through the document's add-on interface; a null document sends through
    // the active one's.
    void NotifyApps(CHmDocument* document, int code, const CHmString& text) override;
    // The files of the user-interface manager's groups, in name order.
    std::vector<CHmString> GetMenuGroupFiles() override;
    // Told to the loaded modules (CHmModuleEvents).
    void FireModuleEvent(int event, OdRxModule* module) override;

    // CHmDocumentManagerReactor
    void DocumentToBeDestroyed(CHmDocument* document) override;
    void DocumentDestroyed(const CHmDocument* document, const CHmString& fileName) override;

private:
    CHmSystemServicesImpl& m_services;
    CHmStartupSwitches* m_switches;
    CHmApplicationsImpl* m_registry = nullptr;
};

// New drawings and drawings read from files, made by the drawing database.
// measurement: 0 imperial, 1 metric (MEASUREINIT).
CHmDrawingIO HmDatabaseDrawingIO(int measurement);

// The scale list offered by plotting and viewports, kept per user.
class CHmScaleList
{
public:
    struct Scale
    {
        QString name;
        double paperUnits = 1.0;
        double drawingUnits = 1.0;
    };

    // The list a new user starts with.
    static CHmScaleList Default();
    // False when the file cannot be written; the folder is made when missing.
    bool SaveScaleList(const QString& fileName) const;
    const std::vector<Scale>& GetScales() const { return m_scales; }

private:
    std::vector<Scale> m_scales;
};
