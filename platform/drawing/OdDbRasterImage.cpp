/*
 * Keeps raster images, wipeouts and image definitions as DXF groups, which the getters and setters
 * read and replace in the section under the object's marker. An image is placed by an origin, two
 * vectors that each span one pixel, and a size in pixels; getOrientation and setOrientation
 * convert between these and vectors along the whole image. The clip boundary is held in pixel
 * coordinates, and getVertices turns it into a closed outline in the drawing, from which the curve
 * path and the extents are made.
 */
#include "drawing/OdDbRasterImage.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

ODDB_DEFINE_MEMBERS(OdDbRasterImage)
ODDB_DEFINE_MEMBERS(OdDbRasterImageDef)
ODDB_DEFINE_MEMBERS(OdDbWipeout)

namespace {

// The codes of an image's section in the order composeDefaultGroups writes them. The put helpers
// are handed this list, so a code added there belongs here at the same place.
const int kOrder[] = {90, 10, 11, 12, 13, 340, 70, 280, 281, 282, 283, 360, 71, 91, 14};

} // namespace

// The defaults describe a whole one-pixel image: size 1 by 1, unit pixel vectors, and a boundary
// from -0.5 to 0.5, as pixel centres lie at whole numbers. The getters' fallbacks for size,
// brightness, contrast and fade repeat these values and must change with them.
void OdDbRasterImage::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(imageMarker())));
    groups.push_back(OdDxfGroup::fromInt32(90, 0));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(12, 0.0, 1.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint2d(13, 1.0, 1.0));
    groups.push_back(OdDxfGroup::fromHandle(340, 0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, kShow | kShowUnAligned));
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 0));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 50));
    groups.push_back(OdDxfGroup::fromInteger(282, OdDxfGroup::Kind::Int8, 50));
    groups.push_back(OdDxfGroup::fromInteger(283, OdDxfGroup::Kind::Int8, 0));
    groups.push_back(OdDxfGroup::fromHandle(360, 0));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, kRect));
    groups.push_back(OdDxfGroup::fromInt32(91, 2));
    groups.push_back(OdDxfGroup::fromPoint2d(14, -0.5, -0.5));
    groups.push_back(OdDxfGroup::fromPoint2d(14, 0.5, 0.5));
}

OdDbObjectId OdDbRasterImage::imageDefId() const
{
    return getObjectId(imageMarker(), 340);
}

void OdDbRasterImage::setImageDefId(const OdDbObjectId& imageDefId)
{
    putOrdered(imageMarker(), OdDxfGroup::fromHandle(340, imageDefId.isNull() ? 0 : imageDefId.getHandle().value()),
               kOrder);
}

OdGeVector2d OdDbRasterImage::imageSize() const
{
    const OdGePoint2d size = getPoint2d(imageMarker(), 13, OdGePoint2d(1.0, 1.0));
    return OdGeVector2d(size.x, size.y);
}

void OdDbRasterImage::setImageSize(double width, double height)
{
    // Written as a negated comparison so that NaN is refused too; setOrientation divides by these
    // sizes.
    if (!(width > 0.0) || !(height > 0.0))
        throw OdError(eInvalidInput);
    // The pixel vectors keep the image's extent in the drawing.
    OdGePoint3d origin;
    OdGeVector3d u, v;
    // The vectors along the whole image must be read while the old size is still stored. With a
    // width of 100 and 0.1 per pixel, u is 10 long; after a change to 200, setOrientation divides
    // by the new size and stores 0.05.
    getOrientation(origin, u, v);
    const bool unclipped = !isClipped() && clipBoundaryType() == kRect;
    putPoint2d(imageMarker(), 13, OdGePoint2d(width, height), kOrder);
    setOrientation(origin, u, v);
    // A clipped or polygonal boundary stays as it is. An unclipped rectangle is rewritten to cover
    // the new size, for 200 by 100 from (-0.5, -0.5) to (199.5, 99.5).
    if (unclipped)
        writeBoundary(kRect, {OdGePoint2d(-0.5, -0.5), OdGePoint2d(width - 0.5, height - 0.5)});
}

