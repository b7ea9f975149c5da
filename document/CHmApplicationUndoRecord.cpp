/*
 * Writes the application's records into a drawing's undo stream, reads them back, and works out
 * from an identifier alone what its payload holds. A writer calls Begin, which puts out the head
 * and hands back the filer, and then appends the payload; on the way back ReadPayload asks KindOf
 * which reader to run. The head stores no payload length, so a writer and its reader must agree
 * field by field, and a change to one needs the same change in the other. Variable payloads are
 * read untyped and converted later, with ValueTypeOf naming the type and HmSysVarValueOf doing the
 * conversion.
 */
#include "document/CHmApplicationUndoRecord.h"

#include "sysvars/HmSysVarTable.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbFiler.h"
#include "drawing/OdError.h"

namespace {

// Both ends belong to the range: with 4098 and 4130 as limits, 4130 passes and 4131 does not.
bool Between(OdInt16 id, int first, int last)
{
    return id >= first && id <= last;
}

// Shadows whose record is written but never put back: the drawing library
// or the view keeps the real value, so the old one would be stale.
bool IsIgnoredShadow(OdInt16 id)
{
    // KindOf asks this only once the identifier is known to be a shadow in the variable table, so
    // a shadow left out of this list is put back by the replay.
    switch (id) {
    case HmSysVar_BACKZ:
    case HmSysVar_DWGNAME:
    case HmSysVar_DWGPREFIX:
    case HmSysVar_DWGTITLED:
    case HmSysVar_FRONTZ:
    case HmSysVar_SYSCODEPAGE:
    case HmSysVar_TARGET:
    case HmSysVar_VIEWCTR:
    case HmSysVar_VIEWDIR:
    case HmSysVar_VIEWMODE:
    case HmSysVar_VIEWSIZE:
    case HmSysVar_VIEWTWIST:
    case HmSysVar_WORLDUCS:
    case HmSysVar_LOGINNAME:
    case HmSysVar_DATE:
    case HmSysVar_CDATE:
        return true;
    default:
        return false;
    }
}

// The header variables the database class sets itself, by identifier.
std::optional<HmSysVarType> HeaderValueType(OdInt16 id)
{
    // The types come from this list and not from the variable table. KindOf consults it too, so a
    // case added here also turns that identifier into a header variable.
    switch (id) {
    case HmSysVarUndo_UCSORG:
    case ApplicationUndoRecord::kPUCSORGId:
        return HmSysVarType::Point3d;
    case HmSysVarUndo_UCSXDIR:
    case HmSysVarUndo_UCSYDIR:
    case ApplicationUndoRecord::kPUCSXDIRId:
    case ApplicationUndoRecord::kPUCSYDIRId:
        return HmSysVarType::Vector3d;
    case ApplicationUndoRecord::kDWGCODEPAGEId:
        return HmSysVarType::CodePage;
    case ApplicationUndoRecord::kTDUCREATEId:
    case ApplicationUndoRecord::kTDUUPDATEId:
    case ApplicationUndoRecord::kTDINDWGId:
    case ApplicationUndoRecord::kTDUSRTIMERId:
        return HmSysVarType::Date;
    case ApplicationUndoRecord::kPSTYLEMODEId:
        return HmSysVarType::Bool;
    default:
        return std::nullopt;
    }
}

} // namespace

