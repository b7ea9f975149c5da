/*
 * Turns DXF-coded lists into drawing objects, one list per call, and remembers open sequences
 * between calls. Make classifies the list, ends an insert sequence that the list does not
 * continue, and lets Dispatch act on what is open: a polyline first, then an insert, then a block.
 * Lists that must wait are copied and owned here until their sequence ends or Abandon frees them.
 * Objects are built outside the drawing by Build or BuildComplex and appended afterwards, mostly
 * through AppendOrUndo, with the undo record started between the two steps.
 */
#include "api/CZEBEntityMaker.h"

#include "api/CZEBWrapper.h"
#include "api/ZebEntities.h"
#include "api/ZebLists.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDb3dPolyline.h"
#include "drawing/OdDbAttribute.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMInsertBlock.h"
#include "drawing/OdDbPolyFaceMesh.h"
#include "drawing/OdDbPolygonMesh.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdError.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"

namespace {

constexpr int kErrnoMakerBadList = 33;
constexpr int kErrnoRecordExists = 77;

// The 16-bit value of the first record of that code after the type, 0 when there is none.
int FlagsOf(const zeb_resbufW* list, int code)
{
    const zeb_resbufW* rb = list ? ZebEntities::Find(list->rbnext, code) : nullptr;
    return rb ? rb->resval.rint : 0;
}

// The flags are tested from the most specific bit down, and a list with none of the three bits is
// a 2D polyline. Flags 17, for example, have bit 16 set and give a polygon mesh.
OdRxClass* PolylineClass(int flags)
{
    if (flags & 64)
        return OdDbPolyFaceMesh::desc();
    if (flags & 16)
        return OdDbPolygonMesh::desc();
    if (flags & 8)
        return OdDb3dPolyline::desc();
    return OdDb2dPolyline::desc();
}

// The test for both bits has to come first: 192 (128 + 64) is a vertex of a face mesh, while 128
// alone is a face record and 64 alone a polygon mesh vertex. Tested singly first, a face mesh
// vertex would be taken for one of the others.
OdRxClass* VertexClass(int flags)
{
    if ((flags & 128) && (flags & 64))
        return OdDbPolyFaceMeshVertex::desc();
    if (flags & 128)
        return OdDbFaceRecord::desc();
    if (flags & 64)
        return OdDbPolygonMeshVertex::desc();
    if (flags & 32)
        return OdDb3dPolylineVertex::desc();
    return OdDb2dVertex::desc();
}

// Only the low four bits choose the class; higher bits are ignored, so 162 (128 + 32 + 2) is a
// two-line angular dimension. Values 7 to 15 give null, which Build turns into an error.
OdRxClass* DimensionClass(int flags)
{
    switch (flags & 0x0F) {
    case 0: return OdDbRotatedDimension::desc();
    case 1: return OdDbAlignedDimension::desc();
    case 2: return OdDb2LineAngularDimension::desc();
    case 3: return OdDbDiametricDimension::desc();
    case 4: return OdDbRadialDimension::desc();
    case 5: return OdDb3PointAngularDimension::desc();
    case 6: return OdDbOrdinateDimension::desc();
    default: return nullptr;
    }
}

// One count above 1 is enough for the multiple insert. An absent count is treated as single, so a
// list with neither group gives a plain block reference.
OdRxClass* InsertClass(const zeb_resbufW* list)
{
    const zeb_resbufW* columns = list ? ZebEntities::Find(list->rbnext, 70) : nullptr;
    const zeb_resbufW* rows = list ? ZebEntities::Find(list->rbnext, 71) : nullptr;
    const bool multiple = (columns && columns->resval.rint > 1) || (rows && rows->resval.rint > 1);
    return multiple ? OdDbMInsertBlock::desc() : OdDbBlockReference::desc();
}

// A new object of the class filled from the list, in no database yet: a
// list that does not suit it fails here, before the drawing is touched.
int Build(CZEBWrapper& wrapper, OdRxClass* type, const zeb_resbufW* list, OdDbObjectPtr& object)
{
    // Class lookups signal an unknown type or subtype with null, and callers pass that on
    // unchecked because it ends here.
    if (!type)
        return ZEB_RTERROR;
    object = OdDbObject::cast(type->create().get());
    if (object.isNull())
        return ZEB_RTERROR;
    // Defaults go in before the list, so that the values the list gives replace them and the rest
    // keep a usable setting.
    if (OdDbEntity* entity = OdDbEntity::cast(object.get()).get())
        entity->setDatabaseDefaults(wrapper.GetDatabase());
    const int result = ZebEntities::ApplyList(wrapper, object.get(), list, false);
    // A half-filled object is dropped at once, so a caller sees either a complete object or null.
    if (result != ZEB_RTNORM)
        object = OdDbObjectPtr();
    return result;
}

// A complex entity built with its parts (vertices or attributes), all
// filled from their lists before any reaches the drawing.
struct Complex
{
    // The head is the polyline, block reference or single object; parts stay in the order their
    // lists came and are appended in that order. For an object without parts the vector is empty.
    OdDbObjectPtr head;
    std::vector<OdDbObjectPtr> parts;
};

// AppendPart uses the result of its casts without testing it, so BuildComplex runs this check on
// each part while the drawing is still untouched. The two functions must cover the same pairs of
// head and part: a new kind added to one needs the other as well.
bool PartFits(const OdDbObject* head, const OdDbObject* part)
{
    if (!OdDb2dPolyline::cast(head).isNull())
        return !OdDb2dVertex::cast(part).isNull();
    if (!OdDb3dPolyline::cast(head).isNull())
        return !OdDb3dPolylineVertex::cast(part).isNull();
    if (!OdDbPolyFaceMesh::cast(head).isNull())
        return !OdDbPolyFaceMeshVertex::cast(part).isNull() || !OdDbFaceRecord::cast(part).isNull();
    if (!OdDbPolygonMesh::cast(head).isNull())
        return !OdDbPolygonMeshVertex::cast(part).isNull();
    if (!OdDbBlockReference::cast(head).isNull())
        return !OdDbAttribute::cast(part).isNull();
    return false;
}

// Appends a part to its complex entity, which is in the drawing already.
void AppendPart(OdDbObject* head, OdDbObject* part)
{
    if (OdDb2dPolyline* p = OdDb2dPolyline::cast(head).get())
        p->appendVertex(OdDb2dVertex::cast(part).get());
    else if (OdDb3dPolyline* p3 = OdDb3dPolyline::cast(head).get())
        p3->appendVertex(OdDb3dPolylineVertex::cast(part).get());
    else if (OdDbPolyFaceMesh* face = OdDbPolyFaceMesh::cast(head).get()) {
        // A face mesh takes two kinds of part. Whatever is not a face record is appended as a
        // vertex, which PartFits has made certain of beforehand.
        if (OdSmartPtr<OdDbFaceRecord> record = OdDbFaceRecord::cast(part); !record.isNull())
            face->appendFaceRecord(record.get());
        else
            face->appendVertex(OdDbPolyFaceMeshVertex::cast(part).get());
    } else if (OdDbPolygonMesh* mesh = OdDbPolygonMesh::cast(head).get())
        mesh->appendVertex(OdDbPolygonMeshVertex::cast(part).get());
    else if (OdDbBlockReference* reference = OdDbBlockReference::cast(head).get())
        reference->appendAttribute(OdDbAttribute::cast(part).get());
}

// Builds a polyline with its vertices, or a block reference with its
// attributes; parts that do not suit the head fail the whole.
int BuildComplex(CZEBWrapper& wrapper, OdRxClass* headClass, const zeb_resbufW* list,
                 const std::vector<zeb_resbufW*>& parts, bool vertices, Complex& built)
{
    int result = Build(wrapper, headClass, list, built.head);
    // The head's result is tested at the top of the loop, so a head that failed builds no parts,
    // and the first bad part stops the rest. After a failure the callers discard all of built,
    // including the null object pushed for that part.
    for (const zeb_resbufW* part : parts) {
        if (result != ZEB_RTNORM)
            break;
        OdDbObjectPtr object;
        result = Build(wrapper, vertices ? VertexClass(FlagsOf(part, 70)) : OdDbAttribute::desc(), part, object);
        if (result == ZEB_RTNORM && !PartFits(built.head.get(), object.get()))
            result = ZEB_RTERROR;
        built.parts.push_back(object);
    }
    return result;
}

// Puts an object built by Build into a block record (entities) or the
// drawing (other objects). Undone by erasing what was appended.
OdDbObjectId Append(OdDbDatabase* db, const OdDbObjectId& recordId, const Complex& built)
{
    // Objects that are no entities have no place in a block record; they go to the database itself
    // and recordId is ignored.
    OdDbEntity* entity = OdDbEntity::cast(built.head.get()).get();
    if (!entity)
        return db->addOdDbObject(built.head.get());
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(recordId.openObject(OdDb::kForWrite).get());
    if (record.isNull())
        throw OdError(eInvalidOwnerObject);
    // The head goes in first because AppendPart expects it to be in the drawing already.
    const OdDbObjectId id = record->appendOdDbEntity(entity);
    for (const OdDbObjectPtr& part : built.parts)
        AppendPart(built.head.get(), part.get());
    return id;
}

// Appends, erasing whatever was appended when the drawing refuses part of it.
int AppendOrUndo(CZEBWrapper& wrapper, const OdDbObjectId& recordId, const Complex& built, OdDbObjectId& made)
{
    OdDbDatabase* db = wrapper.GetDatabase();
    try {
        made = Append(db, recordId, built);
        ZebEntities::KeepLayerRecord(db, built.head.get());
        for (const OdDbObjectPtr& part : built.parts)
            ZebEntities::KeepLayerRecord(db, part.get());
        return ZEB_RTNORM;
    } catch (const OdError&) {
        // A head without an id was never appended, as when the block record could not be opened,
        // and there is nothing to erase.
        if (!built.head->objectId().isNull())
            built.head->erase(true);
        made = OdDbObjectId();
        return ZEB_RTERROR;
    }
}

// The type must be in capitals already, as KindOf leaves it. A null id means the name is no table,
// and KindOf relies on that to tell records from ordinary objects. BLOCK is absent because block
// definitions are built as a sequence, not as a single record.
OdDbObjectId TableOf(OdDbDatabase* db, const QString& type)
{
    static const std::pair<const char*, OdDbObjectId (OdDbDatabase::*)() const> kTables[] = {
        {"LAYER", &OdDbDatabase::getLayerTableId},
        {"LTYPE", &OdDbDatabase::getLinetypeTableId},     {"STYLE", &OdDbDatabase::getTextStyleTableId},
        {"DIMSTYLE", &OdDbDatabase::getDimStyleTableId},  {"UCS", &OdDbDatabase::getUCSTableId},
        {"VIEW", &OdDbDatabase::getViewTableId},          {"VPORT", &OdDbDatabase::getViewportTableId},
        {"APPID", &OdDbDatabase::getRegAppTableId},
    };
    for (const auto& table : kTables)
        if (type == QLatin1String(table.first))
            return (db->*table.second)();
    return OdDbObjectId();
}

// Clearing after the release keeps the pointers from being freed a second time when Abandon or
// CloseInsert runs again on the same vector.
void FreeLists(std::vector<zeb_resbufW*>& lists)
{
    for (zeb_resbufW* list : lists)
        ZebLists::RelRbW(list);
    lists.clear();
}

} // namespace

