#pragma once

// A drawing: its objects (by handle), symbol tables, dictionaries, layouts and
// header variables, and DXF reading and writing.
//
// Every object has a record (OdDbStub) that an OdDbObjectId names; records
// are never removed while the database lives, so ids stay valid through
// erase, undo and redo. Containers keep erased entries and skip them.
//
// Header variables are kept in file order as groups, so variables this code
// does not know survive a read and a write. Each known variable has a typed
// getter and setter generated from OdDbHeaderVars.def (getTEXTSIZE(),
// setTEXTSIZE(v), odDbSetTDUCREATE(db, v)) and is reachable by name
// (getHeaderVar/setHeaderVar, and getSysVar/setSysVar through the variable
// dictionary). Setting one tells the database reactors before and
// after (generic and per-variable notifications).

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbHeaderVarKinds.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdStreamBuf.h"

#include <memory>

class OdDbAuditInfo;
class OdDbDatabaseImpl;
class OdDbDatabase;
class OdDbUndoEngine;
typedef OdSmartPtr<OdDbDatabase> OdDbDatabasePtr;

class OdDbDatabase : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbDatabase);

public:
    // An empty database: no tables, no variables set. initialize() gives it
    // the content of a new drawing; readFile() the content of a file.
    OdDbDatabase();
    ~OdDbDatabase() override;

    // The standard content of a new drawing in the given measurement system:
    // layer "0", linetypes ByBlock, ByLayer and Continuous, text and dimension
    // style "Standard", application "ACAD", viewport "*Active", model space and
    // two paper-space layouts, the named-objects dictionary.
    void initialize(OdDb::MeasurementValue measurement = OdDb::kEnglish);

    // ---- tables and dictionaries ----
    OdDbObjectId getBlockTableId() const;
    OdDbObjectId getLayerTableId() const;
    OdDbObjectId getLinetypeTableId() const;
    OdDbObjectId getTextStyleTableId() const;
    OdDbObjectId getDimStyleTableId() const;
    OdDbObjectId getUCSTableId() const;
    OdDbObjectId getViewTableId() const;
    OdDbObjectId getViewportTableId() const;
    OdDbObjectId getRegAppTableId() const;
    OdDbObjectId getNamedObjectsDictionaryId() const;
    // Entries of the named-objects dictionary, made when missing and asked to.
    OdDbObjectId getLayoutDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getGroupDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getPlotSettingsDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getPlotStyleNameDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getMLStyleDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getTableStyleDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getMaterialDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getColorDictionaryId(bool createIfNotFound = false);

    OdDbObjectId getModelSpaceId() const;
    OdDbObjectId getPaperSpaceId() const;
    OdDbObjectId getLayerZeroId() const;
    OdDbObjectId getLayerDefpointsId(bool createIfNotFound = false);
    OdDbObjectId getLinetypeByBlockId() const;
    OdDbObjectId getLinetypeByLayerId() const;
    OdDbObjectId getLinetypeContinuousId() const;
    OdDbObjectId getTextStyleStandardId() const;
    OdDbObjectId getDimStyleStandardId() const;
    OdDbObjectId getRegAppStandardId() const;

    // ---- layouts ----
    OdDbObjectId currentLayoutId() const;
    // Makes the layout current; TILEMODE follows (on for the model layout).
    // eKeyNotFound-style OdError (eInvalidInput) for an unknown name. The
    // layout manager's reactors hear of it (layoutToBeSwitched,
    // layoutSwitched) unless the layout is current already.
    void setCurrentLayout(const OdString& layoutName);
    void setCurrentLayout(const OdDbObjectId& layoutId);
    // The layout of that name (case ignored), null when none.
    OdDbObjectId findLayoutNamed(const OdString& layoutName) const;
    // The current layout; null (or eInvalidLayout-style OdError when okToThrow)
    // when there is none.
    OdDbObjectId findActiveLayout(bool okToThrow) const;
    // The block record of the current layout.
    OdDbObjectId getActiveLayoutBTRId() const;
    // The viewport that is active: the "*Active" viewport-table record in
    // model space, the layout's active viewport entity in paper space.
    OdDbObjectId activeViewportId() const;
    // A new paper layout with its own block record ("*Paper_SpaceN"); returns
    // the layout id and, through blockTableRecordId, the block record. The
    // layout manager's reactors hear of it (layoutCreated).
    OdDbObjectId createLayout(const OdString& layoutName, OdDbObjectId* blockTableRecordId = nullptr);
    // The number of layouts, model included.
    int countLayouts() const;

    // ---- objects ----
    // Adds an object that is in no database: gives it a handle (the one asked,
    // when free) and an owner, leaves it open for write. eAlreadyInDatabase,
    // eHandleInUse.
    OdDbObjectId addOdDbObject(OdDbObject* object, OdDbObjectId ownerId = OdDbObjectId(),
                               const OdDbHandle& handle = OdDbHandle());
    // The id of a handle; with createIfNotFound, a record is made for a handle
    // no object has (yet).
    OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false,
                                 OdUInt32 xRefId = 0);
    // The next handle that will be given.
    OdDbHandle handseed() const;
    // The number of object records (erased ones included).
    OdUInt64 numObjects() const;

    // ---- reactors ----
    virtual void addReactor(OdDbDatabaseReactor* reactor);
    virtual void removeReactor(OdDbDatabaseReactor* reactor);

    // ---- header variables ----
