#pragma once

// Keeps the tool-bar controls in step with the active drawing: it hears
// document switches, system-variable changes, changes of the active
// drawing's objects and tables, commands starting and ending, and looks at
// the pick-first set whenever the program goes idle. Exists while any
// control does.

#include "drawing/OdDbObjectId.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class CHmDocument;
class CHmUIControl;
class OdDbDatabase;

class CHmComboWatcher : public QObject
{
public:
    static void Add(CHmUIControl* control);
    static void Remove(CHmUIControl* control);
    // The watcher, or null while no control exists.
    static CHmComboWatcher* Instance();

    // Refreshes every control at the next turn of the event loop.
    void Schedule();
    // Refreshes every control now.
    void SyncNow();
    // Disables the controls that are disabled on command, at once.
    void DisableOnCommand();
    // The database is going: the watcher lets go of it (and stops hearing
    // it, unless it is already saying goodbye).
    void DatabaseGone(const OdDbDatabase* database, bool sayingGoodbye);

private:
    CHmComboWatcher();
    ~CHmComboWatcher() override;
    void OnIdle();
    void Attach(OdDbDatabase* database);

    class Listeners;
    std::unique_ptr<Listeners> m_listeners;
    std::vector<CHmUIControl*> m_controls;
    bool m_pending = false;
    CHmDocument* m_document = nullptr;
    OdDbDatabase* m_database = nullptr;
    std::vector<OdDbObjectId> m_selection;
    // The pick-first set last looked at and its revision then: an idle turn
    // compares these rather than the members.
    const void* m_selectionSet = nullptr;
    uint64_t m_selectionRevision = 0;
};