CZEBEntityMaker::CZEBEntityMaker(CZEBWrapper& wrapper) : m_wrapper(wrapper) {}

CZEBEntityMaker::~CZEBEntityMaker()
{
    // A sequence still open at the end is dropped, since its copied lists belong to this object.
    Abandon();
}

// Stores a copy, because the list belongs to the caller and the sequence outlives the call. If the
// copy fails, the vector stays as it was.
bool CZEBEntityMaker::Keep(std::vector<zeb_resbufW*>& lists, const zeb_resbufW* list)
{
    zeb_resbufW* copy = nullptr;
    if (ZebLists::CopyListW(list, &copy) != ZEB_RTNORM)
        return false;
    lists.push_back(copy);
    return true;
}

// Resetting the item closes it and clears its pointers, so freeing it twice does no harm to lists
// already released. Items copy their pointers without copying the lists: after an item is handed
// to another holder, the source must be reset and not freed.
void CZEBEntityMaker::Free(Item& item)
{
    ZebLists::RelRbW(item.list);
    FreeLists(item.parts);
    item = Item();
}

// Drops what is pending in all three sequences. A block reference that BeginInsert has put into
// the drawing stays there; only the attribute lists waiting for it are lost.
void CZEBEntityMaker::Abandon()
{
    Free(m_polyline);
    Free(m_deferredInsert);
    m_insertId = OdDbObjectId();
    FreeLists(m_attributes);
    for (Item& item : m_block.items)
        Free(item);
    ZebLists::RelRbW(m_block.header);
    m_block = Block();
}