#define ODDB_HV_DECL_Rw(Name, Kind)                                                                \
    OdDbHv::Kind::Type get##Name() const;                                                          \
    void set##Name(OdDbHv::Kind::Param value);
#define ODDB_HV_DECL_Rt(Name, Kind) ODDB_HV_DECL_Rw(Name, Kind)
#define ODDB_HV_DECL_Ro(Name, Kind) OdDbHv::Kind::Type get##Name() const;
#define ODDB_HV_DECL_RwV(Name, Kind)                                                               \
    virtual OdDbHv::Kind::Type get##Name() const;                                                  \
    virtual void set##Name(OdDbHv::Kind::Param value);
#define ODDB_HV_DECL_RoV(Name, Kind) virtual OdDbHv::Kind::Type get##Name() const;
#define ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                    \
    ODDB_HV_DECL_##Access(Name, Kind)
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, Code, Version, Imperial, Metric, Access)      \
    ODDB_HV_DECL_##Access(Name, Kind) OdDbHv::Kind::Type Lower() const;                            \
    void set##Camel(OdDbHv::Kind::Param value);
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
#undef ODDB_HV_DECL_Rw
#undef ODDB_HV_DECL_Rt
#undef ODDB_HV_DECL_Ro
#undef ODDB_HV_DECL_RwV
#undef ODDB_HV_DECL_RoV

    // DIMFIT of old drawings, kept as DIMATFIT and DIMTMOVE.
    OdInt16 dimfit() const;
    void setDimfit(OdInt16 value);

    // Any system variable by name, through its entry in the variable
    // dictionary (OdSysVarDictionary.h), where the header variables have
    // entries that call getHeaderVar/setHeaderVar.
    OdResBufPtr getSysVar(const OdString& name) const;
    void setSysVar(const OdString& name, const OdResBuf* value);
    // A header variable by name (without "$", case ignored) as a result
    // buffer: integers and flags as 5003/5010, reals 5001, points 5002/5009,
    // texts, names and colours 5005. eKeyNotFound-style OdError (eInvalidInput)
    // for a name that is no header variable.
    OdResBufPtr getHeaderVar(const OdString& name) const;
    // Sets a header variable by name; OdError_InvalidSysvarValue for a value
    // the variable refuses, eIsWriteProtected for a read-only one.
    void setHeaderVar(const OdString& name, const OdResBuf* value);
    // Whether the name is a header variable of this table.
    static bool isHeaderVariable(const OdString& name);

    // ---- undo ----
    // Recording begins with the first startUndoRecord(); each call closes the
    // undo group and opens the next. Undo and redo take one group back or
    // forward and restore objects and header variables exactly
    // (OdDbUndoEngine.h says how).
    void startUndoRecord();
    // Where the application writes a partial-undo record into the open group,
    // after assertWriteEnabled(false, ...) on the object the record is for:
    // the address of the class whose applyPartialUndo reads it, then its data.
    // Null while nothing is recorded (before the first startUndoRecord, or
    // with disableUndoRecording(true)).
    OdDbDwgFiler* undoFiler();
    // While blocked, startUndoRecord() does nothing: the changes up to the
    // end of the block form one group.
    void blockUndoRecording(bool block);
    bool isUndoBlockStarted() const;
    // Takes back every change of the open group (reactors hear them as at an
    // undo) and drops the group: it leaves no undo or redo step. False, with
    // nothing done, while recording is blocked (the group is then not the
    // caller's alone) or nothing is recorded.
    bool rollbackUndoRecord();
    // Records that only name the open undo group (a command's name) form its
    // head: a group with nothing after its head is not kept as an undo step.
    // Whether the open group holds nothing after its head:
    bool isUndoGroupEmpty();
    // Everything the open group holds now is its head.
    void markUndoGroupHead();
    bool hasUndo() const;
    bool hasRedo() const;
    // eUndoOperationIsNotAvailable when there is nothing to undo or redo;
    // eInvalidContextOfExecution from inside a replay. A record that fails
    // does not stop the others of its group; the first failure is raised
    // once the group is done.
    void undo();
    void redo();
    // A mark before the next group; undoBack() undoes the groups back to the
    // newest mark (all of them when there is none) as one block.
    void setUndoMark();
    bool hasUndoMark() const;
    void undoBack();
    // True while undoBack() replays its block of groups.
    bool isUndoingBlock() const;
    void clearUndo();
    // Called by assertWriteEnabled(false, ...): the application's record that
    // follows in undoFiler() belongs to this object.
    void recordPartialUndoTarget(OdDbObject* object);
    // Called when an object is first opened for write in an open session, and
    // when an object is appended (isNewObject() is then true).
    virtual void recordObjectForUndo(OdDbObject* object);
    // Called before a header variable changes, with its groups as they were.
    virtual void recordHeaderVarForUndo(const OdString& name, const OdDxfGroupList& oldGroups);
    // The groups of a header variable (empty when it is not set) and a way to
    // put them back without notification, for undo.
    OdDxfGroupList headerVarGroups(const OdString& name) const;
    void restoreHeaderVarGroups(const OdString& name, const OdDxfGroupList& groups);

    // ---- files ----
    // Reads a DXF file, ASCII or binary. DWG is refused by content with an
    // eInvalidDwgFileVersion OdError that says what the file is. A fault is an
    // OdError whose description names the line (the byte offset in a binary
    // file). With recover set, the
    // database is audited and fixed after reading, into auditInfo.
    void readFile(const OdString& fileName, bool recover = false, OdDbAuditInfo* auditInfo = nullptr);
    void readFile(OdStreamBuf* stream, bool recover = false, OdDbAuditInfo* auditInfo = nullptr);
    // Writes the drawing. Only DXF is written, ASCII (kDxf) or binary (kDxb):
    // kDwg, and versions before R12 (vAC1009), raise OdError with a message
    // that says so.
    // kDHL_Unknown means the version the drawing was read in (2013 for a new
    // one). dxfPrecision is the number of significant digits of reals (16:
    // exact).
    void writeFile(OdStreamBuf* stream, OdDb::SaveType type, OdDb::DwgVersion version = OdDb::kDHL_Unknown,
                   bool saveThumbnailImage = false, int dxfPrecision = 16);
    void writeFile(const OdString& fileName, OdDb::SaveType type,
                   OdDb::DwgVersion version = OdDb::kDHL_Unknown, int dxfPrecision = 16);
    virtual OdString getFilename() const;
    // The version the drawing was read in; vAC1027 for a new drawing.
    OdDb::DwgVersion originalFileVersion() const;
    // Releases the input file (nothing is kept open after reading).
    void closeInput();
    // Checks the whole drawing; fixes what it can when auditInfo says so.
    void auditDatabase(OdDbAuditInfo* auditInfo);

    // The implementation, for the database's own code.
    OdDbDatabaseImpl* impl() const { return m_pImpl.get(); }