void OdDbRasterImage::getOrientation(OdGePoint3d& origin, OdGeVector3d& u, OdGeVector3d& v) const
{
    const OdGeVector2d size = imageSize();
    origin = getPoint3d(imageMarker(), 10);
    u = getVector3d(imageMarker(), 11, OdGeVector3d::kXAxis) * size.x;
    v = getVector3d(imageMarker(), 12, OdGeVector3d::kYAxis) * size.y;
}

bool OdDbRasterImage::setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v)
{
    // Checked before anything is written, so false leaves the image as it was.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        return false;
    const OdGeVector2d size = imageSize();
    assertWriteEnabled();
    putPoint(imageMarker(), 10, origin, kOrder);
    putVector(imageMarker(), 11, u / size.x, kOrder);
    putVector(imageMarker(), 12, v / size.y, kOrder);
    return true;
}

OdGePoint3d OdDbRasterImage::position() const
{
    return getPoint3d(imageMarker(), 10);
}

bool OdDbRasterImage::isClipped() const
{
    return getInt16(imageMarker(), 280) != 0;
}

// The clip state stands in two places, group 280 and the kClip bit of group 70. isClipped reads
// only 280, so changing it through here keeps the two in step.
void OdDbRasterImage::setClipped(bool clipped)
{
    putOrdered(imageMarker(), OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, clipped ? 1 : 0), kOrder);
    setDisplayOpt(kClip, clipped);
}

OdDbRasterImage::ClipBoundaryType OdDbRasterImage::clipBoundaryType() const
{
    const int t = getInt16(imageMarker(), 71, kRect);
    return t == kRect || t == kPoly ? ClipBoundaryType(t) : kInvalid;
}

OdGePoint2dArray OdDbRasterImage::clipBoundary() const
{
    OdGePoint2dArray points;
    size_t begin = 0, end = 0;
    if (!sectionRange(imageMarker(), begin, end))
        return points;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 14)
            points.append(OdGePoint2d(list[i].x(), list[i].y()));
    return points;
}

// Type, count and points are written together so that 91 is the number of 14 groups. The number of
// points is not checked against the type here; setClipBoundary does that for its callers.
void OdDbRasterImage::writeBoundary(int type, const std::vector<OdGePoint2d>& points)
{
    assertWriteEnabled();
    putInt16(imageMarker(), 71, type, kOrder);
    putInt32(imageMarker(), 91, OdInt32(points.size()), kOrder);
    OdDxfGroupList run;
    for (const OdGePoint2d& p : points)
        run.push_back(OdDxfGroup::fromPoint2d(14, p.x, p.y));
    replaceRun(imageMarker(), 91, 14, run);
}

OdResult OdDbRasterImage::setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points)
{
    if ((type == kRect && points.size() != 2) || (type == kPoly && points.size() < 3) || type == kInvalid)
        return eInvalidInput;
    writeBoundary(type, std::vector<OdGePoint2d>(points.begin(), points.end()));
    // Setting a boundary also turns clipping on, as getVertices passes over the boundary of an
    // unclipped image.
    setClipped(true);
    return eOk;
}

bool OdDbRasterImage::isSetDisplayOpt(ImageDisplayOpt option) const
{
    return (getInt16(imageMarker(), 70) & option) != 0;
}

void OdDbRasterImage::setDisplayOpt(ImageDisplayOpt option, bool on)
{
    // The options share one group, so the other bits are read and written back.
    const int flags = getInt16(imageMarker(), 70);
    putInt16(imageMarker(), 70, on ? flags | option : flags & ~option, kOrder);
}

OdInt8 OdDbRasterImage::brightness() const
{
    return getInt8(imageMarker(), 281, 50);
}

void OdDbRasterImage::setBrightness(OdInt8 value)
{
    if (value < 0 || value > 100)
        throw OdError(eInvalidInput);
    putOrdered(imageMarker(), OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, value), kOrder);
}

OdInt8 OdDbRasterImage::contrast() const
{
    return getInt8(imageMarker(), 282, 50);
}

void OdDbRasterImage::setContrast(OdInt8 value)
{
    if (value < 0 || value > 100)
        throw OdError(eInvalidInput);
    putOrdered(imageMarker(), OdDxfGroup::fromInteger(282, OdDxfGroup::Kind::Int8, value), kOrder);
}

