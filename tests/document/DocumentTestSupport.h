/*
 * Gives a test a document whose collaborators write short text entries into a call log, so the
 * test can check what was asked and in which order across different objects. RecordingFactory owns
 * one log and builds the parts around it; a status bar given the same log adds its entries to the
 * same sequence. Parts keep references into the factory, so the factory has to outlive what it
 * made. ListManager, StatusBarFrame and Services answer lookups from plain members that the test
 * fills in. DbmodStore stands apart: it swaps process-wide database callbacks for its own
 * lifetime.
 */
#pragma once

// Recording stand-ins around a document: a parts factory whose display
// device, user-input object, add-on wrapper, LISP bridge and window write
// down what the document asks of them; a status bar and main frame that do
// the same; a plain list of open documents as the manager; system services
// that keep what is printed and hand out those objects.

#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmDocumentPartsFactory.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmStatusBar.h"

#include "PrintingServices.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace DocumentTest {

// Every call any recorder below receives, in order: "device:Invalidate",
// "io:ResetInputContexts", "status:Grid=1", ...
struct CallLog
{
    QStringList calls;
    void Add(const QString& call) { calls << call; }
    // Matches the whole entry, arguments included: after "device:Update 1" a count of
    // "device:Update" is 0, while a count of "device:Update 1" is 1.
    int Count(const QString& call) const { return int(calls.count(call)); }
    void Clear() { calls.clear(); }
};

class RecordingDevice : public CHmDisplayDevice
{
public:
    // The counter belongs to the creator and moves with construction and destruction, so a test
    // can tell that a device was really destroyed and not just dropped from use.
    RecordingDevice(CallLog& log, int& alive) : m_log(log), m_alive(alive) { ++m_alive; }
    ~RecordingDevice() override { --m_alive; }
    // Plain pointers, not owned. They are public so a test can see who is registered or call a
    // reactor itself.
    std::vector<CHmDeviceReactor*> reactors;

    void AddDeviceReactor(CHmDeviceReactor* reactor) override { reactors.push_back(reactor); }
    // Takes out every entry equal to the pointer, so a reactor added twice is gone after one
    // removal. A pointer that isn't listed changes nothing.
    void RemoveDeviceReactor(CHmDeviceReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    void OnSize(const QSize& size) override
    {
        m_log.Add(QStringLiteral("device:OnSize %1x%2").arg(size.width()).arg(size.height()));
    }
    void InitializeLayout(const OdDbObjectId&) override { m_log.Add(QStringLiteral("device:InitializeLayout")); }
    void DestroyLayout() override { m_log.Add(QStringLiteral("device:DestroyLayout")); }
    // The flag isn't recorded: switching regeneration on and off gives the same text, so a test
    // can count these calls but not tell them apart.
    void SetRegeneration(bool) override { m_log.Add(QStringLiteral("device:SetRegeneration")); }
    // Only the full flag reaches the log, as 1 or 0; the size is dropped.
    void Update(const QSize&, bool full) override { m_log.Add(QStringLiteral("device:Update %1").arg(full)); }
    void Invalidate() override { m_log.Add(QStringLiteral("device:Invalidate")); }
    void InvalidateAllViewports() override { m_log.Add(QStringLiteral("device:InvalidateAllViewports")); }
    void Regen() override { m_log.Add(QStringLiteral("device:Regen")); }
    void Redraw() override { m_log.Add(QStringLiteral("device:Redraw")); }
    void ShrinkMemory() override { m_log.Add(QStringLiteral("device:ShrinkMemory")); }
    void PrepareEmptyExtents() override { m_log.Add(QStringLiteral("device:PrepareEmptyExtents")); }
    void RegenPdfUnderlays() override { m_log.Add(QStringLiteral("device:RegenPdfUnderlays")); }
    bool IsInteractiveUpdate() const override { return false; }

private:
    CallLog& m_log;
    int& m_alive;
};

class RecordingUserIO : public CHmUserIO
{
public:
    explicit RecordingUserIO(CallLog& log) : m_log(log) {}
    std::vector<CHmInputContextReactor*> reactors;

