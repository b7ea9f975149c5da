/*
 * Holds the common properties of entities, and the geometry of a line, as DXF groups, with an
 * absent group standing for the default value. Many property setters follow one path: check the
 * argument, then offer a put step to the packed groups of an entity read from a file, and run it
 * on the entity's own list if that is declined. New common groups are inserted at a fixed rank in
 * their section. Layers, linetypes and plot styles are resolved through the tables and dictionary
 * of the owning database. Proxies carry a DXF class name, whose class record can be copied between
 * databases.
 */
#include "drawing/OdDbEntity.h"

#include <iterator>
#include "drawing/CHmHookInterfaces.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbBorrowedGroups.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfGroupInsert.h"
#include "drawing/OdError.h"

ODDB_DEFINE_MEMBERS(OdDbEntity)
ODDB_DEFINE_MEMBERS(OdDbCurve)
ODDB_DEFINE_MEMBERS(OdDbSequenceEnd)
ODDB_DEFINE_MEMBERS(OdDbLine)
ODDB_DEFINE_MEMBERS(OdDbProxyObject)
ODDB_DEFINE_MEMBERS(OdDbProxyEntity)

namespace {

// The usual order of the AcDbEntity section; new groups go to their place.
const int kEntityOrder[] = {67, 410, 8, 6, 347, 348, 62, 370, 48, 60, 92, 310, 420, 430, 440, 390, 284};

// Rank of a code in kEntityOrder: 8 gives 2 and 62 gives 6. A code that is not listed gets the
// array's length, 17, and so ranks after the listed ones.
int orderOf(int code)
{
    int i = 0;
    for (int c : kEntityOrder) {
        if (c == code)
            return i;
        ++i;
    }
    return i;
}

// Gives a null id both when the table cannot be opened as a symbol table and when it has no such
// name, so callers need a single isNull test.
OdDbObjectId recordNamed(OdDbObjectId tableId, const OdString& name)
{
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject());
    return table.isNull() ? OdDbObjectId() : table->getAt(name);
}

// Sets a property on the entity's packed groups, as a transform changes
// them, when it is read from a file and has no list of its own: false, and
// put not run, otherwise.
template <class Put>
bool onPackedGroups(OdDbEntity* entity, Put&& put)
{
    // A named local rather than a temporary, so that it stays alive for the whole
    // changePackedGroups call.
    const OdDbAnyPackedChange anyChange;
    // The callback always reports eOk, so this result carries no news. Only the returned bool
    // matters: it tells the caller whether put still has to be run.
    OdResult unused = eOk;
    return entity->changePackedGroups(
        [&] {
            put();
            return eOk;
        },
        unused);
}

// An id that does not open as a table record gives an empty name. The setters that take an id
// treat that as an error, while setDatabaseDefaults falls back to a default.
OdString recordName(const OdDbObjectId& id)
{
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject());
    return record.isNull() ? OdString() : record->getName();
}

} // namespace

// ---- OdDbEntity ----

void OdDbEntity::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")));
    groups.push_back(OdDxfGroup::fromString(8, QStringLiteral("0")));
}

OdDbObject::GroupOrder OdDbEntity::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kMarker))
        return {kEntityOrder, std::size(kEntityOrder)};
    return OdDbObject::groupOrder(marker);
}

// Replacing a group, or writing one when the section does not exist yet, is left to putGroup. Only
// a new code in an existing section is placed here by rank.
void OdDbEntity::putEntityGroup(OdDxfGroup group)
{
    size_t begin = 0;
    size_t end = 0;
    if (findGroup(group.code(), kMarker) || !sectionRange(kMarker, begin, end)) {
        putGroup(kMarker, std::move(group));
        return;
    }
    OdDxfGroupList& list = groupsForWrite();
    const int order = orderOf(group.code());
    // If no group ranks higher, the new one goes to the end of the section. Otherwise it goes
    // before the first that does: adding 6 (rank 3) to a section with 8, 62 and 370 puts it before
    // 62 (rank 6). The strict comparison keeps groups of equal rank in order of arrival.
    size_t at = end;
    for (size_t i = begin; i < end; ++i) {
        if (orderOf(list[i].code()) > order) {
            at = i;
            break;
        }
    }
    odDxfInsertGroup(list, at, std::move(group));
}

OdDbObjectId OdDbEntity::blockId() const
{
    return ownerId();
}