// Results are kept by type name, a null for an unknown name included, so each name is looked up
// once in the life of this maker. A few names are mapped by hand before the general DXF lookup is
// asked.
OdRxClass* CZEBEntityMaker::ClassFor(const QString& type)
{
    auto cached = m_classes.find(type);
    if (cached != m_classes.end())
        return cached->second;
    OdRxClass* found = nullptr;
    if (type == QLatin1String("3DLINE"))
        found = OdDbLine::desc();
    else if (type == QLatin1String("ATTBLOCKREF") || type == QLatin1String("BLOCKREF"))
        found = OdDbBlockReference::desc();
    else
        found = OdDbClasses::classForDxfName(type);
    m_classes[type] = found;
    return found;
}

int CZEBEntityMaker::KindOf(const zeb_resbufW* list, QString& type)
{
    if (!list || !ZebEntities::TextOf(list, 0, type) || type.isEmpty())
        return 0;
    type = type.toUpper();
    static const std::pair<const char*, int> kKinds[] = {
        {"DIMENSION", kDimension}, {"VERTEX", kVertex},     {"ATTRIB", kAttribute}, {"SEQEND", kSequenceEnd},
        {"ENDBLK", kBlockEnd},     {"POLYLINE", kPolyline}, {"INSERT", kInsert},    {"BLOCK", kBlock},
    };
    for (const auto& kind : kKinds)
        if (type == QLatin1String(kind.first))
            return kind.second;
    // Sequence keywords were matched before this, so table names are compared only with what
    // remains. Everything else counts as ordinary, even a name no class answers to; that shows
    // only when the class is looked up.
    if (!TableOf(m_wrapper.GetDatabase(), type).isNull())
        return kTableRecord;
    return kOrdinary;
}