    void AddInputContextReactor(CHmInputContextReactor* reactor) override { reactors.push_back(reactor); }
    void RemoveInputContextReactor(CHmInputContextReactor* reactor) override
    {
        reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
    }
    // Logs before calling the reactors, so whatever they cause in turn appears after "io:Begin" in
    // the log.
    void FireBeginQuiescentState() override
    {
        m_log.Add(QStringLiteral("io:Begin"));
        // Walks a copy because a reactor may add or remove reactors while it is called, which
        // would invalidate iterators of the live list. One added meanwhile first hears the next
        // call; one removed meanwhile is still called, so it must stay alive until the walk ends.
        const auto copy = reactors;
        for (CHmInputContextReactor* reactor : copy)
            reactor->BeginQuiescentState();
    }
    void FireEndQuiescentState() override
    {
        m_log.Add(QStringLiteral("io:End"));
        // Copied for the same reason as in FireBeginQuiescentState.
        const auto copy = reactors;
        for (CHmInputContextReactor* reactor : copy)
            reactor->EndQuiescentState();
    }
    void ResetInputContexts() override { m_log.Add(QStringLiteral("io:ResetInputContexts")); }
    void ResetCurrentInputContext() override { m_log.Add(QStringLiteral("io:ResetCurrentInputContext")); }
    bool GetInputRequestFlag(int) const override { return false; }
    void SetMainTrackerActive(bool active) override { m_log.Add(QStringLiteral("io:MainTracker %1").arg(active)); }
    void ReleaseInputPointManager() override { m_log.Add(QStringLiteral("io:ReleaseInputPointManager")); }
    void OnIdle() override {}

private:
    CallLog& m_log;
};

class RecordingWrapper : public CHmAddOnWrapper
{
public:
    explicit RecordingWrapper(CallLog& log) : m_log(log) {}
    // The pointer is only tested for null, not kept: a null document is logged as "api:Unbind".
    void BindDocument(CHmDocument* document) override
    {
        m_log.Add(document ? QStringLiteral("api:Bind") : QStringLiteral("api:Unbind"));
    }
    void ResetCallState() override {}
    // The result is 0 for any event, and the object id is left out of the log.
    int FireObjectEvent(int event, const OdDbObjectId&) override
    {
        m_log.Add(QStringLiteral("api:Event %1").arg(event));
        return 0;
    }
    OdDbObjectId GetWatchedObjectId() const override { return watched; }
    void SetWatchedObjectId(const OdDbObjectId& id) override { watched = id; }
    // Records the message number only; the accompanying string is ignored.
    void NotifyApps(int message, const CHmString*) override { m_log.Add(QStringLiteral("api:Notify %1").arg(message)); }
    OdDbObjectId watched;

private:
    CallLog& m_log;
};

class RecordingLisp : public CHmLispBridge
{
public:
    explicit RecordingLisp(CallLog& log) : m_log(log) {}
    void AttachEngine(CHmAddOnWrapper*) override { m_log.Add(QStringLiteral("lisp:AttachEngine")); }
    void DetachEngine() override { m_log.Add(QStringLiteral("lisp:DetachEngine")); }
    // Answers true whether or not AttachEngine or DetachEngine has run, so the log is the only
    // place where attaching shows.
    bool HasEngine() const override { return true; }
    CHmString GetLispGroupName() const override { return CHmString(u"TEST_LISP_GROUP"); }

private:
    CallLog& m_log;
};

class RecordingWindow : public CHmDocumentWindow
{
public:
    explicit RecordingWindow(CallLog& log) : m_log(log) {}
    QWidget* GetWidget() override { return nullptr; }
    QWidget* GetDrawingWidget() override { return nullptr; }
    // A fixed size that needs no widget; code that passes it on to the device's OnSize shows up as
    // "device:OnSize 640x480".
    QSize GetDrawingSize() const override { return QSize(640, 480); }
    void UpdateTitle() override { m_log.Add(QStringLiteral("window:UpdateTitle")); }
    void LayoutTabBar() override {}
    // Deletes at once instead of waiting for an event loop, so the window must come from new, as
    // in CreateDocumentWindow, and nothing may touch it after this call.
    void DeleteLater() override
    {
        m_log.Add(QStringLiteral("window:DeleteLater"));
        delete this;
    }

private:
    CallLog& m_log;
};

class RecordingFactory : public CHmDocumentPartsFactory
{
public:
    CallLog log;
    // Raised and lowered by the devices themselves through a reference. It returns to 0 once the
    // devices made here are destroyed.
    int devicesAlive = 0;

