#pragma once

// The replay's view of a drawing database class that has the typed setters
// of every per-drawing variable (set<NAME> for each Db and Shadow row of the
// variable table), the header setters (setUCSORG ... setPUCSYDIR), and
// ClearLastCommandName() and GetHmDatabaseHistory(); and the hook a database
// class calls from applyPartialUndo with a record's identifier read.
//
// A template, so that the database class need not derive from the replay's
// interface: CHmApplicationUndoTargetFor<CHmDatabase> serves every drawing
// of the program.

#include "document/CHmApplicationUndoReplay.h"

#include "kernel/HmSysVarId.h"

#include <variant>

template <class Database>
class CHmApplicationUndoTargetFor : public CHmApplicationUndoTarget
{
public:
    explicit CHmApplicationUndoTargetFor(Database& database) : m_database(database) {}

    OdDbDatabase* GetUndoDatabase() override { return &m_database; }

    bool RestoreSysVar(HmSysVarId id, const CHmResBufVariant& value) override
    {
        switch (OdUInt16(id)) {
#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    case ID:                                                                                       \
        m_database.set##NAME(As<TYPE>(value));                                                     \
        return true;
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
        case HmSysVarUndo_UCSORG:
            m_database.setUCSORG(value.GetPoint3d());
            return true;
        case HmSysVarUndo_UCSXDIR:
            m_database.setUCSXDIR(value.GetVector3d());
            return true;
        case HmSysVarUndo_UCSYDIR:
            m_database.setUCSYDIR(value.GetVector3d());
            return true;
        case ApplicationUndoRecord::kDWGCODEPAGEId:
            m_database.setDWGCODEPAGE(value.GetCodePage());
            return true;
        case ApplicationUndoRecord::kTDUCREATEId:
            m_database.setTDUCREATE(value.GetDate());
            return true;
        case ApplicationUndoRecord::kTDUUPDATEId:
            m_database.setTDUUPDATE(value.GetDate());
            return true;
        case ApplicationUndoRecord::kTDINDWGId:
            m_database.setTDINDWG(value.GetDate());
            return true;
        case ApplicationUndoRecord::kTDUSRTIMERId:
            m_database.setTDUSRTIMER(value.GetDate());
            return true;
        case ApplicationUndoRecord::kPSTYLEMODEId:
            m_database.setPSTYLEMODE(value.GetBool());
            return true;
        case ApplicationUndoRecord::kPUCSORGId:
            m_database.setPUCSORG(value.GetPoint3d());
            return true;
        case ApplicationUndoRecord::kPUCSXDIRId:
            m_database.setPUCSXDIR(value.GetVector3d());
            return true;
        case ApplicationUndoRecord::kPUCSYDIRId:
            m_database.setPUCSYDIR(value.GetVector3d());
            return true;
        default:
            return false;
        }
    }

    void ClearLastCommandName() override { m_database.ClearLastCommandName(); }
    CHmDatabaseHistory* GetUndoHistory() override { return m_database.GetHmDatabaseHistory(); }

private:
    template <class T>
    static T As(const CHmResBufVariant& value)
    {
        return std::get<T>(HmSysVarValueOf(value, HmSysVarTypeOf_v<T>));
    }

    Database& m_database;
};

// For a database class's applyPartialUndo, once it has read an identifier
// of 4096 or more from a record of the database class:
//   CHmDatabaseImpl::SetApplicationUndoReplay(&HmReplayApplicationUndo<CHmDatabaseImpl>);
template <class Database>
void HmReplayApplicationUndo(Database& database, OdInt16 id, OdDbDwgFiler* filer)
{
    CHmApplicationUndoTargetFor<Database> target(database);
    CHmApplicationUndoReplay(target).ApplyFromIdentifier(id, filer);
}