// Every list enters here, and a failure of any kind leaves no sequence open. Exceptions of the
// drawing are turned into an error result so that the clean-up below still runs.
int CZEBEntityMaker::Make(const zeb_resbufW* list, OdDbObjectId& made)
{
    made = OdDbObjectId();
    QString type;
    const int kind = KindOf(list, type);
    // A drawing keeps no coordinate or size that is not a finite real.
    if (kind == 0 || !ZebLists::HasOnlyFiniteReals(list)) {
        if (kind != 0)
            m_wrapper.SetErrno(kErrnoMakerBadList);
        Abandon();
        return ZEB_RTERROR;
    }
    // Only an attribute or a sequence end can continue an insert. Because other kinds close it
    // here, Dispatch never meets an open insert with any other list, and a polyline and an insert
    // are never open together.
    if (kind != kAttribute && kind != kSequenceEnd)
        CloseInsert();
    int result = ZEB_RTERROR;
    try {
        result = Dispatch(kind, type, list, made);
    } catch (const OdError&) {
        result = ZEB_RTERROR;
    }
    // ZEB_RTKWORD is the success code of a finished block definition; without this exception the
    // id of its record would be cleared.
    if (result != ZEB_RTNORM && result != ZEB_RTKWORD) {
        made = OdDbObjectId();
        Abandon();
    }
    return result;
}

void CZEBEntityMaker::CloseInsert()
{
    // Inside a block definition the insert moves to the block's contents with the attributes it
    // has. The block now owns those lists, so the member is reset rather than freed.
    if (m_deferredInsert.open) {
        m_deferredInsert.open = false;
        m_block.items.push_back(m_deferredInsert);
        m_deferredInsert = Item();
    }
    // Outside a block the reference is in the drawing already, so only the record of it and the
    // waiting attribute lists are cleared. EndInsert has attached them by the time it calls this.
    m_insertId = OdDbObjectId();
    FreeLists(m_attributes);
}

