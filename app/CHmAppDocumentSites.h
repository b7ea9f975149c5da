#pragma once

// The application's sides of the document manager: the site through which the
// manager makes and drives documents of the document class and reads the file
// facts of the program's drawings, and the site through which the manager's
// window reactor keeps the document windows of the main window's
// multiple-document area in step with the documents.

#include "document/CHmDocumentManagerImplSite.h"
#include "document/CHmDocumentManagerReactorImpl.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class CHmDocumentManager;
class CHmDocumentWindowManager;
class CHmSystemServicesImpl;
class QMdiArea;
class QMdiSubWindow;

class CHmAppDocumentManagerSite : public CHmDocumentManagerImplSite
{
public:
    // The services give the active profile; they outlive the manager.
    explicit CHmAppDocumentManagerSite(CHmSystemServicesImpl& services) : m_services(services) {}

    CHmDocumentPtr CreateDocument() override;
    void SetNumber(CHmDocument& document, uint16_t number) override;
    void Activate(CHmDocument& document) override;
    void AttachDatabase(CHmDocument& document, const OdDbDatabasePtr& database) override;
    void Close(CHmDocument& document) override;
    void OnIdle(CHmDocument& document) override;
    QWidget* GetDocumentWindow(CHmDocument& document) override;
    void FireBeginQuiescentState(CHmDocument& document) override;
    CHmFileData* GetFileData(OdRxObject* database) override;
    void SetTitled(OdDbDatabase& database, bool titled) override;
    bool GetForceOpenWithCtbPrintMode() override;
    // The current document's add-on interface tells the loaded add-on
    // applications; the log of the run also hears of new (1) and opened (3)
    // drawings.
    void NotifyApps(int message, const CHmString& text) override;
    // Kept in the current profile (CHmApplication::GetLastTemplate).
    void TemplateUsed(const CHmString& templateName) override;

private:
    CHmSystemServicesImpl& m_services;
};

class CHmAppDocumentWindowsSite : public CHmDocumentManagerReactorImplSite
{
public:
    // The services give the main window; the manager is the services' own.
    // Both outlive the site.
    CHmAppDocumentWindowsSite(CHmSystemServicesImpl& services, CHmDocumentManager& manager);
    ~CHmAppDocumentWindowsSite() override;

    bool HasWindowManager() override;
    void MakeFrame(CHmDocument& document) override;
    void RemoveFrame(const CHmDocument& document) override;
    bool IsTopLevelMode() override;
    bool HasActiveFrame() override;
    bool IsActiveFrameMaximized() override;
    bool HasFrame(CHmDocument& document) override;
    bool IsFrameVisible(CHmDocument& document) override;
    void ShowFrame(CHmDocument& document, Show show) override;
    // Enables or disables the document's window inside its frame.
    void EnableFrame(CHmDocument& document, bool enable) override;
    void ActivateFrame(CHmDocument& document) override;
    void PrepareDrawingWidget(CHmDocument& document, bool focus) override;
    void RepaintDrawingWidget(CHmDocument& document) override;
    // The status bar has no layout buttons yet.
    void RefreshLayoutButtons(CHmDocument&) override {}
    void ShrinkMemory(CHmDocument& document) override;
    void RestartUserTimer(OdRxObject* database) override;
    void SettleFonts(OdRxObject* database) override;
    // The loaded modules hear of the database (CHmModuleEvents).
    void FireModuleEvent(int event, OdRxObject* database) override;
    // The kernel keeps no per-document performance data here. The
    // performance timers are not it: they hold the start-up figures that
    // -perfmon reports once the first drawing is open, so they are kept.
    void ClearPerformanceData() override {}
    CHmDocument* GetActiveDocument() override;
    int GetDocumentCount() override;

    // The frame of a document; null when it has none.
    QWidget* FrameOf(const CHmDocument* document) const;

private:
    QMdiArea* GetArea();
    QWidget* ActiveFrame();
    // The main window's manager of document windows; null for another main frame.
    CHmDocumentWindowManager* WindowManager();
    // The user activated a frame, or asked to close one.
    void OnFrameActivated(QMdiSubWindow* frame);
    void OnFrameCloseAsked(QMdiSubWindow* frame);

    class FrameWatcher;

    CHmSystemServicesImpl& m_services;
    CHmDocumentManager& m_manager;
    // Compared by address only: a document may be gone by the time its frame
    // is removed.
    std::map<const CHmDocument*, QPointer<QWidget>> m_frames;
    QPointer<QMdiArea> m_watchedArea;
    std::unique_ptr<FrameWatcher> m_watcher;
};