// The tests run from the most specific to the widest, and the first match wins. Single identifiers
// and the header list come before the ranges, so an identifier that also lies inside a range keeps
// its special meaning.
ApplicationUndoRecord::Kind ApplicationUndoRecord::KindOf(OdInt16 id)
{
    if (id == kCommandMarkerId)
        return Kind::CommandMarker;
    if (id == kRefEditStateId)
        return Kind::RefEditState;
    if (id == kRefEditWorkingSetId)
        return Kind::RefEditWorkingSet;
    if (id == kRefEditBaseTranslationId)
        return Kind::RefEditBaseTranslation;
    if (HeaderValueType(id))
        return Kind::HeaderVariable;
    if (Between(id, kHmSysVarFirstDb, kHmSysVarLastDb))
        return Kind::DrawingVariable;
    // The sign is checked before the cast because a negative identifier would wrap to a large
    // unsigned one: -1 would be looked up as 65535.
    if (id > 0 && HmIsApplicationSysVarId(OdUInt16(id)))
        return HmFindSysVarById(OdUInt16(id)) ? Kind::AppVariable : Kind::Unknown;
    // Lying in the shadow range is not enough: an identifier without a table entry falls through
    // to Unknown, and its payload is then left unread.
    if (Between(id, kHmSysVarFirstShadow, kHmSysVarLastShadow) && HmFindSysVarById(OdUInt16(id)))
        return IsIgnoredShadow(id) ? Kind::IgnoredShadow : Kind::ShadowVariable;
    return Kind::Unknown;
}

// IgnoredShadow counts as a variable because its payload is still a stored value that has to be
// read past, even though the replay drops it.
bool ApplicationUndoRecord::IsVariable(Kind kind)
{
    switch (kind) {
    case Kind::DrawingVariable:
    case Kind::AppVariable:
    case Kind::ShadowVariable:
    case Kind::IgnoredShadow:
    case Kind::HeaderVariable:
        return true;
    default:
        return false;
    }
}

// Header variables answer from their own list first; the other variables take their type from the
// table. The marker and the reference-edit identifiers carry no variable and give none.
std::optional<HmSysVarType> ApplicationUndoRecord::ValueTypeOf(OdInt16 id)
{
    if (std::optional<HmSysVarType> header = HeaderValueType(id))
        return header;
    if (!IsVariable(KindOf(id)))
        return std::nullopt;
    // KindOf accepts the whole drawing-variable range without a lookup, so an identifier in it may
    // still have no table entry here.
    const CHmSysVarInfo* info = HmFindSysVarById(OdUInt16(id));
    if (!info)
        return std::nullopt;
    return info->type;
}

// ---- writing ----

OdDbDwgFiler* ApplicationUndoRecord::Begin(OdDbDatabase* database, OdInt16 id)
{
    // The write assertion without automatic undo is where the drawing
    // library starts a record of its own for what follows.
    database->assertWriteEnabled(false, true);
    // Fetched after the assertion, since that call is what starts the new record. A null filer
    // means that undo is not being recorded, and the callers turn it into false.
    OdDbDwgFiler* filer = database->undoFiler();
    if (!filer)
        return nullptr;
    // The replay checks the class address and then the identifier, so the head has to go out in
    // this order and before the payload.
    filer->wrAddress(OdDbDatabase::desc());
    filer->wrInt16(id);
    return filer;
}

// The identifier is not checked here. One that KindOf does not know would be written all the same,
// but the replay would stop at it.
bool ApplicationUndoRecord::WriteVariable(OdDbDatabase* database, OdInt16 id, const CHmResBufVariant& oldValue)
{
    OdDbDwgFiler* filer = Begin(database, id);
    if (!filer)
        return false;
    oldValue.Write(filer);
    return true;
}

// Opens the record and leaves the payload to the overload that takes a filer, so the field order
// is laid down in one place.
bool ApplicationUndoRecord::WriteCommandMarker(OdDbDatabase* database, const CHmCommandUndoMarker& marker)
{
    OdDbDwgFiler* filer = Begin(database, kCommandMarkerId);
    if (!filer)
        return false;
    WriteCommandMarker(filer, marker);
    return true;
}

bool ApplicationUndoRecord::WriteRefEditState(OdDbDatabase* database, const CHmRefEditUndoState& state)
{
    OdDbDwgFiler* filer = Begin(database, kRefEditStateId);
    if (!filer)
        return false;
    WriteRefEditState(filer, state);
    return true;
}

bool ApplicationUndoRecord::WriteRefEditWorkingSet(OdDbDatabase* database, const CHmRefEditUndoWorkingSet& set)
{
    OdDbDwgFiler* filer = Begin(database, kRefEditWorkingSetId);
    if (!filer)
        return false;
    WriteRefEditWorkingSet(filer, set);
    return true;
}