private:
    std::unique_ptr<OdDbDatabaseImpl> m_pImpl;
    // ---- layout manager ----
    // setCurrentLayout without telling the layout manager's reactors.
    void switchLayout(const OdDbObjectId& layoutId);
    // ---- end layout manager ----
    // Made on first use.
    OdDbUndoEngine& undoEngine();
    std::unique_ptr<OdDbUndoEngine> m_pUndo;
};

// The free setters of the header variables, read-only ones included.
#define ODDB_HVAR(Name, DxfName, Kind, ...) void odDbSet##Name(OdDbDatabase* db, OdDbHv::Kind::Param value);
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, ...) ODDB_HVAR(Name, DxfName, Kind)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM

// Who creates databases (the host services) makes them of the class given,
// which must be OdDbDatabase or derived from it (OdError_NotThatKindOfClass
// otherwise); null means OdDbDatabase. With defaultContents the database is
// initialised as a new drawing in that measurement system.
OdDbDatabasePtr oddbCreateDatabase(OdRxClass* databaseClass = nullptr, bool defaultContents = true,
                                   OdDb::MeasurementValue measurement = OdDb::kEnglish);

// Called when a database has been constructed and before one is destroyed;
// the editor sets these to tell its reactors. Null by default.
extern void (*g_oddbDatabaseConstructedHook)(OdDbDatabase* db);
extern void (*g_oddbDatabaseToBeDestroyedHook)(OdDbDatabase* db);

// For a process that is ending: databases destroyed from then on still tell
// their reactors and hooks and let go of the objects held elsewhere, but
// leave the rest of their memory to the end of the process. False puts back
// the usual freeing (for tests).
void oddbLeaveMemoryToProcessEnd(bool leave = true);
