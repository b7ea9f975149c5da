/*
 * Gathers many kinds of notification into one deferred refresh of the registered controls.
 * Reactors for the editor, the watched database and the document manager mostly end in Schedule,
 * which queues a single SyncNow for the next event-loop turn; a starting command also disables
 * controls at once. SyncNow records the active document, its database, and the pick-first set with
 * its revision, then refreshes and enables each control. OnIdle compares that record with the
 * present state and syncs only on a difference. The first control added creates the watcher and
 * the last one removed deletes it, so listeners test the global pointer before use.
 */
#include "ui/controls/CHmComboWatcher.h"
#include "ui/controls/CHmQtComboBoxes.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "ui/CHmUIServices.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The one watcher, null while no control is registered. The destructor clears it too, because the
// application object is the watcher's parent and may delete it.
CHmComboWatcher* g_watcher = nullptr;

void ScheduleSync()
{
    if (g_watcher)
        g_watcher->Schedule();
}

// Variables, and commands starting and ending (a command's end is looked at
// once it has left its context's stack).
class EditorListener : public CHmEditorReactor, public OdEdCommandStackReactor
{
public:
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
    void sysVarChanged(OdDbDatabase*, const OdString&) override { ScheduleSync(); }
    // Acts at once instead of waiting for the next event-loop turn, so that no control can be used
    // between the command's start and the refresh.
    void commandWillStart(OdEdCommand*, OdEdCommandContext*) override
    {
        if (g_watcher)
            g_watcher->DisableOnCommand();
    }
    void commandEnded(OdEdCommand*, OdEdCommandContext*) override { ScheduleSync(); }
    void commandCancelled(OdEdCommand*, OdEdCommandContext*) override { ScheduleSync(); }
    void commandFailed(OdEdCommand*, OdEdCommandContext*) override { ScheduleSync(); }
    // A null pointer offers no command in place of the unknown name.
    OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }
};

// The active drawing's objects, table records and header variables.
class DatabaseListener : public OdDbDatabaseReactor
{
public:
    void objectAppended(const OdDbDatabase*, const OdDbObject*) override { ScheduleSync(); }
    void objectUnAppended(const OdDbDatabase*, const OdDbObject*) override { ScheduleSync(); }
    void objectReAppended(const OdDbDatabase*, const OdDbObject*) override { ScheduleSync(); }
    void objectModified(const OdDbDatabase*, const OdDbObject*) override { ScheduleSync(); }
    void objectErased(const OdDbDatabase*, const OdDbObject*, bool) override { ScheduleSync(); }
    void headerSysVarChanged(const OdDbDatabase*, const OdString&) override { ScheduleSync(); }
    // The database is already taking leave of its reactors, so true tells the watcher to forget
    // the pointer without calling removeReactor on it.
    void goodbye(const OdDbDatabase* db) override
    {
        if (g_watcher)
            g_watcher->DatabaseGone(db, true);
    }
};

// Documents made active, opened and closed.
class DocumentListener : public CHmDocumentManagerReactor
{
public:
    void DocumentActivated(CHmDocument*) override { ScheduleSync(); }
    void DocumentBecameCurrent(CHmDocument*) override { ScheduleSync(); }
    void DatabaseAttached(CHmDocument*) override { ScheduleSync(); }
    void DocumentDestroyed(const CHmDocument*, const CHmString&) override { ScheduleSync(); }
    // The database still exists at this point, so false makes the watcher take its reactor off in
    // the ordinary way.
    void DocumentToBeDestroyed(CHmDocument* document) override
    {
        if (g_watcher && document)
            g_watcher->DatabaseGone(dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()), false);
    }
};

CHmMainSelectionSet* PickFirstSet(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? own->GetMainSelectionSet() : nullptr;
}

// Returns a reference, so a document without a selection set needs a lasting empty vector to refer
// to.
const std::vector<OdDbObjectId>& PickFirstIds(CHmDocument* document)
{
    static const std::vector<OdDbObjectId> none;
    CHmMainSelectionSet* main = PickFirstSet(document);
    return main ? main->GetIds() : none;
}

} // namespace

// The reactors are members here, not separately counted objects, so they must be unregistered
// before this object is destroyed. The flag and the manager pointer remember what was really
// registered.
class CHmComboWatcher::Listeners
{
public:
    OdStaticRxObject<EditorListener> editor;
    OdStaticRxObject<DatabaseListener> database;
    DocumentListener documents;
    bool editorAdded = false;
    CHmDocumentManager* manager = nullptr;
};

CHmComboWatcher::CHmComboWatcher() : QObject(QCoreApplication::instance()), m_listeners(std::make_unique<Listeners>())
{
    if (OdRxEventPtr editor = odedEditor()) {
        editor->addReactor(&m_listeners->editor);
        m_listeners->editorAdded = true;
    }
    m_listeners->manager = HmUI::DocumentManager();
    if (m_listeners->manager)
        m_listeners->manager->AddReactor(&m_listeners->documents);
    // The pick-first set tells nobody when it changes: it is looked at
    // whenever the program goes idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CHmComboWatcher::OnIdle);
}