// The payload is a single vector, written directly here and read back by
// ReadRefEditBaseTranslation.
bool ApplicationUndoRecord::WriteRefEditBaseTranslation(OdDbDatabase* database, const OdGeVector3d& translation)
{
    OdDbDwgFiler* filer = Begin(database, kRefEditBaseTranslationId);
    if (!filer)
        return false;
    filer->wrVector3d(translation);
    return true;
}

void ApplicationUndoRecord::WriteCommandMarker(OdDbDwgFiler* filer, const CHmCommandUndoMarker& marker)
{
    filer->wrString(marker.name);
    filer->wrBool(marker.undo);
}

// ReadRefEditState relies on this order. The two flags are both plain bools, so swapping them on
// one side would go unnoticed and turn an edit's end into its start.
void ApplicationUndoRecord::WriteRefEditState(OdDbDwgFiler* filer, const CHmRefEditUndoState& state)
{
    filer->wrBool(state.first);
    filer->wrBool(state.stacksStay);
    filer->wrString(state.name);
    WriteIds(filer, state.ids);
}

void ApplicationUndoRecord::WriteRefEditWorkingSet(OdDbDwgFiler* filer, const CHmRefEditUndoWorkingSet& set)
{
    filer->wrBool(set.remove);
    WriteIds(filer, set.ids);
}

// The count goes first because nothing marks the end of the list: three ids give 3 and then the
// ids, an empty array gives just 0.
void ApplicationUndoRecord::WriteIds(OdDbDwgFiler* filer, const OdDbObjectIdArray& ids)
{
    filer->wrInt32(OdInt32(ids.size()));
    for (unsigned i = 0; i < ids.size(); ++i)
        filer->wrHardPointerId(ids[i]);
}

// ---- reading ----

CHmCommandUndoMarker ApplicationUndoRecord::ReadCommandMarker(OdDbDwgFiler* filer)
{
    CHmCommandUndoMarker marker;
    marker.name = filer->rdString();
    marker.undo = filer->rdBool();
    return marker;
}

CHmRefEditUndoState ApplicationUndoRecord::ReadRefEditState(OdDbDwgFiler* filer)
{
    CHmRefEditUndoState state;
    state.first = filer->rdBool();
    state.stacksStay = filer->rdBool();
    state.name = filer->rdString();
    state.ids = ReadIds(filer);
    return state;
}

CHmRefEditUndoWorkingSet ApplicationUndoRecord::ReadRefEditWorkingSet(OdDbDwgFiler* filer)
{
    CHmRefEditUndoWorkingSet set;
    set.remove = filer->rdBool();
    set.ids = ReadIds(filer);
    return set;
}

OdGeVector3d ApplicationUndoRecord::ReadRefEditBaseTranslation(OdDbDwgFiler* filer)
{
    return filer->rdVector3d();
}

// The variant starts as a dummy 16-bit zero that Read replaces with the stored type and value.
// When Read fails, none is returned so that the zero is not taken for an old value.
std::optional<CHmResBufVariant> ApplicationUndoRecord::ReadVariable(OdDbDwgFiler* filer)
{
    CHmResBufVariant value(OdInt16(0));
    if (!value.Read(filer))
        return std::nullopt;
    return value;
}

OdDbObjectIdArray ApplicationUndoRecord::ReadIds(OdDbDwgFiler* filer)
{
    const OdInt32 count = filer->rdInt32();
    // A negative count is damage; the filer's end stops a count too large.
    if (count < 0)
        throw OdError(eInvalidInput);
    OdDbObjectIdArray ids;
    for (OdInt32 i = 0; i < count; ++i)
        ids.append(filer->rdSoftPointerId());
    return ids;
}

ApplicationUndoRecord::Record ApplicationUndoRecord::Read(OdDbDwgFiler* filer, bool& readable)
{
    const OdInt16 id = filer->rdInt16();
    return ReadPayload(filer, id, readable);
}

