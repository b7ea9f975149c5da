#pragma once

// The program's drawing database: every drawing the program opens, creates
// or reads is one of these. The drawing library makes it through the
// run-time class "CHmDatabaseImpl" (registered by rxInit), which the host
// services hand to the library as their database class.
//
// Beside the library's database it holds the drawing's file facts, recently
// erased objects and history stacks, the per-drawing variables (the
// program's own and the shadows of variables the library defines), the
// command undo marker with its zoom and pan grouping, undo-recorded setters
// of header variables and rules of its own for the editing time, the user
// timer, TILEMODE, the paper-space limits and the file name.
//
// Sources: CHmDatabaseImpl.cpp (class, life cycle, file facts, timers,
// spaces, undo marker and header setters), CHmDatabaseImplVariables.cpp (the
// per-drawing variables and their set path), CHmDatabaseImplLayer.cpp (the
// current-layer rule), CHmDatabaseSysVarRegistration.cpp (the entries of the
// variable dictionary).

#include "document/CHmDatabaseSave.h"
#include "kernel/CHmDatabase.h"
#include "sysvars/CHmSysVarHolders.h"

#include "drawing/OdArray.h"
#include "drawing/OdGe.h"

#include <memory>
#include <set>
#include <vector>

class CHmDatabaseHistoryImpl;
class CHmDocument;
class CHmView;
class CHmFileData;
class CHmGsModelImpl;
class CHmRecentlyErasedImpl;
class OdDbDwgFiler;

class CHmDatabaseImpl : public CHmDatabase
{
    ODRX_DECLARE_MEMBERS(CHmDatabaseImpl);

public:
    // Replays one of the program's own undo records (class OdDbDatabase, id
    // 4096 or more): the filer stands just after the id. Installed by the
    // undo replay; without one, such records are left unapplied.
    using ApplicationUndoReplay = void (*)(CHmDatabaseImpl& database, OdInt16 id, OdDbDwgFiler* filer);
    static ApplicationUndoReplay SetApplicationUndoReplay(ApplicationUndoReplay replay);

    // The points of the paper of a layout, which bound the paper-space limits;
    // false (or no points) leaves the library's limits. Installed by the
    // plotting side; without one the library's limits stand.
    using PaperPointsProvider = bool (*)(const OdDbDatabase* database, const OdDbObjectId& layoutId,
                                         OdArray<OdGePoint2d>& points);
    static PaperPointsProvider SetPaperPointsProvider(PaperPointsProvider provider);

    // A new database of this class with a reference held by the caller.
    static OdRxObjectPtr pseudoConstructor();

    CHmDatabaseImpl();
    ~CHmDatabaseImpl() override;
    CHmDatabaseImpl(const CHmDatabaseImpl&) = delete;
    CHmDatabaseImpl& operator=(const CHmDatabaseImpl&) = delete;

    // The drawing's graphics model, made at the first ask: what its views
    // draw besides the entities (field backgrounds).
    CHmGsModelImpl* GetGraphicsModel();

