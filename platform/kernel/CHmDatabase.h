#pragma once

// The program's drawing database as the other modules see it, and the
// database reactor that hears the program's own per-drawing variables.
//
// Every drawing the program opens or makes is of one class derived from
// CHmDatabase (the document layer's CHmDatabaseImpl); the drawing library
// makes it through its registered run-time class. Modules below the document
// layer reach the drawing's variables, file facts, history stacks and undo
// marker through this interface.
//
// The typed accessors of the per-drawing variables are generated from the
// one variable table (kernel/HmSysVarTable.def): getCIRCLERAD(),
// setCIRCLERAD(2.5), getSNAPANG(), ... A setter returns false, and changes
// nothing, when the variable's rule refuses the value; it raises no error of
// its own.

#include "drawing/OdCodePage.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "kernel/CHmString.h"
#include "kernel/HmSysVarId.h"

#include <set>
#include <type_traits>

class CHmDatabaseHistory;
class CHmFileData;
class CHmRecentlyErased;

// How a setter of a per-drawing variable takes its value: numbers, flags and
// enumerations by value, everything else by const reference.
template <class T>
using HmSysVarParam_t = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// A database reactor that also hears the program's per-drawing variables:
// after the generic headerSysVarWillChange/headerSysVarChanged, the pair
// named after the variable (headerSysVar_CIRCLERAD_WillChange(db), ...).
// Registered with CHmDatabase::addReactor like any database reactor.
class CHmDatabaseReactor : public OdDbDatabaseReactor
{
    ODRX_DECLARE_MEMBERS(CHmDatabaseReactor);

public:
#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    virtual void headerSysVar_##NAME##_WillChange(const OdDbDatabase* db);                         \
    virtual void headerSysVar_##NAME##_Changed(const OdDbDatabase* db);
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
};
typedef OdSmartPtr<CHmDatabaseReactor> CHmDatabaseReactorPtr;

// One per-variable notification of CHmDatabaseReactor.
typedef void (CHmDatabaseReactor::*CHmDatabaseReactorNotification)(const OdDbDatabase* db);

class CHmDatabase : public OdDbDatabase
{
    ODRX_DECLARE_MEMBERS(CHmDatabase);

public:
    // ---- objects of the drawing (borrowed, set for the database's life) ----
    virtual CHmFileData* GetHmFileData() const = 0;
    virtual CHmRecentlyErased* GetRecentlyErased() const = 0;
    virtual CHmDatabaseHistory* GetHmDatabaseHistory() const = 0;
    // Takes (true) or releases (false) this program's in-use claim on the file.
    virtual void ForwardToFileData(bool inUse) = 0;

    // Whether the drawing has a name of its own: true from construction; the
    // document manager clears it for a new drawing, a successful save sets it.
    virtual bool IsTitled() const = 0;
    virtual void SetTitled(bool titled) = 0;

    // ---- saving ----
    // Writes the drawing to the target's file, or to its own when target is
    // null, keeping the replaced file as the backup copy unless skipBackup;
    // the program's file claims and format modules take part. Refusals and
    // failures are told to the user. True when the file was written.
    virtual bool SaveWithBackup(CHmFileData* target, bool skipBackup) = 0;

    // ---- undo ----
    // Opens the command's undo group and writes the command marker; zooms and
    // pans share one group while bit 16 of UNDOCTL is set.
    virtual void WriteCommandUndoMarker(const CHmString& commandName) = 0;
    // The name of the command whose marker was written last; the replay
    // clears it so that the next command opens a new group.
    virtual CHmString GetLastCommandName() const = 0;
    virtual void ClearLastCommandName() = 0;

    // ---- user timer ----
    // Restarts the user timer when this is the active document's drawing.
    virtual void RestartUserTimer() = 0;
    // The elapsed user-timer time, brought up to date while the timer runs.
    virtual const OdTimeStamp& GetUserTimerElapsed() = 0;

    // ---- marked objects ----
    // Marks (true) or unmarks an id; returns 5100 either way.
    virtual int MarkObjectId(const OdDbObjectId& id, bool mark) = 0;
    virtual const std::set<OdDbObjectId>& GetMarkedObjectIds() const = 0;

    // ---- header variables set with an undo record of the old value ----
    virtual bool setDWGCODEPAGE(OdCodePageId value) = 0;
    virtual bool setTDUCREATE(const OdDbDate& value) = 0;
    virtual bool setTDUUPDATE(const OdDbDate& value) = 0;
    virtual bool setTDINDWG(const OdDbDate& value) = 0;
    // Also restarts the user timer from the date.
    virtual bool setTDUSRTIMER(const OdDbDate& value) = 0;
    virtual bool setPSTYLEMODE(bool value) = 0;
    virtual bool setPUCSORG(const OdGePoint3d& value) = 0;
    virtual bool setPUCSXDIR(const OdGeVector3d& value) = 0;
    virtual bool setPUCSYDIR(const OdGeVector3d& value) = 0;
    virtual bool setUCSORG(const OdGePoint3d& value) = 0;
    virtual bool setUCSXDIR(const OdGeVector3d& value) = 0;
    virtual bool setUCSYDIR(const OdGeVector3d& value) = 0;

    // ---- variables the drawing library keeps, reached by name ----
    virtual OdString getUSERS1() const = 0;
    virtual bool setUSERS1(const OdString& value) = 0;
    virtual OdString getUSERS2() const = 0;
    virtual bool setUSERS2(const OdString& value) = 0;
    virtual OdString getUSERS3() const = 0;
    virtual bool setUSERS3(const OdString& value) = 0;
    virtual OdString getUSERS4() const = 0;
    virtual bool setUSERS4(const OdString& value) = 0;
    virtual OdString getUSERS5() const = 0;
    virtual bool setUSERS5(const OdString& value) = 0;
    virtual OdInt16 getBINDTYPE() const = 0;
    virtual bool setBINDTYPE(OdInt16 value) = 0;

    // ---- the per-drawing variables: shadows, then the program's own ----
#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    virtual TYPE get##NAME() const = 0;                                                            \
    virtual bool set##NAME(HmSysVarParam_t<TYPE> value) = 0;
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

    // Writes LASTPOINT without comparison, notification or undo record (the
    // interactive input keeps it up to date).
    virtual bool SetLastPointDirect(const OdGePoint3d& point) = 0;

    // Makes the layer current: thaws a frozen one, refuses a frozen one while
    // the drawing has a current layer (outside "_UNISOLATELAYER"), picks a
    // usable layer when given none and the drawing has none.
    virtual void SetCurrentLayer(const OdDbObjectId& layerId) = 0;
};
typedef OdSmartPtr<CHmDatabase> CHmDatabasePtr;

// The object as the program's database, or null when it is none.
CHmDatabase* HmDatabaseOf(OdRxObject* object);
const CHmDatabase* HmDatabaseOf(const OdRxObject* object);