// Precondition: the filer stands right behind the identifier. Only the member of the record that
// matches its kind is filled and the others keep their defaults, so callers must look at the kind
// first. Filer errors are not turned into an unreadable result; they leave as exceptions.
ApplicationUndoRecord::Record ApplicationUndoRecord::ReadPayload(OdDbDwgFiler* filer, OdInt16 id, bool& readable)
{
    Record record;
    record.id = id;
    record.kind = KindOf(record.id);
    readable = true;
    switch (record.kind) {
    case Kind::Unknown:
        // Nothing tells how long its payload is: read none of it.
        readable = false;
        break;
    case Kind::CommandMarker:
        record.marker = ReadCommandMarker(filer);
        break;
    case Kind::RefEditState:
        record.state = ReadRefEditState(filer);
        break;
    case Kind::RefEditWorkingSet:
        record.workingSet = ReadRefEditWorkingSet(filer);
        break;
    case Kind::RefEditBaseTranslation:
        record.translation = ReadRefEditBaseTranslation(filer);
        break;
    case Kind::DrawingVariable:
    case Kind::AppVariable:
    case Kind::ShadowVariable:
    case Kind::IgnoredShadow:
    case Kind::HeaderVariable:
        // Read even when the value is not put back, so that the filer ends up
        // after the record whatever becomes of it.
        record.value = ReadVariable(filer);
        // A value that could not be read leaves the filer at an unknown place, so the caller must
        // not look for another record behind it.
        readable = record.value.has_value();
        break;
    }
    return record;
}

// ---- values ----

CHmSysVarValue HmSysVarValueOf(const CHmResBufVariant& variant, HmSysVarType type)
{
    // There is no default case, so a value outside the listed types drops out of the switch and
    // reaches the throw below.
    switch (type) {
    case HmSysVarType::Bool:
        return variant.GetBool();
    case HmSysVarType::Int8:
        // The cast fixes the result as an OdInt8 before it is wrapped in the returned value.
        return OdInt8(variant.GetInt8());
    case HmSysVarType::Int16:
        return variant.GetInt16();
    case HmSysVarType::Int32:
        return variant.GetInt32();
    case HmSysVarType::UInt32:
        return variant.GetUInt32();
    case HmSysVarType::Double:
        return variant.GetDouble();
    case HmSysVarType::String:
        return variant.GetString();
    case HmSysVarType::Point2d:
        return variant.GetPoint2d();
    case HmSysVarType::LineWeight:
        return static_cast<OdDb::LineWeight>(variant);
    case HmSysVarType::ProxyImage:
        return static_cast<OdDb::ProxyImage>(variant);
    case HmSysVarType::Point3d:
        return variant.GetPoint3d();
    case HmSysVarType::Vector3d:
        return variant.GetVector3d();
    case HmSysVarType::ObjectId:
        return variant.GetObjectId();
    case HmSysVarType::Date:
        return variant.GetDate();
    case HmSysVarType::CodePage:
        return variant.GetCodePage();
    }
    throw OdError(eInvalidResBuf);
}

// The overload decides the stored type, so it has to match what HeaderValueType gives for the
// identifier: dates go with the four time variables, such as kTDUCREATEId.
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdDbDate& oldValue)
{
    return ApplicationUndoRecord::WriteVariable(database, id, CHmResBufVariant(oldValue));
}

bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, OdCodePageId oldValue)
{
    return ApplicationUndoRecord::WriteVariable(database, id, CHmResBufVariant(oldValue));
}

// Goes with kPSTYLEMODEId, the one header identifier listed as Bool.
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, bool oldValue)
{
    return ApplicationUndoRecord::WriteVariable(database, id, CHmResBufVariant(oldValue));
}

bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdGePoint3d& oldValue)
{
    return ApplicationUndoRecord::WriteVariable(database, id, CHmResBufVariant(oldValue));
}

// For the axis directions, such as kPUCSXDIRId; the origins go through the point overload.
bool WriteHeaderVarUndoRecord(OdDbDatabase* database, OdInt16 id, const OdGeVector3d& oldValue)
{
    return ApplicationUndoRecord::WriteVariable(database, id, CHmResBufVariant(oldValue));
}