CHmComboWatcher::~CHmComboWatcher()
{
    // Cleared first, so that a notification arriving during the teardown finds no watcher.
    if (g_watcher == this)
        g_watcher = nullptr;
    // Takes the database reactor off while m_listeners still exists.
    Attach(nullptr);
    if (m_listeners->editorAdded)
        if (OdRxEventPtr editor = odedEditor())
            editor->removeReactor(&m_listeners->editor);
    // The stored pointer is used only if it is still the current document manager; one replaced or
    // gone is not touched.
    if (m_listeners->manager && HmUI::DocumentManager() == m_listeners->manager)
        m_listeners->manager->RemoveReactor(&m_listeners->documents);
}

CHmComboWatcher* CHmComboWatcher::Instance()
{
    return g_watcher;
}

void CHmComboWatcher::Add(CHmUIControl* control)
{
    if (!g_watcher)
        g_watcher = new CHmComboWatcher;
    // Called from the base constructor of the control, whose derived part does not exist yet. The
    // control is therefore only stored, and its first Refresh comes from the event loop.
    g_watcher->m_controls.push_back(control);
    g_watcher->Schedule();
}

void CHmComboWatcher::Remove(CHmUIControl* control)
{
    if (!g_watcher)
        return;
    auto& controls = g_watcher->m_controls;
    controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
    // The reference into the watcher is not used again after the delete.
    if (controls.empty()) {
        delete g_watcher;
        g_watcher = nullptr;
    }
}

void CHmComboWatcher::Schedule()
{
    // Many changes make one refresh: if a command modifies 500 objects, the first call starts the
    // timer and the other 499 return here.
    if (m_pending)
        return;
    m_pending = true;
    // With this as the context, the timer is dropped if the watcher is deleted. The flag is tested
    // again because a direct SyncNow may have done the work meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            SyncNow();
    });
}

void CHmComboWatcher::SyncNow()
{
    // Reset before the refreshes, so that a change they cause can schedule another turn.
    m_pending = false;
    CHmDocument* document = HmUI::ActiveDocument();
    auto* database = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    // A document without a database counts as no document, and its controls are disabled below.
    m_document = database ? document : nullptr;
    Attach(database);
    m_selection = database ? PickFirstIds(document) : std::vector<OdDbObjectId>();
    const CHmMainSelectionSet* set = database ? PickFirstSet(document) : nullptr;
    m_selectionSet = set;
    m_selectionRevision = set ? set->GetRevision() : 0;
    const bool idle = m_document && HmUI::IsIdle(m_document);
    // A control may go (a tool bar rebuilt) while others refresh.
    const std::vector<CHmUIControl*> controls = m_controls;
    for (CHmUIControl* control : controls) {
        // Only the pointer is compared, so an entry of the copy that has been destroyed is skipped
        // without being touched.
        if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
            continue;
        control->Refresh();
        control->GetWidget()->setEnabled(m_document && (idle || !control->IsDisabledOnCommand()));
    }
}

void CHmComboWatcher::DisableOnCommand()
{
    for (CHmUIControl* control : m_controls)
        if (control->IsDisabledOnCommand())
            control->GetWidget()->setEnabled(false);
    // The later sync settles the state: the controls stay disabled while the document is busy and
    // are enabled again once it is idle.
    Schedule();
}

void CHmComboWatcher::DatabaseGone(const OdDbDatabase* database, bool sayingGoodbye)
{
    // Other databases, and null, are ignored. For the watched one no pointer may outlast this
    // call, since the refresh comes only later.
    if (database && database == m_database) {
        if (sayingGoodbye)
            m_database = nullptr;
        else
            Attach(nullptr);
        m_document = nullptr;
        m_selection.clear();
        Schedule();
    }
}

void CHmComboWatcher::OnIdle()
{
    // The queued sync will look at the same things.
    if (m_pending)
        return;
    CHmDocument* document = HmUI::ActiveDocument();
    auto* database = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    if (!database)
        document = nullptr;
    const CHmMainSelectionSet* set = document ? PickFirstSet(document) : nullptr;
    // SyncNow stores what was compared here, so the next idle turn finds no difference and the
    // event loop can rest.
    if (document != m_document || database != m_database || set != m_selectionSet ||
        (set && set->GetRevision() != m_selectionRevision))
        SyncNow();
}

void CHmComboWatcher::Attach(OdDbDatabase* database)
{
    // Attaching the same database twice would register the reactor twice.
    if (database == m_database)
        return;
    if (m_database)
        m_database->removeReactor(&m_listeners->database);
    m_database = database;
    if (m_database)
        m_database->addReactor(&m_listeners->database);
}