OdCmColor OdDbEntity::color() const
{
    OdCmColor result;
    // A true colour in 420 wins over the index in 62, which is then not read at all. The name in
    // 430 is applied in either case.
    const OdDxfGroup* trueColor = findGroup(420, kMarker);
    if (trueColor) {
        // The value is packed as 0xRRGGBB, and each cast keeps the low byte: 0xFF8000 gives red
        // 255, green 128, blue 0.
        const OdUInt32 rgb = OdUInt32(trueColor->toInt());
        result.setRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
    } else {
        result.setColorIndex(getInt16(kMarker, 62, OdCmEntityColor::kACIbyLayer));
    }
    const OdDxfGroup* name = findGroup(430, kMarker);
    if (name)
        result.setColorName(OdString(name->toString()));
    return result;
}

OdCmEntityColor OdDbEntity::entityColor() const
{
    return color().entityColor();
}

OdInt16 OdDbEntity::colorIndex() const
{
    return color().colorIndex();
}

void OdDbEntity::setColor(const OdCmColor& color, bool)
{
    const auto put = [&] {
        assertWriteEnabled();
        // A true colour is written twice, as a looked-up index in 62 and in full in 420. color()
        // returns the full value.
        if (color.isByColor()) {
            putEntityGroup(OdDxfGroup::fromInteger(
                62, OdDxfGroup::Kind::Int16, OdCmEntityColor::lookUpACI(color.red(), color.green(), color.blue())));
            putEntityGroup(OdDxfGroup::fromInt32(
                420, OdInt32((OdUInt32(color.red()) << 16) | (OdUInt32(color.green()) << 8) | color.blue())));
        } else {
            // A leftover 420 would hide the new index, because color() looks at it first.
            removeGroup(kMarker, 420);
            // By layer is stored as the absence of 62, which color() reads back as kACIbyLayer.
            if (color.isByLayer())
                removeGroup(kMarker, 62);
            else
                putEntityGroup(OdDxfGroup::fromInteger(62, OdDxfGroup::Kind::Int16, color.colorIndex()));
        }
        if (color.colorName().isEmpty())
            removeGroup(kMarker, 430);
        else
            putEntityGroup(OdDxfGroup::fromString(430, color.colorName().qString()));
    };
    // An entity read from a file takes the property on its packed groups.
    if (!onPackedGroups(this, put))
        put();
}

void OdDbEntity::setColorIndex(OdInt16 index, bool doSubents)
{
    // Both 0 and 257 are accepted; anything outside throws before the entity is touched.
    if (index < 0 || index > 257)
        throw OdError(eBadColorIndex);
    OdCmColor color;
    color.setColorIndex(index);
    setColor(color, doSubents);
}

OdString OdDbEntity::layer() const
{
    // The default is made once: the display asks every entity.
    static const OdString kDefault("0");
    return getString(kMarker, 8, kDefault);
}

// As recordNamed, without opening the table or making the name anew: the
// display asks this for every entity.
OdDbObjectId OdDbEntity::recordNamedBy(int table, int code, const QString& defaultName) const
{
    OdDbDatabase* db = database();
    if (!db)
        return OdDbObjectId();
    const OdDbStub* tableStub = OdDbDatabaseImpl::get(db)->m_tables[table];
    // Only a table object already in memory is consulted. One that has not been loaded gives a
    // null id here, so a null result does not prove that the name is missing from the drawing.
    if (!tableStub || !tableStub->hasObject() || tableStub->isErased()
        || !tableStub->object()->isKindOf(OdDbSymbolTable::desc()))
        return OdDbObjectId();
    const OdDbSymbolTable* symbols = static_cast<const OdDbSymbolTable*>(tableStub->object());
    const OdDxfGroup* group = findGroup(code, kMarker);
    if (!group)
        return OdDbObjectId(symbols->recordStubNamed(defaultName));
    // A name can be held as a handle value, in which case the handle's text is the name: the value
    // 0x1A is looked up as "1A". nameSpelling applies the same rule.
    if (group->kind() == OdDxfGroup::Kind::Handle)
        return symbols->getAt(OdDbHandle(group->toHandle()).ascii());
    return OdDbObjectId(symbols->recordStubNamed(group->toString()));
}

OdDbObjectId OdDbEntity::layerId() const
{
    static const QString kDefault = QStringLiteral("0");
    return recordNamedBy(OdDbDatabaseImpl::kLayerTable, 8, kDefault);
}

