/*
 * Keeps PDF and DGN underlays as DXF groups: a definition names a file and an item in it, and a
 * reference places that definition in the drawing. Getters read the groups under kMarker and
 * setters put them back, so the group list is the state they share. Clip points stay in the
 * underlay's own coordinates, and toWorld and toUnderlay convert between these and the drawing.
 * getGeomExtents uses the clip polygon if there is one, then the page frame, then the bare
 * position. The PDF frame mode lives apart, as a variable in a dictionary of the drawing.
 */
#include "drawing/OdDbUnderlayReference.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdError.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbUnderlayDefinition)
ODDB_DEFINE_MEMBERS(OdDbPdfUnderlayDefinition)
ODDB_DEFINE_MEMBERS(OdDbDgnDefinition)
ODDB_DEFINE_MEMBERS(OdDbUnderlayReference)
ODDB_DEFINE_MEMBERS(OdDbPdfUnderlayReference)
ODDB_DEFINE_MEMBERS(OdDbDgnReference)

namespace {

// The sequence of group codes handed to each put call below. It agrees with the order in
// composeDefaultGroups, with 210 between the rotation and the flags and the clip points last, so a
// change to one needs the same change in the other.
const int kOrder[] = {340, 10, 41, 42, 43, 50, 210, 280, 281, 282, 11};

const char16_t* const kVariables = u"AcDbVariableDictionary";
const char16_t* const kFrameVariable = u"PDFFRAME";
const char* const kVariableMarker = "DictionaryVariables";

// The value (group 1) of the drawing's variable of that name; empty when the
// drawing has none.
QString VariableText(const OdDbDatabase* db, const OdString& name)
{
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject().get());
    OdDbDictionaryPtr variables =
        named.isNull() ? OdDbDictionaryPtr() : OdDbDictionary::cast(named->getAt(OdString(kVariables), OdDb::kForRead).get());
    OdDbObjectPtr variable = variables.isNull() ? OdDbObjectPtr() : variables->getAt(name, OdDb::kForRead);
    if (!variable.isNull())
        for (const OdDxfGroup& group : variable->groups())
            if (group.code() == 1)
                return group.toString().trimmed();
    return QString();
}

} // namespace

// Gives 1 without a database, and also when the variable is missing or its text is no number,
// since toInt then leaves number false. A text of "2" gives 2, while "5" gives 1.
int OdDbPdfUnderlayReference::frameMode(const OdDbDatabase* db)
{
    if (!db)
        return 1;
    bool number = false;
    const int mode = VariableText(db, OdString(kFrameVariable)).toInt(&number);
    // Values past the three known ones show the frame as 1 does.
    return number && (mode == 0 || mode == 2) ? mode : 1;
}

// Finds or makes the variable dictionary, then rewrites the value in an existing variable or adds
// a new one. Unlike frameMode it needs a database. A mode outside 0 to 2 throws before anything is
// opened, so the drawing stays as it was.
void OdDbPdfUnderlayReference::setFrameMode(OdDbDatabase* db, int mode)
{
    if (mode < 0 || mode > 2)
        throw OdError(eInvalidInput);
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    OdDbObjectId variablesId = named->getAt(OdString(kVariables));
    if (variablesId.isNull())
        variablesId = named->setAt(OdString(kVariables), OdDbDictionary::createObject().get());
    OdDbDictionaryPtr variables = variablesId.safeOpenObject(OdDb::kForWrite);
    const QString text = QString::number(mode);
    OdDbObjectPtr variable = variables->getAt(OdString(kFrameVariable), OdDb::kForWrite);
    if (variable.isNull()) {
        // A variable of the dictionary as other programs write it: schema 0
        // and the value as text.
        OdDbProxyObjectPtr made = OdDbProxyObject::createObject();
        // The variable is made as a proxy object, so its DXF name has to be given by hand.
        made->setOriginalDxfName(QStringLiteral("DICTIONARYVAR"));
        OdDxfGroupList groups = made->groups();
        groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kVariableMarker)));
        groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 0));
        groups.push_back(OdDxfGroup::fromString(1, text));
        made->setGroups(std::move(groups));
        variables->setAt(OdString(kFrameVariable), made.get());
        return;
    }
    variable->assertWriteEnabled();
    OdDxfGroupList& groups = variable->groupsForWrite();
    for (OdDxfGroup& group : groups)
        if (group.code() == 1) {
            group = OdDxfGroup::fromString(1, text);
            return;
        }
    // Reached when the variable exists but has no value group yet.
    groups.push_back(OdDxfGroup::fromString(1, text));
}