// The order of the tests matters: a polyline or an insert may be open inside a block, and the
// inner sequence must get the list first. The block is asked only when neither is open, and the
// switch at the end is reached only with nothing open at all.
int CZEBEntityMaker::Dispatch(int kind, const QString& type, const zeb_resbufW* list, OdDbObjectId& made)
{
    if (m_polyline.open) {
        if (kind == kVertex)
            return Keep(m_polyline.parts, list) ? ZEB_RTNORM : ZEB_RTERROR;
        if (kind != kSequenceEnd)
            return ZEB_RTERROR;
        m_polyline.open = false;
        if (m_block.open) {
            // Made with the block at ENDBLK; a polyline without vertices is dropped.
            if (!m_polyline.parts.empty())
                m_block.items.push_back(m_polyline);
            else
                Free(m_polyline);
            // Reset without freeing, as the lists now belong to the block's contents or were freed
            // just above.
            m_polyline = Item();
            return ZEB_RTNORM;
        }
        const int result = EndPolyline(m_polyline, made);
        // The copies are released whether the polyline was made or not; the drawing's object was
        // filled from them and no longer needs them.
        Free(m_polyline);
        return result;
    }
    if (m_deferredInsert.open) {
        if (kind == kAttribute)
            return Keep(m_deferredInsert.parts, list) ? ZEB_RTNORM : ZEB_RTERROR;
        // Make has closed the insert for other kinds, so this is the SEQEND.
        CloseInsert();
        return ZEB_RTNORM;
    }
    if (!m_insertId.isNull()) {
        if (kind == kAttribute)
            return Keep(m_attributes, list) ? ZEB_RTNORM : ZEB_RTERROR;
        return EndInsert(made);
    }
    // Within a block nothing is made yet: the list is copied and waits for ENDBLK. A polyline
    // waits outside a block too, since its class and vertices are checked together at SEQEND. An
    // insert outside a block is not caught here and goes to BeginInsert.
    if (kind == kPolyline || (m_block.open && (kind == kOrdinary || kind == kDimension || kind == kInsert))) {
        Item item;
        item.kind = kind;
        item.open = kind == kPolyline || kind == kInsert;
        zeb_resbufW* copy = nullptr;
        if (ZebLists::CopyListW(list, &copy) != ZEB_RTNORM)
            return ZEB_RTERROR;
        item.list = copy;
        if (kind == kPolyline)
            m_polyline = item;
        else if (kind == kInsert)
            m_deferredInsert = item;
        else
            m_block.items.push_back(item);
        return ZEB_RTNORM;
    }
    if (m_block.open) {
        if (kind == kBlockEnd)
            return EndBlock(made);
        // A nested block, a record or a part with nothing open.
        return ZEB_RTERROR;
    }
    switch (kind) {
    case kOrdinary:
    case kDimension: return MakeInCurrentSpace(list, type, made);
    case kInsert: return BeginInsert(list, made);
    case kTableRecord: return MakeTableRecord(list, type, made);
    case kBlock: {
        QString name;
        if (!ZebEntities::TextOf(list, 2, name) || !ZebEntities::IsValidRecordName(name))
            return ZEB_RTERROR;
        zeb_resbufW* header = nullptr;
        if (ZebLists::CopyListW(list, &header) != ZEB_RTNORM)
            return ZEB_RTERROR;
        // The block is opened only after the name and the copy have succeeded, so a failed BLOCK
        // list leaves nothing half open.
        m_block.open = true;
        m_block.name = name;
        m_block.header = header;
        return ZEB_RTNORM;
    }
    default: return ZEB_RTERROR;
    }
}

int CZEBEntityMaker::MakeInCurrentSpace(const zeb_resbufW* list, const QString& type, OdDbObjectId& made)
{
    OdDbDatabase* db = m_wrapper.GetDatabase();
    OdRxClass* objectClass = type == QLatin1String("DIMENSION") ? DimensionClass(FlagsOf(list, 70)) : ClassFor(type);
    Complex built;
    const int result = Build(m_wrapper, objectClass, list, built.head);
    if (result != ZEB_RTNORM)
        return result;
    // The undo record starts only after the object is built, so a list that fails adds no empty
    // record.
    m_wrapper.StartUndoRecord();
    return AppendOrUndo(m_wrapper, db->getActiveLayoutBTRId(), built, made);
}