void OdDbEntity::setLayer(const OdString& layerName, bool)
{
    // The name is checked against the layer table only when the entity belongs to a database.
    // Without one, any name is stored unchecked.
    if (OdDbDatabase* db = database()) {
        if (recordNamed(db->getLayerTableId(), layerName).isNull())
            throw OdError(eInvalidLayer);
    }
    const auto put = [&] {
        assertWriteEnabled();
        putEntityGroup(OdDxfGroup::fromString(8, layerName.qString()));
    };
    if (!onPackedGroups(this, put))
        put();
}

// Group 8 holds a name and not an id, so the id is turned into its record's name and passes
// through the same check as the overload above.
void OdDbEntity::setLayer(const OdDbObjectId& layerId, bool doSubents)
{
    const OdString name = recordName(layerId);
    if (name.isEmpty())
        throw OdError(eInvalidLayer);
    setLayer(name, doSubents);
}

OdString OdDbEntity::linetype() const
{
    static const OdString kDefault("ByLayer");
    return getString(kMarker, 6, kDefault);
}

OdDbObjectId OdDbEntity::linetypeId() const
{
    static const QString kDefault = QStringLiteral("ByLayer");
    return recordNamedBy(OdDbDatabaseImpl::kLinetypeTable, 6, kDefault);
}

// Returns the name as the entity's group spells it, without consulting any table, so it also works
// for an entity with no database or with a name that has no record.
QString OdDbEntity::nameSpelling(int code, const QString& defaultName) const
{
    const OdDxfGroup* group = findGroup(code, kMarker);
    if (!group)
        return defaultName;
    if (group->kind() == OdDxfGroup::Kind::Handle)
        return OdDbHandle(group->toHandle()).ascii().qString();
    return group->toString();
}

QString OdDbEntity::layerSpelling() const
{
    static const QString kDefault = QStringLiteral("0");
    return nameSpelling(8, kDefault);
}

QString OdDbEntity::linetypeSpelling() const
{
    static const QString kDefault = QStringLiteral("ByLayer");
    return nameSpelling(6, kDefault);
}