// A null class, or one derived from neither definition kind, gives an empty string.
OdString OdDbUnderlayDefinition::dictionaryKey(const OdRxClass* definitionClass)
{
    if (definitionClass && definitionClass->isDerivedFrom(OdDbPdfUnderlayDefinition::desc()))
        return OdString(OdDbPdfUnderlayDefinition::kDictionary);
    if (definitionClass && definitionClass->isDerivedFrom(OdDbDgnDefinition::desc()))
        return OdString(OdDbDgnDefinition::kDictionary);
    return OdString();
}

void OdDbUnderlayDefinition::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
    groups.push_back(OdDxfGroup::fromString(2, QStringLiteral("1")));
}

// The base writes its groups first; the item name is then replaced in place, which keeps the order
// of the groups.
void OdDbDgnDefinition::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbUnderlayDefinition::composeDefaultGroups(groups);
    // A DGN file's first model unless told otherwise.
    for (OdDxfGroup& group : groups)
        if (group.code() == 2)
            group = OdDxfGroup::fromString(2, QStringLiteral("default"));
}

OdString OdDbUnderlayDefinition::sourceFileName() const
{
    return getString(kMarker, 1);
}

void OdDbUnderlayDefinition::setSourceFileName(const OdString& fileName)
{
    setString(kMarker, 1, fileName);
}

OdString OdDbUnderlayDefinition::itemName() const
{
    return getString(kMarker, 2);
}

void OdDbUnderlayDefinition::setItemName(const OdString& itemName)
{
    setString(kMarker, 2, itemName);
}

void OdDbUnderlayReference::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromHandle(340, 0));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(41, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(42, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(43, 1.0));
    groups.push_back(OdDxfGroup::fromDouble(50, 0.0));
    // Shown, its lightness turned over on a dark background; contrast and
    // fade as the page has them.
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, kOn | kAdjustForBackground));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 100));
    groups.push_back(OdDxfGroup::fromInteger(282, OdDxfGroup::Kind::Int8, 0));
}

OdDbObjectId OdDbUnderlayReference::definitionId() const
{
    return getObjectId(kMarker, 340);
}

// A null id is stored as handle 0, the same as in a new reference.
void OdDbUnderlayReference::setDefinitionId(const OdDbObjectId& definitionId)
{
    putOrdered(kMarker, OdDxfGroup::fromHandle(340, definitionId.isNull() ? 0 : definitionId.getHandle().value()),
               kOrder);
}

OdGePoint3d OdDbUnderlayReference::position() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbUnderlayReference::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, position, kOrder);
}

OdGeScale3d OdDbUnderlayReference::scaleFactors() const
{
    return OdGeScale3d(getDouble(kMarker, 41, 1.0), getDouble(kMarker, 42, 1.0), getDouble(kMarker, 43, 1.0));
}

void OdDbUnderlayReference::setScaleFactors(double scale)
{
    // The negated comparison also refuses NaN, for which scale > 0.0 is false; isfinite is there
    // for infinity.
    if (!(scale > 0.0) || !std::isfinite(scale))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 41, scale, kOrder);
    putDouble(kMarker, 42, scale, kOrder);
    putDouble(kMarker, 43, scale, kOrder);
}

