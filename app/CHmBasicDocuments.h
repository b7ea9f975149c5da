#pragma once

// Documents as start-up needs them until the document subsystem takes over:
// a document holds a drawing made or read through CHmDrawingIO, a command
// context and a script engine, and gets a window in the main window's
// multiple-document area when there is one. The manager keeps the open
// documents in opening order, follows the active document window, and tells
// its reactors when documents come and go.

#include "app/CHmScriptEngineImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class CHmSystemServices;

class CHmBasicCommandContext : public CHmCommandContext
{
public:
    void SetArbitraryObject(OdRxObject* object) override { m_object = object; }
    OdRxObjectPtr GetArbitraryObject() const override { return m_object; }
    CHmString GetCurrentCommandName() const override;
    bool IsIdle() const override { return m_commands.empty(); }
    bool IsCommandOutputSuppressed() const override { return m_suppressCommandOutput; }

    // Hands the held object over, leaving none.
    OdRxObjectPtr TakeArbitraryObject();
    // Around each command that runs in the document.
    void BeginCommand(const CHmString& globalName) { m_commands.push_back(globalName); }
    void EndCommand();
    // Returns the setting it replaces.
    bool SetCommandOutputSuppressed(bool suppressed);

private:
    OdRxObjectPtr m_object;
    std::vector<CHmString> m_commands;
    bool m_suppressCommandOutput = false;
};

class CHmBasicDocument : public CHmDocument
{
    ODRX_DECLARE_MEMBERS(CHmBasicDocument);

public:
    CHmBasicDocument(int number, const CHmString& fileName, OdRxObjectPtr drawing);
    ~CHmBasicDocument() override;

    // The run-time class of the documents; registered at start-up, removed
    // at teardown.
    static void CreateDocumentClass() { rxInit(); }
    static void DeleteDocumentClass() { rxUninit(); }

    int GetHmNumber() const override { return m_number; }
    OdRxObject* GetHmDatabase() override { return m_drawing.get(); }
    CHmString GetFileName() const override { return m_fileName; }
    CHmScriptEngine* GetHmScriptEngine() override { return m_scriptEngine.get(); }
    CHmCommandContext* GetHmCommandContext() override { return &m_commandContext; }
    QWidget* GetWidget() override;
    QWidget* GetDocumentWindowWidget() override;

    CHmBasicCommandContext& GetBasicCommandContext() { return m_commandContext; }
    // The name shown in the window title: the file's name, or "Drawing<n>".
    QString GetDisplayName() const;
    void SetWindow(QMdiSubWindow* window);
    QMdiSubWindow* GetWindow() const { return m_window; }

private:
    int m_number;
    CHmString m_fileName;
    OdRxObjectPtr m_drawing;
    CHmBasicCommandContext m_commandContext;
    std::unique_ptr<CHmScriptEngineImpl> m_scriptEngine;
    QPointer<QMdiSubWindow> m_window;
};
typedef OdSmartPtr<CHmBasicDocument> CHmBasicDocumentPtr;

class CHmBasicDocumentManager : public QObject, public CHmDocumentManager
{
    Q_OBJECT

public:
    // The services give the main window and report failures.
    explicit CHmBasicDocumentManager(CHmSystemServices& services);
    ~CHmBasicDocumentManager() override;

    CHmDocument* GetCurrentDocument() override { return m_current; }
    uint16_t GetDocumentCount() override { return uint16_t(m_documents.size()); }
    CHmDocument* GetDocumentAt(uint16_t index) override;
    CHmDocument* FindDocumentByDatabase(const OdRxObject* database) override;
    CHmDocument* FindDocumentByNumber(int number) override;
    bool IsOpen(const CHmDocument* document) override;
    void ActivateDocument(CHmDocument* document) override;
    CHmDocument* OpenDocumentFile(const CHmString& fileName, const CHmString& password,
                                  const CHmOpenDocumentOptions& options, CHmString& error) override;
    CHmDocument* CreateNewDocument(const CHmString& templateName, int flags, CHmString& fileName,
                                   CHmString& error) override;
    void CloseDocument(CHmDocument* document) override;
    void CloseAllDocuments() override;
    void OnIdle() override {}
    void AddReactor(CHmDocumentManagerReactor* reactor) override;
    void RemoveReactor(CHmDocumentManagerReactor* reactor) override;

private:
    CHmBasicDocument* Add(const CHmString& fileName, OdRxObjectPtr drawing);
    void CreateWindow(CHmBasicDocument& document);
    void OnWindowActivated(QMdiSubWindow* window);
    // The user closed the document's window.
    void OnWindowClosed(CHmBasicDocument* document);
    void Remove(CHmBasicDocument* document, bool closeWindow);
    template <class Call>
    void Notify(Call call);

    CHmSystemServices& m_services;
    std::vector<CHmBasicDocumentPtr> m_documents;
    CHmBasicDocument* m_current = nullptr;
    int m_nextNumber = 1;
    int m_nextNewDrawing = 1;
    std::vector<CHmDocumentManagerReactor*> m_reactors;
    QPointer<QObject> m_watchedWorkspace;
};