void OdDbEntity::setLinetype(const OdString& linetypeName, bool)
{
    // The check comes before the ByLayer case below, so in a database even "ByLayer" has to be
    // found in the linetype table.
    if (OdDbDatabase* db = database()) {
        if (recordNamed(db->getLinetypeTableId(), linetypeName).isNull())
            throw OdError(eUndefinedLineStyle);
    }
    const auto put = [&] {
        assertWriteEnabled();
        // By layer is stored as no group at all, whatever the letter case of the argument, and
        // linetype() supplies the name when 6 is absent.
        if (linetypeName.qString().compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
            removeGroup(kMarker, 6);
        else
            putEntityGroup(OdDxfGroup::fromString(6, linetypeName.qString()));
    };
    if (!onPackedGroups(this, put))
        put();
}

void OdDbEntity::setLinetype(const OdDbObjectId& linetypeId, bool doSubents)
{
    const OdString name = recordName(linetypeId);
    if (name.isEmpty())
        throw OdError(eUndefinedLineStyle);
    setLinetype(name, doSubents);
}

double OdDbEntity::linetypeScale() const
{
    return getDouble(kMarker, 48, 1.0);
}

void OdDbEntity::setLinetypeScale(double scale, bool)
{
    // Written as a negated test so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0))
        throw OdError(eBadLinetypeScale);
    const auto put = [&] {
        assertWriteEnabled();
        // A scale of 1 is what linetypeScale() returns when 48 is absent, so the group is dropped
        // instead of written.
        if (scale == 1.0)
            removeGroup(kMarker, 48);
        else
            putEntityGroup(OdDxfGroup::fromDouble(48, scale));
    };
    if (!onPackedGroups(this, put))
        put();
}

OdDb::LineWeight OdDbEntity::lineWeight() const
{
    return OdDb::LineWeight(getInt16(kMarker, 370, OdDb::kLnWtByLayer));
}

void OdDbEntity::setLineWeight(OdDb::LineWeight weight, bool)
{
    const auto put = [&] {
        assertWriteEnabled();
        // Leaves only the put step. With no 370 present the weight already reads as by layer; a
        // 370 that exists is overwritten with the by-layer value and not removed.
        if (weight == OdDb::kLnWtByLayer && !findGroup(370, kMarker))
            return;
        putEntityGroup(OdDxfGroup::fromInteger(370, OdDxfGroup::Kind::Int16, weight));
    };
    if (!onPackedGroups(this, put))
        put();
}

OdCmTransparency OdDbEntity::transparency() const
{
    const OdDxfGroup* group = findGroup(440, kMarker);
    return group ? OdCmTransparency::serializeIn(OdUInt32(group->toInt())) : OdCmTransparency();
}

void OdDbEntity::setTransparency(const OdCmTransparency& transparency, bool)
{
    if (transparency.isInvalid())
        throw OdError(eInvalidInput);
    const auto put = [&] {
        assertWriteEnabled();
        // By layer is expressed by removing 440, since transparency() returns a
        // default-constructed value when the group is absent.
        if (transparency.isByLayer())
            removeGroup(kMarker, 440);
        else
            putEntityGroup(OdDxfGroup::fromInt32(440, OdInt32(transparency.serializeOut())));
    };
    if (!onPackedGroups(this, put))
        put();
}

OdDb::PlotStyleNameType OdDbEntity::getPlotStyleNameId(OdDbObjectId& id) const
{
    // A plot style object in 390 decides the answer on its own. The type in 380 counts only
    // without one, and with neither group the style is by layer.
    id = getObjectId(kMarker, 390);
    if (!id.isNull())
        return OdDb::kPlotStyleNameById;
    const OdDxfGroup* type = findGroup(380, kMarker);
    return type ? OdDb::PlotStyleNameType(type->toInt()) : OdDb::kPlotStyleNameByLayer;
}

OdString OdDbEntity::plotStyleName() const
{
    OdDbObjectId id;
    switch (getPlotStyleNameId(id)) {
    case OdDb::kPlotStyleNameByBlock:
        return OdString("ByBlock");
    case OdDb::kPlotStyleNameById: {
        OdDbDatabase* db = database();
        OdDbDictionaryPtr names =
            db ? OdDbDictionary::cast(db->getPlotStyleNameDictionaryId().openObject()) : OdDbDictionaryPtr();
        // Empty when there is no database or no plot style dictionary to look the id up in.
        return names.isNull() ? OdString() : names->nameAt(id);
    }
    case OdDb::kPlotStyleNameIsDictDefault:
        return OdString("Normal");
    default:
        return OdString("ByLayer");
    }
}

void OdDbEntity::setPlotStyleName(const OdString& name, bool doSubents)
{
    const QString n = name.qString();
    // The two reserved words are matched first, in any letter case, and never reach the
    // dictionary. Any other name must be a key there, or the call throws and the entity stays
    // unchanged.
    if (n.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0) {
        setPlotStyleName(OdDb::kPlotStyleNameByLayer, OdDbObjectId(), doSubents);
        return;
    }
    if (n.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0) {
        setPlotStyleName(OdDb::kPlotStyleNameByBlock, OdDbObjectId(), doSubents);
        return;
    }
    OdDbDatabase* db = database();
    OdDbDictionaryPtr names =
        db ? OdDbDictionary::cast(db->getPlotStyleNameDictionaryId().openObject()) : OdDbDictionaryPtr();
    const OdDbObjectId id = names.isNull() ? OdDbObjectId() : names->getAt(name);
    if (id.isNull())
        throw OdError(eKeyNotFound, name);
    setPlotStyleName(OdDb::kPlotStyleNameById, id, doSubents);
}

void OdDbEntity::setPlotStyleName(OdDb::PlotStyleNameType type, const OdDbObjectId& id, bool)
{
    assertWriteEnabled();
    // The old reference goes first for every type. If it stayed, getPlotStyleNameId would keep
    // reporting a style by id, whatever 380 says.
    removeGroup(kMarker, 390);
    if (type == OdDb::kPlotStyleNameByLayer) {
        removeGroup(kMarker, 380);
        return;
    }
    putEntityGroup(OdDxfGroup::fromInteger(380, OdDxfGroup::Kind::Int16, type));
    if (type == OdDb::kPlotStyleNameById && !id.isNull())
        putEntityGroup(OdDxfGroup::fromHandle(390, id.getHandle().value()));
}

OdDb::Visibility OdDbEntity::visibility() const
{
    return getInt16(kMarker, 60, 0) != 0 ? OdDb::kInvisible : OdDb::kVisible;
}

void OdDbEntity::setVisibility(OdDb::Visibility visibility, bool)
{
    // Visible is stored as no group and invisible as 1; on reading, any nonzero value counts as
    // invisible.
    const auto put = [&] {
        assertWriteEnabled();
        if (visibility == OdDb::kVisible)
            removeGroup(kMarker, 60);
        else
            putEntityGroup(OdDxfGroup::fromInteger(60, OdDxfGroup::Kind::Int16, 1));
    };
    if (!onPackedGroups(this, put))
        put();
}

bool OdDbEntity::isInPaperSpace() const
{
    return getInt16(kMarker, 67, 0) != 0;
}

void OdDbEntity::setDatabaseDefaults()
{
    setDatabaseDefaults(database());
}

// Copies the database's current layer, colour, linetype, scale and lineweight into the entity, so
// a database is required, though the entity need not belong to it yet.
void OdDbEntity::setDatabaseDefaults(OdDbDatabase* db)
{
    if (!db)
        throw OdError(eNoDatabase);
    assertWriteEnabled();
    const OdString layerName = recordName(db->getCLAYER());
    // Written directly and not through setLayer, so there is no table lookup by name; the name was
    // just read from the current layer's record. An empty name falls back to layer "0".
    putEntityGroup(OdDxfGroup::fromString(8, layerName.isEmpty() ? QStringLiteral("0") : layerName.qString()));
    setColor(db->getCECOLOR());
    const OdString linetypeName = recordName(db->getCELTYPE());
    if (linetypeName.isEmpty()
        || linetypeName.qString().compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        removeGroup(kMarker, 6);
    else
        putEntityGroup(OdDxfGroup::fromString(6, linetypeName.qString()));
    const double scale = db->getCELTSCALE();
    // A current scale that is zero, negative or NaN is treated like 1: the group is removed and no
    // error is raised.
    if (scale > 0.0 && scale != 1.0)
        putEntityGroup(OdDxfGroup::fromDouble(48, scale));
    else
        removeGroup(kMarker, 48);
    if (db->getCELWEIGHT() != OdDb::kLnWtByLayer)
        setLineWeight(db->getCELWEIGHT());
    // Runs last, so a derived class sees the common properties already set and can override them.
    subSetDatabaseDefaults(db);
}

void OdDbEntity::subSetDatabaseDefaults(OdDbDatabase*) {}

OdResult OdDbEntity::getGeomExtents(OdGeExtents3d& extents) const
{
    // A class without geometry of its own is measured by the host when it can.
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    return eInvalidExtents;
}

OdResult OdDbEntity::transformBy(const OdGeMatrix3d&)
{
    return eNotApplicable;
}

// Lists the subentities in the order they were appended. The sequence end is kept apart and is not
// among them; sequenceEndId returns it.
OdDbObjectIdArray OdDbEntity::subentityIds(bool skipErased) const
{
    OdDbObjectIdArray ids;
    // Passing false asks for the extra record only if there is one, so a query does not create it.
    // The cast is needed because the accessor takes a non-const entity.
    OdDbObject::Extra* e = OdDbObjectAccess::extra(const_cast<OdDbEntity*>(this), false);
    if (!e)
        return ids;
    for (OdDbStub* stub : e->sequence)
        if (!skipErased || !stub->isErased())
            ids.append(OdDbObjectId(stub));
    return ids;
}

OdDbObjectId OdDbEntity::sequenceEndId() const
{
    OdDbObject::Extra* e = OdDbObjectAccess::extra(const_cast<OdDbEntity*>(this), false);
    return e ? OdDbObjectId(e->sequenceEnd) : OdDbObjectId();
}

OdDbObjectId OdDbEntity::appendSubentity(OdDbEntity* subentity)
{
    // The subentity and the sequence end both become database objects owned by this entity, so it
    // must be in a database itself before anything can be appended.
    OdDbDatabase* db = database();
    if (!db)
        throw OdError(eNoDatabase);
    assertWriteEnabled();
    OdDbObject::Extra* e = OdDbObjectAccess::extra(this, true);
    const OdDbObjectId id = db->addOdDbObject(subentity, objectId());
    // Listed only after the database has accepted the subentity, so an exception from the add
    // leaves no entry in the sequence.
    e->sequence.push_back(id.stub());
    // The first append also creates the closing object; later ones find it set and reuse it. It
    // gets its default groups before it is added to the database.
    if (!e->sequenceEnd) {
        OdDbSequenceEndPtr end = OdDbSequenceEnd::createObject();
        end->setGroups([&] {
            OdDxfGroupList groups;
            end->composeDefaultGroups(groups);
            return groups;
        }());
        const OdDbObjectId endId = db->addOdDbObject(end, objectId());
        e->sequenceEnd = endId.stub();
    }
    return id;
}

// ---- OdDbCurve ----

bool OdDbCurve::isClosed() const
{
    return false;
}

bool OdDbCurve::isPeriodic() const
{
    return false;
}

// ---- OdDbLine ----

void OdDbLine::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The base class goes first, so that the common AcDbEntity section precedes the line's own.
    // Both points start at the origin, which makes a new line zero length until they are set.
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbLine")));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 0.0, 0.0, 0.0));
}

OdDbObject::GroupOrder OdDbLine::groupOrder(const QString& marker) const
{
    // The file format's order; a line made here puts its points so.
    static const int kLineOrder[] = {39, 10, 11, 210};
    if (marker == QLatin1String(kMarker))
        return {kLineOrder, std::size(kLineOrder)};
    return OdDbCurve::groupOrder(marker);
}

OdGePoint3d OdDbLine::startPoint() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbLine::setStartPoint(const OdGePoint3d& point)
{
    setPoint3d(kMarker, 10, point);
}

OdGePoint3d OdDbLine::endPoint() const
{
    return getPoint3d(kMarker, 11);
}

void OdDbLine::getPoints(OdGePoint3d& start, OdGePoint3d& end) const
{
    enum { kStart, kEnd, kCount };
    static const int kCodes[kCount] = {10, 11};
    const OdDxfGroup* found[kCount];
    // One call fetches both groups. The results line up with kCodes by position, so the enum and
    // the array must keep the same order.
    findGroups(kMarker, kCodes, kCount, found);
    start = pointOf(found[kStart]);
    end = pointOf(found[kEnd]);
}

void OdDbLine::setEndPoint(const OdGePoint3d& point)
{
    setPoint3d(kMarker, 11, point);
}

double OdDbLine::thickness() const
{
    return getDouble(kMarker, 39, 0.0);
}

void OdDbLine::setThickness(double thickness)
{
    // Zero is the default, so no group is added for it, but write access is still asserted as in a
    // real change. If a 39 exists, zero is written into it further down.
    if (thickness == 0.0 && !findGroup(39, kMarker)) {
        assertWriteEnabled();
        return;
    }
    // Thickness stands before the points.
    if (!findGroup(39, kMarker)) {
        assertWriteEnabled();
        size_t begin = 0;
        size_t end = 0;
        if (sectionRange(kMarker, begin, end)) {
            OdDxfGroupList& list = groupsForWrite();
            list.insert(list.begin() + std::ptrdiff_t(begin), OdDxfGroup::fromDouble(39, thickness));
            return;
        }
    }
    // Reached when 39 already exists and is replaced in place, or when the line has no section of
    // its own yet.
    setDouble(kMarker, 39, thickness);
}

OdGeVector3d OdDbLine::normal() const
{
    return getVector3d(kMarker, 210, OdGeVector3d::kZAxis);
}

void OdDbLine::setNormal(const OdGeVector3d& normal)
{
    // Stored at unit length, because getGeomExtents multiplies the normal by the thickness and
    // relies on the product being exactly that long.
    setVector3d(kMarker, 210, normal.normal());
}

OdResult OdDbLine::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    extents = OdGeExtents3d();
    const OdGePoint3d start = startPoint();
    const OdGePoint3d end = endPoint();
    extents.addPoint(start);
    extents.addPoint(end);
    const double t = thickness();
    // Thickness sweeps the line along its normal, so the box also needs the two shifted ends. A
    // line from (0,0,0) to (4,0,0) with thickness 3 and normal Z gives a box up to (4,0,3).
    if (t != 0.0) {
        const OdGeVector3d offset = normal() * t;
        extents.addPoint(start + offset);
        extents.addPoint(end + offset);
    }
    return eOk;
}