int OdDbUnderlayReference::flags() const
{
    return getInt16(kMarker, 280, kOn | kAdjustForBackground);
}

void OdDbUnderlayReference::setFlags(int flags)
{
    // Only the low eight bits are kept: 0x102 is stored as 2.
    putOrdered(kMarker, OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, flags & 0xFF), kOrder);
}

int OdDbUnderlayReference::fade() const
{
    return getInt16(kMarker, 282, 0);
}

// The group holds degrees while callers work in radians; setRotation converts the other way.
double OdDbUnderlayReference::rotation() const
{
    return OdDbEntityUtil::toRadians(getDouble(kMarker, 50));
}

void OdDbUnderlayReference::setRotation(double radians)
{
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(radians), kOrder);
}

// Gives the page's corner and its two edges as vectors in the drawing. The outputs are written
// only on success, so after false they hold whatever the caller put there.
bool OdDbPdfUnderlayReference::getPageFrame(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const
{
    OdDbPdfUnderlayDefinitionPtr definition = OdDbPdfUnderlayDefinition::cast(definitionId().openObject());
    if (definition.isNull())
        return false;
    double width = 0.0, height = 0.0;
    if (odPdfPageSize(definition->sourceFileName(), definition->itemName(), width, height) != eOk)
        return false;
    const OdGeScale3d scale = scaleFactors();
    const double angle = rotation();
    const OdGeVector3d along(std::cos(angle), std::sin(angle), 0.0);
    // The edge direction turned a quarter counterclockwise in the xy plane.
    const OdGeVector3d up(-along.y, along.x, 0.0);
    origin = position();
    // A page width of 612 with sx of 2 gives an edge 612 / 72 * 2 = 17 long.
    u = along * (width / 72.0 * scale.sx);
    v = up * (height / 72.0 * scale.sy);
    return true;
}

// The result is eOk in all three cases. When the page size can't be had, the box shrinks to the
// single point of the position.
OdResult OdDbUnderlayReference::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
    if (isClipped()) {
        for (const OdGePoint3d& corner : clipPolygon())
            extents.addPoint(corner);
        return eOk;
    }
    OdGePoint3d origin;
    OdGeVector3d u, v;
    if (!getPageFrame(origin, u, v)) {
        extents.addPoint(position());
        return eOk;
    }
    extents.addPoint(origin);
    extents.addPoint(origin + u);
    extents.addPoint(origin + v);
    extents.addPoint(origin + u + v);
    return eOk;
}

// Sends the underlay's two unit axes through the transform and reads the new scale and rotation
// off the results. From rotation 0, a quarter turn with scale 2 takes (1, 0, 0) to (0, 2, 0): the
// factor is 2 and atan2(2, 0) gives 90 degrees.
OdResult OdDbUnderlayReference::transformBy(const OdGeMatrix3d& transform)
{
    // Moves, turns and uniform scales keep an underlay an underlay.
    const double angle = rotation();
    const OdGeVector3d u = transform * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    const OdGeVector3d v = transform * OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
    // The axes must stay equally long and at right angles. The tolerance is relative: at a length
    // of 1000 the two may differ by 1e-6. The refusal comes before the first write, so a refused
    // underlay is unchanged.
    if (u.isZeroLength() || std::fabs(u.length() - v.length()) > 1e-9 * u.length()
        || std::fabs(u.dotProduct(v)) > 1e-9 * u.length() * v.length())
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    const OdGeScale3d scale = scaleFactors();
    const double factor = u.length();
    // The clip points need no change: they are in the underlay's own coordinates, and toWorld
    // applies the new position, scale and rotation to them.
    putPoint(kMarker, 10, transform * position(), kOrder);
    putDouble(kMarker, 41, scale.sx * factor, kOrder);
    putDouble(kMarker, 42, scale.sy * factor, kOrder);
    putDouble(kMarker, 43, scale.sz * factor, kOrder);
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(std::atan2(u.y, u.x)), kOrder);
    return eOk;
}

