#pragma once

// The one format of the undo records the application writes into a
// drawing's undo stream, beside the drawing library's own undo data:
//
//   address   OdDbDatabase::desc()   routes the record to the database's
//                                    partial-undo replay
//   int16     identifier (>= 4097)
//   payload   by identifier:
//     4097                command marker: string name, bool undo flag
//     variable ids        the old value, as a CHmResBufVariant (self-typed)
//     4577                reference-edit state: bool, bool, string name,
//                         int32 count, ids
//     4578                reference-edit working set: bool remove, int32
//                         count, ids
//     4579                reference-edit base translation: vector
//
// Each record is opened with the database's write assertion without
// automatic undo, which is where the drawing library starts a new record;
// records never share their head. Ids go out through the hard-pointer write
// and come back through the soft-pointer read.
//
// The class address only means something inside the running process; undo
// data never outlives it.

#include "sysvars/HmSysVarTypes.h"

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "kernel/CHmResBufVariant.h"
#include "kernel/HmSysVarId.h"

#include <optional>

class OdDbDatabase;
class OdDbDwgFiler;

// The command marker: the name of the command that starts, and whether
// applying the marker undoes (true: written when the command started) or
// redoes (false: written by an undo).
struct CHmCommandUndoMarker
{
    OdString name;
    bool undo = true;
};

// The in-place reference-edit state. The inverse of a record flips `first`
// and keeps the rest: applied with `first` != `stacksStay` the edit becomes
// active again, with them equal it ends; with `stacksStay` clear the entry
// also moves between the live and the undo stack.
struct CHmRefEditUndoState
{
    bool first = false;
    bool stacksStay = false;
    OdString name;
    OdDbObjectIdArray ids;
};

// Objects of the reference-edit working set: removed from it when `remove`
// is set, appended to it otherwise.
struct CHmRefEditUndoWorkingSet
{
    bool remove = false;
    OdDbObjectIdArray ids;
};

class ApplicationUndoRecord
{
public:
    static constexpr OdInt16 kCommandMarkerId = 4097;
    static constexpr OdInt16 kRefEditStateId = 4577;
    static constexpr OdInt16 kRefEditWorkingSetId = 4578;
    static constexpr OdInt16 kRefEditBaseTranslationId = 4579;
    static constexpr OdInt16 kLastId = kRefEditBaseTranslationId;
    // The header variables the database class sets with a record (the UCS
    // setters use HmSysVarUndo_UCSORG and its two siblings).
    static constexpr OdInt16 kDWGCODEPAGEId = 4568;
    static constexpr OdInt16 kTDUCREATEId = 4569;
    static constexpr OdInt16 kTDUUPDATEId = 4570;
    static constexpr OdInt16 kTDINDWGId = 4571;
    static constexpr OdInt16 kTDUSRTIMERId = 4572;
    static constexpr OdInt16 kPSTYLEMODEId = 4573;
    static constexpr OdInt16 kPUCSORGId = 4574;
    static constexpr OdInt16 kPUCSXDIRId = 4575;
    static constexpr OdInt16 kPUCSYDIRId = 4576;

    enum class Kind {
        Unknown,          // nothing is known of its payload
        CommandMarker,
        DrawingVariable,  // 4098-4130: the database's program variables
        AppVariable,      // 4131-4460, 4514-4567: the host services' setters
        ShadowVariable,   // a replayed shadow of a library header variable
        IgnoredShadow,    // a shadow whose old value is not put back
        HeaderVariable,   // 4491-4493, 4568-4576: the database's header setters
        RefEditState,
        RefEditWorkingSet,
        RefEditBaseTranslation
    };

    static Kind KindOf(OdInt16 id);
    // Whether the payload of the kind is a variable's old value.
    static bool IsVariable(Kind kind);
    // The type the old value of a variable record converts to; none for
    // identifiers that carry no variable.
    static std::optional<HmSysVarType> ValueTypeOf(OdInt16 id);

    // ---- writing ----
    // Every writer: the database's write assertion (no automatic undo, the
    // change recorded), then, when the drawing records undo, the head and
    // the payload. False, nothing written, when it records none. Errors of
    // the drawing library pass through.

    // Opens a record: the head is written and the filer returned for the
    // payload; null when the drawing records no undo.
    static OdDbDwgFiler* Begin(OdDbDatabase* database, OdInt16 id);

    static bool WriteVariable(OdDbDatabase* database, OdInt16 id, const CHmResBufVariant& oldValue);
    static bool WriteCommandMarker(OdDbDatabase* database, const CHmCommandUndoMarker& marker);
    static bool WriteRefEditState(OdDbDatabase* database, const CHmRefEditUndoState& state);
    static bool WriteRefEditWorkingSet(OdDbDatabase* database, const CHmRefEditUndoWorkingSet& set);
    static bool WriteRefEditBaseTranslation(OdDbDatabase* database, const OdGeVector3d& translation);

    // The payloads alone, on a filer positioned after the identifier.
    static void WriteCommandMarker(OdDbDwgFiler* filer, const CHmCommandUndoMarker& marker);
    static void WriteRefEditState(OdDbDwgFiler* filer, const CHmRefEditUndoState& state);
    static void WriteRefEditWorkingSet(OdDbDwgFiler* filer, const CHmRefEditUndoWorkingSet& set);

    // ---- reading ----
    // Each reads the payload of its kind from a filer positioned after the
    // identifier. Errors of the filer (the end of its data) pass through.
    static CHmCommandUndoMarker ReadCommandMarker(OdDbDwgFiler* filer);
    static CHmRefEditUndoState ReadRefEditState(OdDbDwgFiler* filer);
    static CHmRefEditUndoWorkingSet ReadRefEditWorkingSet(OdDbDwgFiler* filer);
    static OdGeVector3d ReadRefEditBaseTranslation(OdDbDwgFiler* filer);
    // The old value; none when the data is not a written value (the record
    // is damaged and nothing after it can be trusted).
    static std::optional<CHmResBufVariant> ReadVariable(OdDbDwgFiler* filer);

    // A whole record as the replay meets it: the identifier, then the payload
    // of its kind. An unknown identifier leaves the payload unread.
    struct Record
    {
        OdInt16 id = 0;
        Kind kind = Kind::Unknown;
        std::optional<CHmResBufVariant> value;
        CHmCommandUndoMarker marker;
        CHmRefEditUndoState state;
        CHmRefEditUndoWorkingSet workingSet;
        OdGeVector3d translation;
    };
    // Reads the identifier and the payload that goes with it. `readable` is
    // false when the payload could not be made sense of (an unknown
    // identifier, a damaged value): what follows in the filer is then not
    // where a next record would start.
    static Record Read(OdDbDwgFiler* filer, bool& readable);
    // The same when the identifier has been read already.
    static Record ReadPayload(OdDbDwgFiler* filer, OdInt16 id, bool& readable);

private:
    static void WriteIds(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids);
    static OdDbObjectIdArray ReadIds(OdDbDwgFiler* filer);
};

// The variable's value of the given type, converted from the variant (the
// typed conversions of CHmResBufVariant); OdError(eInvalidResBuf) when it
// does not convert.
CHmSysVarValue HmSysVarValueOf(const CHmResBufVariant& variant, HmSysVarType type);

// The undo record of a header variable set through the database class: the
// identifier (4491-4493, 4568-4576) and the value before the change. False
// when the drawing records no undo.
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdDbDate& oldValue);
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, OdCodePageId oldValue);
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, bool oldValue);
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdGePoint3d& oldValue);
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdGeVector3d& oldValue);