OdResult OdDbLine::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The callback enters this same method again, and on that second entry changePackedGroups has
    // to return false so that the plain code below runs. The qualified name bypasses virtual
    // dispatch, so an override in a derived class is not entered a second time.
    if (this->changePackedGroups([&] { return OdDbLine::transformBy(transform); }, packed))
        return packed;
    assertWriteEnabled();
    setStartPoint(transform * startPoint());
    setEndPoint(transform * endPoint());
    if (findGroup(210, kMarker)) {
        OdGeVector3d n = transform * normal();
        // A matrix that collapses the normal to zero leaves the stored one in place, since a zero
        // vector has no direction to normalise.
        if (!n.isZeroLength())
            setNormal(n);
    }
    return eOk;
}

// ---- proxies ----

OdString OdDbProxyObject::dxfName() const
{
    // A file's own proxy (made from the class's DXF name) keeps that name.
    return m_dxfName.isEmpty() ? OdString("ACAD_PROXY_OBJECT") : OdString(m_dxfName);
}

// The DXF name lives outside the groups, so the base copy does not bring it along. A source of
// another class leaves the current name as it is.
void OdDbProxyObject::copyFrom(const OdRxObject* source)
{
    OdDbObject::copyFrom(source);
    if (const OdDbProxyObject* other = dynamic_cast<const OdDbProxyObject*>(source))
        m_dxfName = other->m_dxfName;
}