    // ---- the library's operations ----
    void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* objectClass) override;
    // The stored editing time, plus the current stretch of editing for the
    // active document's drawing.
    OdDbDate getTDINDWG() const override;
    OdDbDate getTDUSRTIMER() const override;
    // The box around the paper of the paper-space layout, when known.
    OdGePoint2d getPLIMMIN() const override;
    OdGePoint2d getPLIMMAX() const override;
    void setUSRTIMER(bool on) override;
    // Switches spaces by making the space's layout current.
    void setTILEMODE(bool tileMode) override;
    // The file facts' name; the library's when that is empty.
    OdString getFilename() const override;
    // Register with the library and, for the program's database reactors,
    // with the per-drawing variables' notifications.
    void addReactor(OdDbDatabaseReactor* reactor) override;
    void removeReactor(OdDbDatabaseReactor* reactor) override;

    // ---- CHmDatabase ----
    CHmFileData* GetHmFileData() const override { return m_pFileData.get(); }
    CHmRecentlyErased* GetRecentlyErased() const override;
    CHmRecentlyErasedImpl* GetRecentlyErasedImpl() const { return m_pRecentlyErased.get(); }
    CHmDatabaseHistory* GetHmDatabaseHistory() const override;
    CHmDatabaseHistoryImpl* GetHmDatabaseHistoryImpl() const { return m_pDatabaseHistory.get(); }
    void ForwardToFileData(bool inUse) override;
    bool IsTitled() const override { return m_bTitled; }
    void SetTitled(bool titled) override { m_bTitled = titled; }
    // Through SaveDatabaseWithBackup (CHmDatabaseSave.h), with the document
    // manager's file claims and the system services' format modules.
    bool SaveWithBackup(CHmFileData* target, bool skipBackup) override;
    // The same with the whole result; with tellUser false a refusal is only
    // told in the result (a caller from another program reports it itself).
    CHmSaveResult SaveWithBackupResult(CHmFileData* target, bool skipBackup, bool tellUser);

    void WriteCommandUndoMarker(const CHmString& commandName) override;
    CHmString GetLastCommandName() const override { return m_lastCommandName; }
    void ClearLastCommandName() override { m_lastCommandName = CHmString(); }

    void RestartUserTimer() override;
    const OdTimeStamp& GetUserTimerElapsed() override;

    int MarkObjectId(const OdDbObjectId& id, bool mark) override;
    const std::set<OdDbObjectId>& GetMarkedObjectIds() const override { return m_markedIds; }

    // The view of this drawing's document that shows the window of that
    // number, or that viewport object; null when none does (or the drawing
    // has no document).
    CHmView* FindViewByWindowId(int windowNumber) const;
    CHmView* FindViewByWindowId(const OdDbObjectId& viewportId) const;

    bool setDWGCODEPAGE(OdCodePageId value) override;
    bool setTDUCREATE(const OdDbDate& value) override;
    bool setTDUUPDATE(const OdDbDate& value) override;
    bool setTDINDWG(const OdDbDate& value) override;
    bool setTDUSRTIMER(const OdDbDate& value) override;
    bool setPSTYLEMODE(bool value) override;
    bool setPUCSORG(const OdGePoint3d& value) override;
    bool setPUCSXDIR(const OdGeVector3d& value) override;
    bool setPUCSYDIR(const OdGeVector3d& value) override;
    bool setUCSORG(const OdGePoint3d& value) override;
    bool setUCSXDIR(const OdGeVector3d& value) override;
    bool setUCSYDIR(const OdGeVector3d& value) override;

    OdString getUSERS1() const override;
    bool setUSERS1(const OdString& value) override;
    OdString getUSERS2() const override;
    bool setUSERS2(const OdString& value) override;
    OdString getUSERS3() const override;
    bool setUSERS3(const OdString& value) override;
    OdString getUSERS4() const override;
    bool setUSERS4(const OdString& value) override;
    OdString getUSERS5() const override;
    bool setUSERS5(const OdString& value) override;
    OdInt16 getBINDTYPE() const override;
    bool setBINDTYPE(OdInt16 value) override;

#define HM_SYSVAR_DB(NAME, ID, TYPE, ...)                                                          \
    TYPE get##NAME() const override;                                                               \
    bool set##NAME(HmSysVarParam_t<TYPE> value) override;
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

    // Sets the variable or header variable that an undo record's identifier
    // names through its typed setter (which records the value it replaces),
    // the value converted to the setter's type: the per-drawing variables,
    // the UCS setters (4491-4493) and the other header setters (4568-4576).
    // False when the identifier names none of them; whether the setter took
    // the value is not reported.
    bool SetSysVarById(OdInt16 id, const CHmResBufVariant& value);

    bool SetLastPointDirect(const OdGePoint3d& point) override;
    void SetCurrentLayer(const OdDbObjectId& layerId) override;

    // The variable objects themselves (defaults, direct stores).
    CHmDbSysVars& SysVars() { return m_vars; }
    const CHmDbSysVars& SysVars() const { return m_vars; }

    // Whether this is the active document's drawing.
    bool IsActiveDocumentDatabase() const;

