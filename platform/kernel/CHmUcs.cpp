/*
 * Turns a drawing's three UCS variables into an origin and three perpendicular unit axes, and
 * converts points with them. Of builds the frame; ToWorld and FromWorld undo each other only while
 * those axes stay perpendicular and of length one.
 */
#include "kernel/CHmUcs.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdResBuf.h"

namespace {

// A failed read becomes a null pointer, so Of can fall back to the world.
OdResBufPtr Variable(const OdDbDatabase* database, const char16_t* name)
{
    try {
        return database->getSysVar(OdString(name));
    } catch (...) {
        return OdResBufPtr();
    }
}

} // namespace

CHmUcs CHmUcs::Of(const OdDbDatabase* database)
{
    CHmUcs ucs;
    if (!database)
        return ucs;
    const OdResBufPtr origin = Variable(database, u"UCSORG");
    const OdResBufPtr x = Variable(database, u"UCSXDIR");
    const OdResBufPtr y = Variable(database, u"UCSYDIR");
    if (origin.isNull() || x.isNull() || y.isNull())
        return ucs;
    const OdGeVector3d xAxis = x->getVector3d();
    const OdGeVector3d yAxis = y->getVector3d();
    const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
    // Axes that span no plane leave the world in place rather than divide by zero.
    if (xAxis.isZeroLength() || yAxis.isZeroLength() || zAxis.isZeroLength())
        return ucs;
    ucs.origin = origin->getPoint3d();
    ucs.x = xAxis.normal();
    ucs.z = zAxis.normal();
    // Rebuilt rather than copied, so a slanted y is squared to x: x (1,0,0) with y (1,1,0) gives y
    // (0,1,0).
    ucs.y = ucs.z.crossProduct(ucs.x);
    return ucs;
}

OdGePoint3d CHmUcs::ToWorld(const OdGePoint3d& p) const
{
    const OdGeVector3d offset = x * p.x + y * p.y + z * p.z;
    return OdGePoint3d(origin.x + offset.x, origin.y + offset.y, origin.z + offset.z);
}

OdGePoint3d CHmUcs::FromWorld(const OdGePoint3d& p) const
{
    const OdGeVector3d d(p.x - origin.x, p.y - origin.y, p.z - origin.z);
    return OdGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
}