OdInt8 OdDbRasterImage::fade() const
{
    return getInt8(imageMarker(), 283, 0);
}

void OdDbRasterImage::setFade(OdInt8 value)
{
    if (value < 0 || value > 100)
        throw OdError(eInvalidInput);
    putOrdered(imageMarker(), OdDxfGroup::fromInteger(283, OdDxfGroup::Kind::Int8, value), kOrder);
}

// Builds the outline in pixel coordinates first, then maps it to the drawing. The result is a ring
// with its first point repeated at the end, which getCurvePath needs for its last segment.
void OdDbRasterImage::getVertices(OdGePoint3dArray& vertices) const
{
    vertices.clear();
    const OdGePoint3d origin = getPoint3d(imageMarker(), 10);
    const OdGeVector3d uPixel = getVector3d(imageMarker(), 11, OdGeVector3d::kXAxis);
    const OdGeVector3d vPixel = getVector3d(imageMarker(), 12, OdGeVector3d::kYAxis);
    const OdGeVector2d size = imageSize();
    std::vector<OdGePoint2d> outline;
    const OdGePoint2dArray boundary = clipBoundary();
    // The two points are opposite corners, and the other two are made by mixing their coordinates.
    // A clipped image with too few points for its type falls through to the whole image.
    if (isClipped() && clipBoundaryType() == kRect && boundary.size() >= 2) {
        const OdGePoint2d a = boundary[0], b = boundary[1];
        outline = {a, OdGePoint2d(b.x, a.y), b, OdGePoint2d(a.x, b.y)};
    } else if (isClipped() && clipBoundaryType() == kPoly && boundary.size() >= 3) {
        outline.assign(boundary.begin(), boundary.end());
        // A polygon may come with its first point repeated. The repeat is dropped because the ring
        // is closed below and would otherwise get a segment of no length.
        if (outline.front().isEqualTo(outline.back()))
            outline.pop_back();
    } else {
        // Starts at the image's origin: with a size of 4 by 2, (-0.5, 1.5) maps to no step along
        // either vector, and (3.5, -0.5) to 4 uPixel and 2 vPixel, the opposite corner.
        outline = {OdGePoint2d(-0.5, size.y - 0.5), OdGePoint2d(size.x - 0.5, size.y - 0.5),
                   OdGePoint2d(size.x - 0.5, -0.5), OdGePoint2d(-0.5, -0.5)};
    }
    // Pixel rows count downwards from the top; pixel centres sit half a
    // pixel inside the corner.
    for (const OdGePoint2d& p : outline)
        vertices.append(origin + uPixel * (p.x + 0.5) + vPixel * (size.y - (p.y + 0.5)));
    const OdGePoint3d first = vertices.first();
    vertices.append(first);
}

bool OdDbRasterImage::getCurvePath(OdDbCurvePath& path) const
{
    OdGePoint3dArray vertices;
    getVertices(vertices);
    for (unsigned i = 0; i + 1 < vertices.size(); ++i)
        path.appendPiece(std::make_unique<OdGeLineSeg3d>(vertices[i], vertices[i + 1]));
    path.setClosed(true);
    return !path.isEmpty();
}

// Measures the outline getVertices gives, so a clipped image has the extents of its clip boundary.
OdResult OdDbRasterImage::getGeomExtents(OdGeExtents3d& extents) const
{
    OdGePoint3dArray vertices;
    getVertices(vertices);
    extents = OdGeExtents3d();
    for (const OdGePoint3d& p : vertices)
        extents.addPoint(p);
    return eOk;
}

OdResult OdDbRasterImage::transformBy(const OdGeMatrix3d& transform)
{
    const OdGeVector3d u = transform * getVector3d(imageMarker(), 11, OdGeVector3d::kXAxis);
    const OdGeVector3d v = transform * getVector3d(imageMarker(), 12, OdGeVector3d::kYAxis);
    // The new vectors are checked before the first write, so a refused transformation, such as one
    // that flattens the image to a line, changes nothing. Scaling by 2 doubles the pixel vectors
    // and leaves the size in pixels and the clip boundary alone.
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        return eCannotTransformByNonOrthoMatrix;
    assertWriteEnabled();
    putPoint(imageMarker(), 10, transform * getPoint3d(imageMarker(), 10), kOrder);
    putVector(imageMarker(), 11, u, kOrder);
    putVector(imageMarker(), 12, v, kOrder);
    return eOk;
}