private:
    // ---- the per-drawing variables' set path ----
    // Equal value: true, nothing else. Refused (valid false): false, nothing
    // else. Otherwise: will-change to the program's database reactors
    // (generic, then the variable's own) and to the editor reactors, the undo
    // record of the old value, the store, changed in the same order; true.
    template <class Variable>
    bool SetDatabaseValue(Variable& variable, const typename Variable::ValueType& value, const CHmString& name,
                          bool valid, CHmDatabaseReactorNotification willChange,
                          CHmDatabaseReactorNotification changed);

    template <HmSysVarId ID, class Variable>
    HmSysVarType_t<ID> ReadVariable(const Variable& variable) const;
    template <HmSysVarId ID, class Variable>
    bool WriteVariable(Variable& variable, const HmSysVarType_t<ID>& value,
                       CHmDatabaseReactorNotification willChange, CHmDatabaseReactorNotification changed);
    template <HmSysVarId ID>
    bool IsValidValue(const HmSysVarType_t<ID>& value) const;
    // The document that holds this drawing, or null.
    CHmDocument* OwnDocument() const;

    OdInt16 ComputeUNDOCTL() const;
    OdInt16 ComputeCMDACTIVE() const;
    OdString ComputeCMDNAMES() const;
    OdString ComputePREVCMD() const;
    OdInt16 ComputeOPENFORMATVERSION() const;
    OdString ComputeDWGNAME() const;
    OdString ComputeDWGPREFIX() const;
    // GRIDMODE and SNAPMODE: the library's own value; the stored one when the
    // library had no getter to save.
    bool ComputeLibraryFlag(HmSysVarId id, bool stored) const;

    void FireDatabaseSysVarWillChange(CHmDatabaseReactorNotification willChange, const OdString& name);
    void FireDatabaseSysVarChanged(CHmDatabaseReactorNotification changed, const OdString& name);
    void FireEditorSysVarWillChange(const OdString& name);
    void FireEditorSysVarChanged(const OdString& name);

    OdString GetUserString(const char16_t* name) const;
    bool SetUserString(const char16_t* name, const OdString& value);
    // The paper-space limits' box, or false to keep the library's.
    bool PaperBox(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const;

    std::unique_ptr<CHmFileData> m_pFileData;
    std::unique_ptr<CHmRecentlyErasedImpl> m_pRecentlyErased;
    CHmString m_lastCommandName;
    OdTimeStamp m_userTimerStart;
    OdTimeStamp m_userTimerElapsed;
    std::unique_ptr<CHmDatabaseHistoryImpl> m_pDatabaseHistory;
    std::unique_ptr<CHmGsModelImpl> m_pGraphicsModel;
    std::set<OdDbObjectId> m_markedIds;
    std::vector<CHmDatabaseReactor*> m_hmReactors;
    CHmDbSysVars m_vars;
    bool m_bTitled = true;
    // Set while setTILEMODE makes a layout current: the library then sets
    // TILEMODE itself, through the same virtual setter.
    bool m_switchingSpace = false;
};
typedef OdSmartPtr<CHmDatabaseImpl> CHmDatabaseImplPtr;

// Gives each of the program's per-drawing variables of a newly made database
// its default, stored directly (no rule, notification or undo record). The
// shadows keep theirs.
void InitDatabaseSysVarDefaults(CHmDatabaseImpl& database);

// Fires the drawing's variable notifications to the editor reactors
// (database null for an application variable): a snapshot of the editor's
// reactors under its recursive lock. Nothing without an editor; an editor of
// another class than OdEditorImpl raises OdError_NotThatKindOfClass.
void FireSysVarWillChange(OdDbDatabase* database, const OdString& name);
void FireSysVarChanged(OdDbDatabase* database, const OdString& name);