    std::unique_ptr<CHmUserIO> CreateUserIO(CHmDocument&) override { return std::make_unique<RecordingUserIO>(log); }
    std::unique_ptr<CHmLispBridge> CreateLispBridge(CHmDocument&) override
    {
        return std::make_unique<RecordingLisp>(log);
    }
    std::unique_ptr<CHmAddOnWrapper> CreateAddOnWrapper(CHmDocument&) override
    {
        return std::make_unique<RecordingWrapper>(log);
    }
    CHmDocumentWindowPtr CreateDocumentWindow(CHmDocument&) override
    {
        return CHmDocumentWindowPtr(new RecordingWindow(log));
    }
    std::unique_ptr<CHmDisplayDevice> CreateDisplayDevice(CHmDocument&) override
    {
        return std::make_unique<RecordingDevice>(log, devicesAlive);
    }
};

class RecordingStatusBar : public CHmStatusBar
{
public:
    explicit RecordingStatusBar(CallLog& log) : m_log(log) {}
    void OnActiveLayoutChanged(CHmDocument*) override { m_log.Add(QStringLiteral("status:OnActiveLayoutChanged")); }
    // Paper space is logged as "status:Paper=1", model space as "status:Paper=0".
    void UpdateModelButton(bool paperSpace) override { m_log.Add(QStringLiteral("status:Paper=%1").arg(paperSpace)); }
    void SetGridButtonChecked(bool checked) override { m_log.Add(QStringLiteral("status:Grid=%1").arg(checked)); }
    void SetSnapButtonChecked(bool checked) override { m_log.Add(QStringLiteral("status:Snap=%1").arg(checked)); }
    void SetLwtButtonChecked(bool checked) override { m_log.Add(QStringLiteral("status:Lwt=%1").arg(checked)); }

private:
    CallLog& m_log;
};

// Supplies nothing but the status bar, held by reference and not owned. Code under test has to
// cope with null for the widget, workspace and command window.
class StatusBarFrame : public CHmMainFrame
{
public:
    explicit StatusBarFrame(CHmStatusBar& statusBar) : m_statusBar(statusBar) {}
    QWidget* GetWidget() override { return nullptr; }
    QMdiArea* GetWorkspace() override { return nullptr; }
    CHmCommandWindow* GetCommandWindow() override { return nullptr; }
    CHmStatusBar* GetStatusBar() override { return &m_statusBar; }
    void SetTitle(const CHmString&) override {}
    void SetWindowShown(bool) override {}
    bool IsWindowShown() const override { return true; }

private:
    CHmStatusBar& m_statusBar;
};

// The open documents in the order they were listed; nothing else.
class ListManager : public CHmDocumentManager
{
public:
    std::vector<CHmDocumentPtr> documents;

    void Add(CHmDocument* document) { documents.push_back(CHmDocumentPtr(document)); }
    void Remove(CHmDocument* document)
    {
        documents.erase(std::remove_if(documents.begin(), documents.end(),
                                       [&](const CHmDocumentPtr& open) { return open.get() == document; }),
                        documents.end());
    }

