#include "drawing/OdDbUnderlayReference.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbEntityUtil.h"
#include "drawing/OdDbPdfUnderlay.h"
#include "drawing/OdError.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbPdfUnderlayDefinition)
ODDB_DEFINE_MEMBERS(OdDbPdfUnderlayReference)

namespace {

const int kOrder[] = {340, 10, 41, 42, 43, 50, 210, 280, 281, 282};

} // namespace

void OdDbPdfUnderlayDefinition::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
    groups.push_back(OdDxfGroup::fromString(2, QStringLiteral("1")));
}

OdString OdDbPdfUnderlayDefinition::sourceFileName() const
{
    return getString(kMarker, 1);
}

void OdDbPdfUnderlayDefinition::setSourceFileName(const OdString& fileName)
{
    setString(kMarker, 1, fileName);
}

OdString OdDbPdfUnderlayDefinition::itemName() const
{
    return getString(kMarker, 2);
}

void OdDbPdfUnderlayDefinition::setItemName(const OdString& itemName)
{
    setString(kMarker, 2, itemName);
}

void OdDbPdfUnderlayReference::composeDefaultGroups(OdDxfGroupList& groups) const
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

OdDbObjectId OdDbPdfUnderlayReference::definitionId() const
{
    return getObjectId(kMarker, 340);
}

void OdDbPdfUnderlayReference::setDefinitionId(const OdDbObjectId& definitionId)
{
    putOrdered(kMarker, OdDxfGroup::fromHandle(340, definitionId.isNull() ? 0 : definitionId.getHandle().value()),
               kOrder);
}

OdGePoint3d OdDbPdfUnderlayReference::position() const
{
    return getPoint3d(kMarker, 10);
}

void OdDbPdfUnderlayReference::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, position, kOrder);
}

OdGeScale3d OdDbPdfUnderlayReference::scaleFactors() const
{
    return OdGeScale3d(getDouble(kMarker, 41, 1.0), getDouble(kMarker, 42, 1.0), getDouble(kMarker, 43, 1.0));
}

void OdDbPdfUnderlayReference::setScaleFactors(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 41, scale, kOrder);
    putDouble(kMarker, 42, scale, kOrder);
    putDouble(kMarker, 43, scale, kOrder);
}

int OdDbPdfUnderlayReference::flags() const
{
    return getInt16(kMarker, 280, kOn | kAdjustForBackground);
}

int OdDbPdfUnderlayReference::fade() const
{
    return getInt16(kMarker, 282, 0);
}

double OdDbPdfUnderlayReference::rotation() const
{
    return OdDbEntityUtil::toRadians(getDouble(kMarker, 50));
}

void OdDbPdfUnderlayReference::setRotation(double radians)
{
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(radians), kOrder);
}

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
    const OdGeVector3d up(-along.y, along.x, 0.0);
    origin = position();
    u = along * (width / 72.0 * scale.sx);
    v = up * (height / 72.0 * scale.sy);
    return true;
}

OdResult OdDbPdfUnderlayReference::getGeomExtents(OdGeExtents3d& extents) const
{
    extents = OdGeExtents3d();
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

OdResult OdDbPdfUnderlayReference::transformBy(const OdGeMatrix3d& transform)
{
    // Moves, turns and uniform scales keep an underlay an underlay.
    const double angle = rotation();
    const OdGeVector3d u = transform * OdGeVector3d(std::cos(angle), std::sin(angle), 0.0);
    const OdGeVector3d v = transform * OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
    if (u.isZeroLength() || std::fabs(u.length() - v.length()) > 1e-9 * u.length()
        || std::fabs(u.dotProduct(v)) > 1e-9 * u.length() * v.length())
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    const OdGeScale3d scale = scaleFactors();
    const double factor = u.length();
    putPoint(kMarker, 10, transform * position(), kOrder);
    putDouble(kMarker, 41, scale.sx * factor, kOrder);
    putDouble(kMarker, 42, scale.sy * factor, kOrder);
    putDouble(kMarker, 43, scale.sz * factor, kOrder);
    putDouble(kMarker, 50, OdDbEntityUtil::toDegrees(std::atan2(u.y, u.x)), kOrder);
    return eOk;
}