// Looks the class up in the owning database by DXF name, so the result is empty until the proxy
// belongs to one.
OdString OdDbProxyObject::originalClassName() const
{
    OdDbDatabase* db = database();
    return db ? OdString(OdDbDatabaseImpl::get(db)->classNameFor(m_dxfName)) : OdString();
}

OdString OdDbProxyEntity::dxfName() const
{
    return m_dxfName.isEmpty() ? OdString("ACAD_PROXY_ENTITY") : OdString(m_dxfName);
}

// Same rule as for OdDbProxyObject, repeated because the two proxies derive from different bases.
void OdDbProxyEntity::copyFrom(const OdRxObject* source)
{
    OdDbEntity::copyFrom(source);
    if (const OdDbProxyEntity* other = dynamic_cast<const OdDbProxyEntity*>(source))
        m_dxfName = other->m_dxfName;
}

// Gives the target database the CLASSES record that a proxy's DXF name refers to. It does nothing
// when the name is empty, when the source has no such record or when the target already knows the
// class, so repeated calls add no duplicates.
void odDbCopyClassRecord(const OdDbDatabase* source, OdDbDatabase* target, const OdString& dxfName)
{
    const QString name = dxfName.qString();
    if (!source || !target || source == target || name.isEmpty())
        return;
    OdDbDatabaseImpl* into = OdDbDatabaseImpl::get(target);
    const OdDbDatabaseImpl::RawSection* from = OdDbDatabaseImpl::get(source)->rawSection(QStringLiteral("CLASSES"));
    if (!from || !into->classNameFor(name).isEmpty())
        return;
    // The source's record: its "0 CLASS" group up to the next.
    const OdDxfGroupList& groups = from->groups;
    // The list's size stands for not found, and it also ends the loop at the first match. The
    // search starts at 1 because a match looks back one group: a name in code 1 counts only
    // directly after a code 0, and the record begins at that 0.
    size_t begin = groups.size();
    for (size_t i = 1; i < groups.size() && begin == groups.size(); ++i)
        if (groups[i].code() == 1 && groups[i].toString() == name && groups[i - 1].code() == 0)
            begin = i - 1;
    if (begin == groups.size())
        return;
    // The record runs up to, but not including, the next code 0 or the end of the list. If it
    // begins at 0 and the next code 0 is at 9, groups 0 to 8 are copied.
    size_t end = begin + 1;
    while (end < groups.size() && groups[end].code() != 0)
        ++end;
    // A target without the section first gets one filled with the default classes, so that the
    // loop below has a place to append to.
    if (!into->rawSection(QStringLiteral("CLASSES")))
        into->m_rawSections.push_back({QStringLiteral("CLASSES"), OdDbDatabaseImpl::defaultClasses()});
    // The range comes from the source's own list. Because equal databases were turned away at the
    // top, the insertion never reads from the list it is growing.
    for (OdDbDatabaseImpl::RawSection& section : into->m_rawSections)
        if (section.name == QLatin1String("CLASSES"))
            section.groups.insert(section.groups.end(), groups.begin() + begin, groups.begin() + end);
}

OdString OdDbProxyEntity::originalClassName() const
{
    OdDbDatabase* db = database();
    return db ? OdString(OdDbDatabaseImpl::get(db)->classNameFor(m_dxfName)) : OdString();
}