    // The last listed document counts as current, since ActivateDocument does nothing here. After
    // adding A and then B it is B; removing B makes it A again, and an empty list gives null.
    CHmDocument* GetCurrentDocument() override { return documents.empty() ? nullptr : documents.back().get(); }
    uint16_t GetDocumentCount() override { return uint16_t(documents.size()); }
    CHmDocument* GetDocumentAt(uint16_t index) override
    {
        return index < documents.size() ? documents[index].get() : nullptr;
    }
    // A null database finds nothing, even if some listed document has no database itself.
    CHmDocument* FindDocumentByDatabase(const OdRxObject* database) override
    {
        for (const CHmDocumentPtr& document : documents)
            if (database && document->GetHmDatabase() == database)
                return document.get();
        return nullptr;
    }
    CHmDocument* FindDocumentByNumber(int number) override
    {
        for (const CHmDocumentPtr& document : documents)
            if (document->GetHmNumber() == number)
                return document.get();
        return nullptr;
    }
    // Compares addresses without dereferencing the argument, so it can be asked about a document
    // that no longer exists.
    bool IsOpen(const CHmDocument* document) override { return FindIndex(document) >= 0; }
    void ActivateDocument(CHmDocument*) override {}
    // Opening, like creating below, fails with null and leaves the caller's strings as they were.
    CHmDocument* OpenDocumentFile(const CHmString&, const CHmString&, const CHmOpenDocumentOptions&,
                                  CHmString&) override
    {
        return nullptr;
    }
    CHmDocument* CreateNewDocument(const CHmString&, int, CHmString&, CHmString&) override { return nullptr; }
    // Closing only takes the document off the list: no question, no save and no reactor call, as
    // AddReactor doesn't keep its argument.
    void CloseDocument(CHmDocument* document) override { Remove(document); }
    void CloseAllDocuments() override { documents.clear(); }
    void OnIdle() override {}
    void AddReactor(CHmDocumentManagerReactor*) override {}
    void RemoveReactor(CHmDocumentManagerReactor*) override {}

private:
    int FindIndex(const CHmDocument* document) const
    {
        for (size_t i = 0; i < documents.size(); ++i)
            if (documents[i].get() == document)
                return int(i);
        return -1;
    }
};

// Prints into printed; hands out the frame, the manager and the settings.
class Services : public PrintingServices
{
public:
    QStringList printed;
    // This and the two pointers below are borrowed and stay null until the test sets them; the
    // getters return that null as it is.
    CHmMainFrame* frame = nullptr;
    CHmDocumentManager* manager = nullptr;
    CHmSettings* settings = nullptr;

    void Print(const CHmString& text, CHmDocument*) override { printed << text.qstring(); }
    CHmMainFrame* GetMainFrame() override { return frame; }
    CHmDocumentManager* GetDocumentManager() override { return manager; }
    CHmSettings* GetCurrentProfileSettings() override { return settings; }
};

// DBMOD kept per drawing in a map, installed for the life of the object.
class DbmodStore
{
public:
    // Keyed by the database's address. Reading through operator[] adds a missing entry as 0, so a
    // drawing whose DBMOD was not set reads as 0.
    std::map<const OdDbDatabase*, OdInt16> values;
    DbmodStore()
    {
        CHmDocumentDatabaseAccess access;
        // Both callbacks capture this, so the store must stay where it was built; copying or
        // moving it would leave them pointing at the first object.
        access.getDbmod = [this](const OdDbDatabase& db) { return values[&db]; };
        access.setDbmod = [this](OdDbDatabase& db, OdInt16 value) { values[&db] = value; };
        SetHmDocumentDatabaseAccess(access);
    }
    // Installs an empty access object rather than the one found at construction, so stores can't
    // be nested: the end of the inner one would also cut off the outer one.
    ~DbmodStore() { SetHmDocumentDatabaseAccess(CHmDocumentDatabaseAccess()); }
    OdInt16 Of(const OdDbDatabase* db) { return values[db]; }
};

} // namespace DocumentTest
