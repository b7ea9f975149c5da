#pragma once

// What the database tests share: a drawing made through the registered
// database class, the program's undo records of a drawing read back by
// undoing them, and reactors that log what they hear.

#include "document/CHmDatabaseImpl.h"
#include "document/CHmDatabaseUndoRecording.h"

#include "drawing/OdDbFiler.h"
#include "drawing/OdEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One of the program's undo records, as the replay reads it.
struct ReplayedRecord
{
    OdInt16 id = 0;
    CHmResBufVariant value;  // a variable record's old value
    OdString commandName;    // a command marker's name
    bool beforeCommand = false;
};

inline std::vector<ReplayedRecord>& ReplayedRecords()
{
    static std::vector<ReplayedRecord> records;
    return records;
}

inline void LogReplay(CHmDatabaseImpl&, OdInt16 id, OdDbDwgFiler* filer)
{
    ReplayedRecord record;
    record.id = id;
    if (id == kHmCommandUndoMarkerId) {
        record.commandName = filer->rdString();
        record.beforeCommand = filer->rdBool();
    } else {
        ReadSysVarUndoValue(filer, record.value);
    }
    ReplayedRecords().push_back(record);
}

inline std::string Text(const OdString& text)
{
    return text.qString().toStdString();
}

// A program database reactor that logs the generic and the per-variable
// notifications it hears.
class LoggingDatabaseReactor : public CHmDatabaseReactor
{
public:
    explicit LoggingDatabaseReactor(std::vector<std::string>& log) : m_log(log) {}

    void headerSysVarWillChange(const OdDbDatabase*, const OdString& name) override
    {
        m_log.push_back("database will " + Text(name));
    }
    void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override
    {
        m_log.push_back("database changed " + Text(name));
    }
#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    void headerSysVar_##NAME##_WillChange(const OdDbDatabase*) override { m_log.push_back("own will " #NAME); } \
    void headerSysVar_##NAME##_Changed(const OdDbDatabase*) override { m_log.push_back("own changed " #NAME); }
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

private:
    std::vector<std::string>& m_log;
};

// An editor reactor that logs the variable notifications.
class LoggingEditorReactor : public OdEditorReactor
{
public:
    explicit LoggingEditorReactor(std::vector<std::string>& log) : m_log(log) {}

    void sysVarWillChange(OdDbDatabase*, const OdString& name) override
    {
        m_log.push_back("editor will " + Text(name));
    }
    void sysVarChanged(OdDbDatabase*, const OdString& name) override
    {
        m_log.push_back("editor changed " + Text(name));
    }

private:
    std::vector<std::string>& m_log;
};

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        odedInitialize();
        CHmDatabaseImpl::rxInit();
        m_previousReplay = CHmDatabaseImpl::SetApplicationUndoReplay(&LogReplay);
        db = MakeDatabase();
    }
    void TearDown() override
    {
        db.release();
        CHmDatabaseImpl::SetApplicationUndoReplay(m_previousReplay);
        CHmDatabaseImpl::rxUninit();
        odedUninitialize();
    }

    static CHmDatabaseImplPtr MakeDatabase()
    {
        OdDbDatabasePtr made = oddbCreateDatabase(CHmDatabaseImpl::desc());
        CHmDatabaseImplPtr database = CHmDatabaseImpl::cast(made);
        // Recording starts with the first group.
        database->startUndoRecord();
        return database;
    }

    // Closes the open undo group and undoes it: the program's records it
    // held, newest first. Empty when the group held nothing.
    std::vector<ReplayedRecord> UndoGroup()
    {
        db->startUndoRecord();
        ReplayedRecords().clear();
        if (db->hasUndo())
            db->undo();
        return ReplayedRecords();
    }

    // Closes the open group and undoes every group: the records of each,
    // newest group first.
    std::vector<std::vector<ReplayedRecord>> UndoAllGroups()
    {
        db->startUndoRecord();
        std::vector<std::vector<ReplayedRecord>> groups;
        while (db->hasUndo()) {
            ReplayedRecords().clear();
            db->undo();
            groups.push_back(ReplayedRecords());
        }
        return groups;
    }

    CHmDatabaseImplPtr db;

private:
    CHmDatabaseImpl::ApplicationUndoReplay m_previousReplay = nullptr;
};
