#pragma once

// The history stacks the application itself implements: the user coordinate
// systems of model and paper space, the in-place reference edit (live, and the
// copy kept for undo), the file-search cache, and the plain stacks the
// command modules and the properties palette keep.

#include "document/CHmHistoryEntries.h"

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmHistoryStack.h"

#include <deque>

class OdDbDatabase;

// One stack per space; the space current at each call chooses the stack.
class CHmUCSHistory : public CHmHistoryStack
{
public:
    explicit CHmUCSHistory(OdDbDatabase* database) : m_database(database) {}

    bool IsEmpty() override;
    CHmHistoryItem& Top() override;
    void Pop() override;
    // A copy equal to the newest entry is not pushed again.
    void Push(const CHmHistoryItem& item) override;
    int GetStackDepth() override;

private:
    std::deque<CHmCCSInfo>& Current();
    // A top entry naming an erased UCS is validated before it is used. The
    // check ends after one validation even when the entry would still name an
    // erased UCS: the link is then cut here.
    void DropErasedTop();

    std::deque<CHmCCSInfo> m_modelSpace;
    std::deque<CHmCCSInfo> m_paperSpace;
    OdDbDatabase* m_database;
};

// The in-place reference edit. Made with a database it listens to that
// drawing and hands its object events to the top entry while an edit runs.
class CHmRefEditHistory : public CHmHistoryStack
{
public:
    explicit CHmRefEditHistory(OdDbDatabase* database);
    ~CHmRefEditHistory() override;

    bool IsEmpty() override { return m_stack.empty(); }
    CHmHistoryItem& Top() override { return m_stack.back(); }
    void Pop() override;
    void Push(const CHmHistoryItem& item) override;
    int GetStackDepth() override { return int(m_stack.size()); }

    // The name of the reference or block being edited; empty when no edit runs.
    OdString GetString() const { return m_name; }
    // Locks the top entry's reference while a name is set, unlocks it when
    // the name is cleared.
    void SetString(const OdString& name);

private:
    class Listener : public OdDbDatabaseReactor
    {
    public:
        CHmRefEditHistory* owner = nullptr;
        void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectReAppended(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectUnAppended(const OdDbDatabase* db, const OdDbObject* object) override;
        void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;
        void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
    };

    // The top entry while an edit runs, else null.
    CHmRefEditSettings* Active();

    std::deque<CHmRefEditSettings> m_stack;
    OdString m_name;
    OdDbDatabase* m_database;
    OdStaticRxObject<Listener> m_listener;
};

// The same stack kept for undo: it listens to nothing.
class CHmRefEditHistoryForUndo : public CHmRefEditHistory
{
public:
    CHmRefEditHistoryForUndo() : CHmRefEditHistory(nullptr) {}
};

// One cache entry that is always there.
class CHmFindFileDatabaseCache : public CHmHistoryStack
{
public:
    bool IsEmpty() override { return false; }
    CHmHistoryItem& Top() override { return m_entry; }
    void Pop() override {}
    void Push(const CHmHistoryItem&) override {}
    int GetStackDepth() override { return 1; }

private:
    CHmFindFileDatabaseEntry m_entry;
};

// A plain stack of one entry type, newest at the back, without a depth limit.
// Pushing an entry of another type is a caller's fault and throws
// std::bad_cast, as the other stacks do.
template <class Entry>
class CHmEntryHistory : public CHmHistoryStack
{
public:
    explicit CHmEntryHistory(OdDbDatabase* database) : m_database(database) {}

    bool IsEmpty() override { return m_stack.empty(); }
    CHmHistoryItem& Top() override { return m_stack.back(); }
    void Pop() override
    {
        if (!m_stack.empty())
            m_stack.pop_back();
    }
    void Push(const CHmHistoryItem& item) override { m_stack.push_back(dynamic_cast<const Entry&>(item)); }
    int GetStackDepth() override { return int(m_stack.size()); }

    OdDbDatabase* GetDatabase() const { return m_database; }

private:
    std::deque<Entry> m_stack;
    OdDbDatabase* m_database;
};

using CHmPLineVertexHistory = CHmEntryHistory<CHmPLineVertexInfo>;
using CHmDimensionHistory = CHmEntryHistory<CHmDimensionHistoryEntry>;
using CHmAutoSaveHistory = CHmEntryHistory<CHmAutoSaveHistoryEntry>;
