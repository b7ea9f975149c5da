#pragma once

// Bookkeeping recorded for undo that is no edit of the user's (a save
// freezing the editing time into the header): while a database's records
// follow, what it records leaves the redo data alone and goes with the undo
// step before it instead of making one of its own (OdDbUndoEngine.h).

class OdDbDatabase;

void odDbSetUndoRecordsFollow(OdDbDatabase* db, bool follow);
bool odDbUndoRecordsFollow(const OdDbDatabase* db);

// Makes the database's records follow while it lives, however it is left.
class OdDbUndoFollowingScope
{
public:
    explicit OdDbUndoFollowingScope(OdDbDatabase* db) : m_db(db), m_was(odDbUndoRecordsFollow(db))
    {
        odDbSetUndoRecordsFollow(m_db, true);
    }
    ~OdDbUndoFollowingScope() { odDbSetUndoRecordsFollow(m_db, m_was); }
    OdDbUndoFollowingScope(const OdDbUndoFollowingScope&) = delete;
    OdDbUndoFollowingScope& operator=(const OdDbUndoFollowingScope&) = delete;

private:
    OdDbDatabase* m_db;
    bool m_was;
};