OdGePoint2dArray OdDbUnderlayReference::clipBoundary() const
{
    OdGePoint2dArray points;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return points;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 11)
            points.push_back(OdGePoint2d(list[i].x(), list[i].y()));
    return points;
}

// Fewer than two points leave the run empty and clear the clip flag; two or more set it. Points
// and flag are written together because isClipped asks for both.
void OdDbUnderlayReference::setClipBoundary(const OdGePoint2dArray& points)
{
    assertWriteEnabled();
    OdDxfGroupList run;
    if (points.size() >= 2)
        for (const OdGePoint2d& p : points)
            run.push_back(OdDxfGroup::fromPoint2d(11, p.x, p.y));
    replaceRun(kMarker, 282, 11, run);
    setFlags(run.empty() ? (flags() & ~kClipped) : (flags() | kClipped));
}

bool OdDbUnderlayReference::isClipped() const
{
    return (flags() & kClipped) && clipBoundary().size() >= 2;
}

// Two points are opposite corners of a rectangle, more are the polygon itself, and fewer give an
// empty result.
OdGePoint3dArray OdDbUnderlayReference::clipPolygon() const
{
    OdGePoint3dArray corners;
    const OdGePoint2dArray own = clipBoundary();
    if (own.size() == 2) {
        const OdGePoint2d& a = own[0];
        const OdGePoint2d& b = own[1];
        // The corners go round in order: (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3).
        // They are made before toWorld, so the rectangle turns with the underlay.
        for (const OdGePoint2d& p : {a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)})
            corners.push_back(toWorld(p));
    } else if (own.size() > 2) {
        for (const OdGePoint2d& p : own)
            corners.push_back(toWorld(p));
    }
    return corners;
}

// Undoes toWorld: takes off the position, turns back by the rotation, then divides by the scale.
// With position (10, 0), rotation 90 degrees and scale 2, the point (10, 4) becomes (2, 0). Height
// above the plane is dropped.
OdGePoint2d OdDbUnderlayReference::toUnderlay(const OdGePoint3d& world) const
{
    const OdGeScale3d scale = scaleFactors();
    const double angle = rotation();
    const OdGeVector3d d = world - position();
    const double along = d.x * std::cos(angle) + d.y * std::sin(angle);
    const double up = -d.x * std::sin(angle) + d.y * std::cos(angle);
    // An axis with zero scale has no inverse, so its coordinate is given as 0.
    return OdGePoint2d(scale.sx != 0.0 ? along / scale.sx : 0.0, scale.sy != 0.0 ? up / scale.sy : 0.0);
}

// Scales first and then turns, so each factor works along the underlay's own axis. The result
// takes its z from the position.
OdGePoint3d OdDbUnderlayReference::toWorld(const OdGePoint2d& own) const
{
    const OdGeScale3d scale = scaleFactors();
    const double angle = rotation();
    const double along = own.x * scale.sx;
    const double up = own.y * scale.sy;
    const OdGePoint3d origin = position();
    return OdGePoint3d(origin.x + along * std::cos(angle) - up * std::sin(angle),
                       origin.y + along * std::sin(angle) + up * std::cos(angle), origin.z);
}

bool OdDbUnderlayReference::getPageFrame(OdGePoint3d&, OdGeVector3d&, OdGeVector3d&) const
{
    // No page is known at this level, which makes getGeomExtents fall back to the position.
    return false;
}

int OdDbUnderlayReference::frameModeIn(const OdDbDatabase*) const
{
    return 1;
}

int OdDbDgnReference::frameModeIn(const OdDbDatabase* db) const
{
    // Without a database the answer is 2 here, where the PDF frame mode gives 1.
    if (!db)
        return 2;
    const int mode = db->getDGNFRAME();
    // Values past the three known ones show the frame as 1 does.
    return mode == 0 || mode == 2 ? mode : 1;
}