int CZEBEntityMaker::EndPolyline(Item& item, OdDbObjectId& made)
{
    // A polyline needs a vertex: one without never reaches the drawing.
    if (item.parts.empty())
        return ZEB_RTERROR;
    Complex built;
    // Head and vertices must agree in their flags: with 8 on the POLYLINE each VERTEX needs 32
    // without 64 or 128, or PartFits fails the whole polyline.
    const int result = BuildComplex(m_wrapper, PolylineClass(FlagsOf(item.list, 70)), item.list, item.parts, true, built);
    if (result != ZEB_RTNORM)
        return result;
    m_wrapper.StartUndoRecord();
    return AppendOrUndo(m_wrapper, m_wrapper.GetDatabase()->getActiveLayoutBTRId(), built, made);
}

int CZEBEntityMaker::BeginInsert(const zeb_resbufW* list, OdDbObjectId& made)
{
    QString block;
    OdDbDatabase* db = m_wrapper.GetDatabase();
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject().get());
    // A reference to a block the drawing does not have would be a broken drawing.
    if (!ZebEntities::TextOf(list, 2, block) || blocks.isNull() || !blocks->has(OdString(block)))
        return ZEB_RTERROR;
    Complex built;
    const int result = Build(m_wrapper, InsertClass(list), list, built.head);
    if (result != ZEB_RTNORM)
        return result;
    m_wrapper.StartUndoRecord();
    if (AppendOrUndo(m_wrapper, db->getActiveLayoutBTRId(), built, made) != ZEB_RTNORM)
        return ZEB_RTERROR;
    // The reference is in the drawing from here on and made already names it, so an INSERT without
    // attributes is complete without a SEQEND. The id stays only to let ATTRIB lists follow.
    m_insertId = made;
    return ZEB_RTNORM;
}

int CZEBEntityMaker::EndInsert(OdDbObjectId& made)
{
    // Taken as a copy because CloseInsert clears m_insertId before made is set.
    const OdDbObjectId insert = m_insertId;
    std::vector<OdDbObjectPtr> attributes;
    // All attributes are built before the reference is opened, so one bad list adds none of them.
    // With no attributes waiting the loop does nothing and the same reference is returned.
    for (const zeb_resbufW* list : m_attributes) {
        OdDbObjectPtr attribute;
        if (Build(m_wrapper, OdDbAttribute::desc(), list, attribute) != ZEB_RTNORM)
            return ZEB_RTERROR;
        attributes.push_back(attribute);
    }
    m_wrapper.StartUndoRecord();
    OdDbObjectPtr reference = insert.openObject(OdDb::kForWrite);
    if (reference.isNull())
        return ZEB_RTERROR;
    for (const OdDbObjectPtr& attribute : attributes)
        AppendPart(reference.get(), attribute.get());
    CloseInsert();
    made = insert;
    return ZEB_RTNORM;
}