OdResult OdDbRasterImage::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker gsSelectionMark,
                                         const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                         const OdGeMatrix3d& viewXform, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeIns) {
        snapPoints.append(position());
        return eOk;
    }
    return OdDbEntity::getOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints);
}

OdResult OdDbRasterImage::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    const OdGeVector3d n = getVector3d(imageMarker(), 11, OdGeVector3d::kXAxis)
                               .crossProduct(getVector3d(imageMarker(), 12, OdGeVector3d::kYAxis));
    if (n.isZeroLength())
        return eDegenerateGeometry;
    plane.set(position(), n.normal());
    planarity = OdDb::kPlanar;
    return eOk;
}

// ---- WIPEOUT ----

const char* OdDbWipeout::imageMarker() const
{
    return kWipeoutMarker;
}

// Asks WIPEOUTFRAME in the variable dictionary first, then the older ACAD_WIPEOUT_VARS object, and
// falls back to 1. The first that yields a value decides, so a drawing with both follows
// WIPEOUTFRAME.
int OdDbWipeout::frameMode(const OdDbDatabase* db)
{
    if (!db)
        return 1;
    OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject().get());
    if (named.isNull())
        return 1;
    // Values past the three known ones show the frame as 1 does.
    const auto known = [](int64_t mode) { return mode == 0 || mode == 2 ? int(mode) : 1; };
    // The drawing's variable of that name holds all three values; the
    // wipeout variables' frame only shown or not (older writers).
    OdDbDictionaryPtr variables
        = OdDbDictionary::cast(named->getAt(OdString("AcDbVariableDictionary"), OdDb::kForRead).get());
    if (!variables.isNull()) {
        OdDbObjectPtr variable = variables->getAt(OdString("WIPEOUTFRAME"), OdDb::kForRead);
        if (!variable.isNull())
            for (const OdDxfGroup& group : variable->groups())
                if (group.code() == 1) {
                    // Text that is not a number decides nothing: the loop goes on, and then the
                    // older object is asked.
                    bool number = false;
                    const int mode = group.toString().trimmed().toInt(&number);
                    if (number)
                        return known(mode);
                }
    }
    OdDbObjectPtr wipeoutVariables = named->getAt(OdString("ACAD_WIPEOUT_VARS"), OdDb::kForRead);
    if (wipeoutVariables.isNull())
        return 1;
    for (const OdDxfGroup& group : wipeoutVariables->groups())
        if (group.code() == 70)
            return known(group.toInt());
    return 1;
}

// ---- IMAGEDEF ----

void OdDbRasterImageDef::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // Describes an image one pixel wide and high with an empty file name; size() falls back to the
    // same 1 by 1.
    OdDbObject::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInt32(90, 0));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
    groups.push_back(OdDxfGroup::fromPoint2d(10, 1.0, 1.0));
    groups.push_back(OdDxfGroup::fromPoint2d(11, 1.0, 1.0));
    groups.push_back(OdDxfGroup::fromInteger(280, OdDxfGroup::Kind::Int8, 1));
    groups.push_back(OdDxfGroup::fromInteger(281, OdDxfGroup::Kind::Int8, 0));
}

OdString OdDbRasterImageDef::sourceFileName() const
{
    return getString(kMarker, 1);
}

void OdDbRasterImageDef::setSourceFileName(const OdString& fileName)
{
    setString(kMarker, 1, fileName);
}

OdGeVector2d OdDbRasterImageDef::size() const
{
    const OdGePoint2d pixels = getPoint2d(kMarker, 10, OdGePoint2d(1.0, 1.0));
    return OdGeVector2d(pixels.x, pixels.y);
}

void OdDbRasterImageDef::setSize(double width, double height)
{
    // Refuses zero, negative and NaN sizes before the stored one is touched.
    if (!(width > 0.0) || !(height > 0.0))
        throw OdError(eInvalidInput);
    setPoint2d(kMarker, 10, OdGePoint2d(width, height));
}
