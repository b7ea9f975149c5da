#pragma once

// The registry of add-on applications (CHmApplicationsImpl): the list the
// user and the system made known, kept in the current profile's settings
// under "/Applications" and completed from "startup.rx"; which application
// was loaded for which document; loading and unloading by reason at start-up,
// around profile changes, per document and at shutdown.
//
// Until LoadRegisteredApplications has run (and again after
// UnloadAllApplications) the by-reason loading and unloading do nothing, so
// the profile read during start-up registers applications without loading
// them. Loading and unloading by file name work at any time.
//
// The registry is the profile manager's reactor. It also wants the document
// manager's DocumentToBeDestroyed and DocumentDestroyed.

#include "app/CHmApplicationRegistryRecord.h"
#include "kernel/CHmApplications.h"
#include "kernel/CHmProfileManager.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CHmApplicationRegistryHost;

class CHmApplicationsImpl : public CHmApplications, public CHmProfileManagerReactor
{
    Q_DECLARE_TR_FUNCTIONS(CHmApplicationsImpl)

public:
    // The host is not owned; null gives a registry without documents or
    // support files.
    explicit CHmApplicationsImpl(CHmApplicationRegistryHost* host = nullptr);
    ~CHmApplicationsImpl() override;

    CHmApplicationsImpl(const CHmApplicationsImpl&) = delete;
    CHmApplicationsImpl& operator=(const CHmApplicationsImpl&) = delete;

    // CHmApplications
    void ListApplicationsByReason(std::vector<CHmAppInfo*>& apps) override;
    void ListDocumentApplications(CHmDocument* document, std::vector<CHmAppInfo*>& apps) override;
    void ListApplicationsByType(std::vector<CHmAppInfo*>& apps) override;
    CHmAppInfo* LoadApplication(CHmDocument* document, const CHmString& fileName) override;
    bool UnloadApplication(CHmDocument* document, const CHmString& fileName) override;
    CHmAppInfo* FindApplication(const CHmString& fileName) override;
    int GetCount() override { return int(m_apps.size()); }
    CHmAppInfo* GetAt(int index) override;
    CHmString GetFileDialogFilter() override;
    CHmString GetDefaultExtension() override { return CHmString("lsp"); }
    CHmString GetFileTypeDescription(const CHmString& fileName) override;

    // Start-up: marks the start and loads the modules registered for STARTUP
    // into the process.
    void LoadRegisteredApplications();
    // Shutdown: unloads everything from the active document and ends the start.
    void UnloadAllApplications();
    bool IsStarted() const { return m_started; }

    // Applications matching both masks (type AND typeMask, reasons AND
    // reasonsMask); loading goes in registration order, unloading the other way.
    void LoadApplicationsByReason(CHmDocument* document, int typeMask, int reasonsMask);
    void UnloadApplicationsByReason(CHmDocument* document, int typeMask, int reasonsMask);

    CHmAppInfoImpl* RegisterApplication(const CHmString& fileName);
    // Deletes, without unloading, every application whose reasons meet the mask.
    void RemoveApplicationsByReason(int reasonsMask);

    // The list in a settings group; applications loaded by command alone are
    // not kept.
    void SaveApplicationList(CHmSettings* settings, const CHmString& group);
    void LoadApplicationList(CHmSettings* settings, const CHmString& group);
    // Registers the modules that "startup.rx" lists, for loading on LOAD.
    void LoadStartupRxListFile(OdRxObject* database);

    // The per-document start-up loading, once a document is initialised.
    void LoadDocumentLispApplications(CHmDocument* document);
    void LoadMenuGroupLispFiles(CHmDocument* document);

    // The document manager's notifications.
    void DocumentToBeDestroyed(CHmDocument* document);
    void DocumentDestroyed(const CHmDocument* document, const CHmString& fileName);

    // CHmProfileManagerReactor
    void ProfileDeactivating(const CHmString& name) override;
    void ProfileBecameCurrent(const CHmString& name) override;
    void CurrentProfilePreReset(const CHmString& name) override;
    void CurrentProfileReset(const CHmString& name) override;
    void CurrentProfileSaved(const CHmString& name, CHmSettings* settings) override;
    void CurrentProfileLoaded(const CHmString& name, CHmSettings* settings) override;

    // The LISP expression that loads a file, the name escaped for a string literal.
    static CHmString MakeLispLoadExpression(const CHmString& file);

private:
    using Load = std::pair<const CHmDocument*, CHmAppInfoImpl*>;

    static bool Matches(const CHmAppInfo& app, int typeMask, int reasonsMask);
    void AddLoad(const CHmDocument* document, CHmAppInfoImpl* app);
    void RemoveLoad(const CHmDocument* document, CHmAppInfoImpl* app);
    void ForEachOpenDocument(void (CHmApplicationsImpl::*step)(CHmDocument*, int, int), int typeMask,
                             int reasonsMask);

    std::unique_ptr<CHmApplicationRegistryHost> m_defaultHost;
    CHmApplicationRegistryHost* m_host;
    std::vector<std::unique_ptr<CHmAppInfoImpl>> m_apps;
    std::vector<Load> m_loads;
    bool m_started = false;
};

// The per-document start-up loading as command dispatch calls it: reaches the
// registry through the locator, which start-up points at the system services'
// registry. Does nothing while no locator is set or it answers null.
void LoadDocumentLispApplications(CHmDocument* document);
void SetApplicationRegistryLocator(std::function<CHmApplicationsImpl*()> locator);