// Carries out the whole definition at ENDBLK: builds the contents, finds or creates the record,
// appends the new entities, then erases the former ones. Returns ZEB_RTKWORD with the record's id.
int CZEBEntityMaker::EndBlock(OdDbObjectId& made)
{
    // Everything is built first: a content list that fails leaves the drawing as it was.
    std::vector<Complex> contents;
    for (const Item& item : m_block.items) {
        Complex built;
        int result = ZEB_RTERROR;
        if (item.kind == kPolyline)
            result = BuildComplex(m_wrapper, PolylineClass(FlagsOf(item.list, 70)), item.list, item.parts, true, built);
        else if (item.kind == kInsert) {
            QString block;
            OdDbSymbolTablePtr blocks =
                OdDbSymbolTable::cast(m_wrapper.GetDatabase()->getBlockTableId().openObject().get());
            // A block holds references to other blocks only, never to itself.
            if (ZebEntities::TextOf(item.list, 2, block) && !blocks.isNull() && blocks->has(OdString(block))
                && block.compare(m_block.name, Qt::CaseInsensitive) != 0)
                result = BuildComplex(m_wrapper, InsertClass(item.list), item.list, item.parts, false, built);
        } else {
            QString type;
            ZebEntities::TextOf(item.list, 0, type);
            type = type.toUpper();
            OdRxClass* objectClass =
                type == QLatin1String("DIMENSION") ? DimensionClass(FlagsOf(item.list, 70)) : ClassFor(type);
            result = Build(m_wrapper, objectClass, item.list, built.head);
            // Append would put a non-entity into the database instead of the block, so such a list
            // is refused here.
            if (result == ZEB_RTNORM && !OdDbEntity::cast(built.head.get()))
                result = ZEB_RTERROR;
        }
        if (result != ZEB_RTNORM)
            return ZEB_RTERROR;
        contents.push_back(built);
    }
    OdDbDatabase* db = m_wrapper.GetDatabase();
    m_wrapper.StartUndoRecord();
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    if (blocks.isNull())
        return ZEB_RTERROR;
    const OdString name(m_block.name);
    OdDbObjectId recordId = blocks->getAt(name);
    std::vector<OdDbObjectId> old;
    if (recordId.isNull()) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
        record->setName(name);
        recordId = blocks->add(record.get());
    } else {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(recordId.openObject().get());
        // A block that exists is redefined in its own record, so its id stays the same. Its live
        // entities are noted before the new ones go in; otherwise the erasing loop below would
        // remove the new contents too.
        for (OdDbStub* stub : record->entityStubs())
            if (!OdDbObjectId(stub).isErased())
                old.push_back(OdDbObjectId(stub));
    }
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(recordId.openObject(OdDb::kForWrite).get());
    // Without a group 10 the origin is left alone: a redefined block keeps the one it had.
    if (const zeb_resbufW* origin = ZebEntities::Find(m_block.header, 10))
        record->setOrigin(OdGePoint3d(origin->resval.rpoint[0], origin->resval.rpoint[1], origin->resval.rpoint[2]));
    // Lets go of the record before the loop, where Append opens the same record for writing
    // itself.
    record = OdDbBlockTableRecordPtr();
    for (const Complex& built : contents) {
        OdDbObjectId id;
        if (AppendOrUndo(m_wrapper, recordId, built, id) != ZEB_RTNORM)
            return ZEB_RTERROR;
    }
    // The old entities go last, after all the new ones have been appended.
    for (const OdDbObjectId& id : old)
        if (OdDbObjectPtr entity = id.openObject(OdDb::kForWrite); !entity.isNull())
            entity->erase(true);
    // The module reads the block's name as the last input (GetInputW).
    if (CHmDocument* document = m_wrapper.GetDocument())
        if (auto* io = dynamic_cast<CHmUserIOImpl*>(document->GetHmUserIO()))
            io->SetLastInputText(m_block.name);
    for (Item& item : m_block.items)
        Free(item);
    ZebLists::RelRbW(m_block.header);
    // The contents and the header were released above; resetting the block closes the definition,
    // so the next list is judged as if nothing were open.
    m_block = Block();
    made = recordId;
    return ZEB_RTKWORD;
}

int CZEBEntityMaker::MakeTableRecord(const zeb_resbufW* list, const QString& type, OdDbObjectId& made)
{
    OdDbDatabase* db = m_wrapper.GetDatabase();
    QString name;
    if (!ZebEntities::TextOf(list, 2, name))
        return ZEB_RTERROR;
    // An invalid name has its own result code, which Make passes on unchanged after abandoning the
    // open sequences.
    if (!ZebEntities::IsValidRecordName(name))
        return ZEB_RTNIL;
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(TableOf(db, type).openObject(OdDb::kForWrite).get());
    if (table.isNull())
        return ZEB_RTERROR;
    // An existing record is never changed or replaced. The test comes before Build, so a taken
    // name is reported as such even if the rest of the list is bad.
    if (table->has(OdString(name))) {
        m_wrapper.SetErrno(kErrnoRecordExists);
        return ZEB_RTERROR;
    }
    OdDbObjectPtr object;
    // The table itself says which class its records have, so ClassFor is not needed here.
    if (Build(m_wrapper, table->recordClass(), list, object) != ZEB_RTNORM)
        return ZEB_RTERROR;
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object.get());
    if (record.isNull())
        return ZEB_RTERROR;
    record->setName(OdString(name));
    m_wrapper.StartUndoRecord();
    made = table->add(record.get());
    return ZEB_RTNORM;
}

// The maker is created at the first request and then kept, since a sequence such as POLYLINE,
// VERTEX, SEQEND spans several calls that must reach the same object.
CZEBEntityMaker& CZEBWrapper::EntityMaker()
{
    if (!m_maker)
        m_maker = std::make_unique<CZEBEntityMaker>(*this);
    return *m_maker;
}
