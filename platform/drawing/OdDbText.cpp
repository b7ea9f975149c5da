/*
 * Reads and writes a single line of text as groups in two sections with the same marker: the first
 * holds points, sizes, angles and the string, the second the vertical mode. Points are stored in
 * the coordinate system that belongs to the normal, so getters convert with the current normal,
 * and code that changes the normal must read the points first and write them back after. Group 11
 * is the anchor of text that is not left and baseline aligned; adjustAlignment derives the start
 * point, or the size, from it. Widths are estimated from the character count, and the corners and
 * extents build on that estimate.
 */
#include "drawing/OdDbText.h"

#include <iterator>

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdError.h"
#include "drawing/OdGePlane.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbText)

namespace {

// The order in which the put calls place groups of the first section. 73 is absent because the
// vertical mode is written by setVerticalMode into the other section.
const int kOrder[] = {39, 10, 40, 1, 50, 41, 51, 7, 71, 72, 11, 210};

// Bits of group 71, as read by isMirroredInX and isMirroredInY.
enum GenerationFlags { kBackward = 2, kUpsideDown = 4 };

// Characters of the estimate: each as wide as the text is high.
const double kCharWidth = 1.0;

} // namespace

void OdDbText::composeTextSection(OdDxfGroupList& groups)
{
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromDouble(40, 0.2));
    groups.push_back(OdDxfGroup::fromString(1, QString()));
    groups.push_back(OdDxfGroup::fromString(7, QStringLiteral("Standard")));
}

// The marker is written a second time, with nothing after it, so that the section for the vertical
// mode exists and setVerticalMode can insert into it.
void OdDbText::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    composeTextSection(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
}

OdDbObject::GroupOrder OdDbText::groupOrder(const QString& marker) const
{
    if (marker == QLatin1String(kMarker))
        return {kOrder, std::size(kOrder)};
    return OdDbEntity::groupOrder(marker);
}

// The height goes through setHeight, so a TEXTSIZE that is not positive throws eInvalidInput. If
// the current style has no name, the style written before stays.
void OdDbText::subSetDatabaseDefaults(OdDbDatabase* db)
{
    setHeight(db->getTEXTSIZE());
    const OdString style = OdDbEntityUtil::recordName(db->getTEXTSTYLE());
    if (!style.isEmpty())
        putString(kMarker, 7, style, kOrder);
}

OdGePoint3d OdDbText::position() const
{
    return getOcsPoint(kMarker, 10, normal());
}

// Converts with the normal as it is now, so a new normal has to be stored before this call.
void OdDbText::setPosition(const OdGePoint3d& position)
{
    putPoint(kMarker, 10, OdDbEntityUtil::wcsToOcs(position, normal()), kOrder);
}

// Without group 11 the position stands in, so callers that must know whether an anchor is stored
// test the group themselves.
OdGePoint3d OdDbText::alignmentPoint() const
{
    if (!findGroup(11, kMarker))
        return position();
    return getOcsPoint(kMarker, 11, normal());
}

void OdDbText::setAlignmentPoint(const OdGePoint3d& point)
{
    putPoint(kMarker, 11, OdDbEntityUtil::wcsToOcs(point, normal()), kOrder);
}

bool OdDbText::isDefaultAlignment() const
{
    return horizontalMode() == OdDb::kTextLeft && verticalMode() == OdDb::kTextBase;
}

OdGeVector3d OdDbText::normal() const
{
    return getNormal(kMarker);
}

// Keeps the text at the same place in the world while its plane changes. The stored coordinates
// depend on the normal, so both points are read with the old one and written back with the new
// one.
void OdDbText::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    const OdGePoint3d p = position();
    // Remembered because alignmentPoint gives a point either way; without the test a text with no
    // anchor would gain a group 11.
    const bool hasAlignment = findGroup(11, kMarker) != nullptr;
    const OdGePoint3d a = alignmentPoint();
    putNormal(kMarker, normal, kOrder);
    setPosition(p);
    if (hasAlignment)
        setAlignmentPoint(a);
}

double OdDbText::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDbText::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kOrder);
}

double OdDbText::oblique() const
{
    return getAngle(kMarker, 51);
}

void OdDbText::setOblique(double angle)
{
    putOptionalAngle(kMarker, 51, angle, kOrder);
}

double OdDbText::rotation() const
{
    return getAngle(kMarker, 50);
}

void OdDbText::setRotation(double angle)
{
    putOptionalAngle(kMarker, 50, OdDbEntityUtil::normalizeAngle(angle), kOrder);
}

double OdDbText::height() const
{
    return getDouble(kMarker, 40);
}

void OdDbText::setHeight(double height)
{
    // The negated comparison refuses NaN as well as zero and negative heights.
    if (!(height > 0.0))
        throw OdError(eInvalidInput);
    putDouble(kMarker, 40, height, kOrder);
}

double OdDbText::widthFactor() const
{
    return getDouble(kMarker, 41, 1.0);
}

void OdDbText::setWidthFactor(double factor)
{
    if (!(factor > 0.0))
        throw OdError(eInvalidInput);
    putOptionalDouble(kMarker, 41, factor, 1.0, kOrder);
}

OdString OdDbText::textString() const
{
    return getString(kMarker, 1);
}

void OdDbText::setTextString(const OdString& text)
{
    putString(kMarker, 1, text, kOrder);
}

OdString OdDbText::textStyleName() const
{
    return getString(kMarker, 7, OdString("Standard"));
}

// The text holds the style's name, not its id, so the name is looked up in the table on each call.
// A text outside a database gives a null id.
OdDbObjectId OdDbText::textStyle() const
{
    OdDbDatabase* db = database();
    return db ? OdDbEntityUtil::recordId(db->getTextStyleTableId(), textStyleName()) : OdDbObjectId();
}

void OdDbText::setTextStyle(const OdDbObjectId& styleId)
{
    const OdString name = OdDbEntityUtil::recordName(styleId);
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    putString(kMarker, 7, name, kOrder);
}

// A stored value outside 0..5 reads as left, so a bad number does not become an invalid enum
// value.
OdDb::TextHorzMode OdDbText::horizontalMode() const
{
    const int mode = getInt16(kMarker, 72);
    return mode >= 0 && mode <= 5 ? OdDb::TextHorzMode(mode) : OdDb::kTextLeft;
}

void OdDbText::setHorizontalMode(OdDb::TextHorzMode mode)
{
    assertWriteEnabled();
    // Other modes need an anchor, so the current position becomes one if none is stored. Going
    // back to left keeps group 11; isDefaultAlignment then decides that it is not used.
    if (mode != OdDb::kTextLeft && !findGroup(11, kMarker)) {
        const OdGePoint3d p = position();
        setAlignmentPoint(p);
    }
    putOptionalInt16(kMarker, 72, int(mode), 0, kOrder);
}

// Names the section, the code and which section of that marker is meant: occurrence 1 is the
// second one. verticalMode and setVerticalMode both ask here, so they agree on the place.
void OdDbText::verticalModeGroup(const char*& marker, int& code, int& occurrence) const
{
    marker = kMarker;
    code = 73;
    occurrence = 1;
}

// Walks the one section named by verticalModeGroup, since a search by marker alone would not tell
// the two sections apart. A missing section, a missing group or a value outside 0..3 reads as
// baseline.
OdDb::TextVertMode OdDbText::verticalMode() const
{
    const char* marker = nullptr;
    int code = 0, occurrence = 0;
    verticalModeGroup(marker, code, occurrence);
    size_t begin = 0, end = 0;
    if (!nthSectionRange(marker, occurrence, begin, end))
        return OdDb::kTextBase;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == code) {
            const int mode = int(list[i].toInt());
            return mode >= 0 && mode <= 3 ? OdDb::TextVertMode(mode) : OdDb::kTextBase;
        }
    }
    return OdDb::kTextBase;
}

// Changes the group where it exists and inserts it otherwise, adding the whole section if needed.
// Baseline is written as an explicit 0.
void OdDbText::setVerticalMode(OdDb::TextVertMode mode)
{
    assertWriteEnabled();
    if (mode != OdDb::kTextBase && !findGroup(11, kMarker)) {
        const OdGePoint3d p = position();
        setAlignmentPoint(p);
    }
    const char* marker = nullptr;
    int code = 0, occurrence = 0;
    verticalModeGroup(marker, code, occurrence);
    OdDxfGroup group = OdDxfGroup::fromInteger(code, OdDxfGroup::Kind::Int16, int(mode));
    size_t begin = 0, end = 0;
    OdDxfGroupList& list = groupsForWrite();
    if (!nthSectionRange(marker, occurrence, begin, end)) {
        // A file without the section: add it before the extended data.
        const size_t at = xdataStart();
        list.insert(list.begin() + std::ptrdiff_t(at), std::move(group));
        // Inserted at the same index after the group, which pushes the group back, so the marker
        // ends up in front of it.
        list.insert(list.begin() + std::ptrdiff_t(at), OdDxfGroup::fromString(100, QString::fromLatin1(marker)));
        return;
    }
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == code) {
            list[i] = std::move(group);
            return;
        }
    }
    // Before the attribute's trailing groups, after the ones before it.
    size_t at = end;
    for (size_t i = begin; i < end; ++i) {
        if (list[i].code() == 280 && i > begin) {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + std::ptrdiff_t(at), std::move(group));
}

bool OdDbText::isMirroredInX() const
{
    return (getInt16(kMarker, 71) & kBackward) != 0;
}

// Changes its own bit and keeps the others: with flags 4, turning it on stores 6 and turning it
// off again stores 4.
void OdDbText::mirrorInX(bool mirror)
{
    const int flags = getInt16(kMarker, 71);
    putOptionalInt16(kMarker, 71, mirror ? flags | kBackward : flags & ~kBackward, 0, kOrder);
}

bool OdDbText::isMirroredInY() const
{
    return (getInt16(kMarker, 71) & kUpsideDown) != 0;
}

void OdDbText::mirrorInY(bool mirror)
{
    const int flags = getInt16(kMarker, 71);
    putOptionalInt16(kMarker, 71, mirror ? flags | kUpsideDown : flags & ~kUpsideDown, 0, kOrder);
}

// Collects in one walk what the single getters would each search for, and has to give the same
// values and defaults as they do. A change to a getter's default or range check must be repeated
// here.
void OdDbText::getLook(Look& look) const
{
    enum { kPosition, kAlignment, kNormal, kThickness, kHeight, kWidth, kRotation, kOblique, kFlags, kHorizontal,
           kText, kStyle, kCount };
    // Must stay in the order of the enum above, because found is filled by position in this array
    // and read by enum name.
    static const int kCodes[kCount] = {10, 11, 210, 39, 40, 41, 50, 51, 71, 72, 1, 7};
    const OdDxfGroup* found[kCount];
    findGroups(kMarker, kCodes, kCount, found);
    // As getPoint3d, getDouble and getInt16 read a group, with their defaults.
    const auto real = [](const OdDxfGroup* g, double def) { return g ? g->toDouble() : def; };
    const auto int16 = [](const OdDxfGroup* g) { return g ? int(OdInt16(g->toInt())) : 0; };

    // Comes first, because both points are converted with it.
    look.normal = normalOf(found[kNormal]);
    look.position = OdDbEntityUtil::ocsToWcs(pointOf(found[kPosition]), look.normal);
    look.alignmentPoint =
        found[kAlignment] ? OdDbEntityUtil::ocsToWcs(pointOf(found[kAlignment]), look.normal) : look.position;
    look.thickness = real(found[kThickness], 0.0);
    look.height = real(found[kHeight], 0.0);
    look.widthFactor = real(found[kWidth], 1.0);
    // The angle groups hold degrees, while callers get radians.
    look.rotation = OdDbEntityUtil::toRadians(real(found[kRotation], 0.0));
    look.oblique = OdDbEntityUtil::toRadians(real(found[kOblique], 0.0));
    const int flags = int16(found[kFlags]);
    look.mirroredInX = (flags & kBackward) != 0;
    look.mirroredInY = (flags & kUpsideDown) != 0;
    const int horizontal = int16(found[kHorizontal]);
    look.horizontalMode = horizontal >= 0 && horizontal <= 5 ? OdDb::TextHorzMode(horizontal) : OdDb::kTextLeft;
    // Kept in a section of its own: one more walk, of that section only.
    look.verticalMode = verticalMode();
    // As getString reads a group, with its default.
    const auto string = [](const OdDxfGroup* g, const OdString& def) {
        if (!g)
            return def;
        if (g->kind() == OdDxfGroup::Kind::Handle)
            return OdDbHandle(g->toHandle()).ascii();
        return OdString(g->toString());
    };
    look.textString = string(found[kText], OdString());
    static const OdString kStandard("Standard");
    look.styleName = string(found[kStyle], kStandard);
}

// For aligned and fitted text with an anchor the width is the distance between the two points in
// the text's plane. Otherwise it is the character count times height times width factor: 5
// characters of height 2 and factor 0.5 give 5.
double OdDbText::estimatedWidth() const
{
    const OdDb::TextHorzMode mode = horizontalMode();
    if (mode == OdDb::kTextAlign || mode == OdDb::kTextFit) {
        const OdGePoint3d a = getPoint3d(kMarker, 10), b = getPoint3d(kMarker, 11);
        if (findGroup(11, kMarker))
            return OdGeVector3d(b.x - a.x, b.y - a.y, 0.0).length();
    }
    return textString().qString().size() * height() * widthFactor() * kCharWidth;
}

// Recomputes what follows from the anchor after the string, size or mode has changed. Aligned and
// fitted text keeps both points and changes its rotation and size; in the other modes the start
// point moves. Text with default alignment or without group 11 returns before the write check.
void OdDbText::adjustAlignment(OdDbDatabase*)
{
    if (isDefaultAlignment() || !findGroup(11, kMarker))
        return;
    assertWriteEnabled();
    const OdGePoint3d anchor = getPoint3d(kMarker, 11);
    const OdDb::TextHorzMode mode = horizontalMode();
    const int count = textString().qString().size();
    if (mode == OdDb::kTextAlign || mode == OdDb::kTextFit) {
        const OdGePoint3d start = getPoint3d(kMarker, 10);
        const OdGeVector3d along(anchor.x - start.x, anchor.y - start.y, 0.0);
        // A zero length or an empty string would lead to a division by zero or a size that the
        // setters refuse, so the text stays as it is.
        if (along.isZeroLength() || count == 0)
            return;
        setRotation(std::atan2(along.y, along.x));
        const double length = along.length();
        // Both modes fill the distance between the points. Over a length of 10 with 5 characters,
        // aligned text of factor 1 gets height 2, while fitted text of height 4 keeps it and gets
        // factor 0.5.
        if (mode == OdDb::kTextAlign)
            setHeight(length / (count * widthFactor() * kCharWidth));
        else
            setWidthFactor(length / (count * height() * kCharWidth));
        return;
    }
    // The offset leads from the anchor to the start point in the text's own axes, before rotation.
    // Middle mode centres both ways and ignores the vertical mode.
    const double w = estimatedWidth(), h = height();
    double dx = 0.0, dy = 0.0;
    if (mode == OdDb::kTextCenter || mode == OdDb::kTextMid)
        dx = -w / 2.0;
    else if (mode == OdDb::kTextRight)
        dx = -w;
    if (mode == OdDb::kTextMid) {
        dy = -h / 2.0;
    } else {
        switch (verticalMode()) {
        case OdDb::kTextVertMid:
            dy = -h / 2.0;
            break;
        case OdDb::kTextTop:
            dy = -h;
            break;
        default:
            break;
        }
    }
    const double r = rotation();
    // Turns the offset by the rotation. Centred text of width 4 anchored at (10, 0) starts at (8,
    // 0) unrotated and at (10, -2) when turned by 90 degrees.
    const OdGePoint3d start(anchor.x + dx * std::cos(r) - dy * std::sin(r),
                            anchor.y + dx * std::sin(r) + dy * std::cos(r), anchor.z);
    // Written without conversion, because the anchor was read as stored and the sum is in the same
    // coordinates.
    putPoint(kMarker, 10, start, kOrder);
}

// Gives the corners in the order lower left, lower right, upper left, upper right, as seen before
// mirroring. They do not run around the outline, so a caller that draws it has to swap the last
// two.
void OdDbText::getBoundingPoints(OdGePoint3dArray& points) const
{
    const double w = estimatedWidth(), h = height();
    // The frame is read once for the four corners.
    const int flags = getInt16(kMarker, 71);
    const bool backward = (flags & kBackward) != 0;
    const bool upsideDown = (flags & kUpsideDown) != 0;
    const double slant = std::tan(oblique());
    const double r = rotation();
    const double cosine = std::cos(r);
    const double sine = std::sin(r);
    const OdGePoint3d p = getPoint3d(kMarker, 10);
    const OdGeVector3d n = normal();
    const auto toWorld = [&](double x, double y) {
        if (backward)
            x = -x;
        if (upsideDown)
            y = -y;
        // Follows the flips, so the slant uses the mirrored height: at 45 degrees a corner at
        // height 2 moves by 2, and by -2 when upside down.
        x += y * slant;
        const OdGePoint3d local(p.x + x * cosine - y * sine, p.y + x * sine + y * cosine, p.z);
        return OdDbEntityUtil::ocsToWcs(local, n);
    };
    points.clear();
    points.append(toWorld(0.0, 0.0));
    points.append(toWorld(w, 0.0));
    points.append(toWorld(0.0, h));
    points.append(toWorld(w, h));
}

OdResult OdDbText::getGeomExtents(OdGeExtents3d& extents) const
{
    OdGePoint3dArray corners;
    getBoundingPoints(corners);
    extents = OdGeExtents3d();
    for (const OdGePoint3d& p : corners)
        extents.addPoint(p);
    const double t = thickness();
    // The thickness extends the box along the normal, and a negative one extends it the opposite
    // way.
    if (t != 0.0)
        extents.expandBy(normal() * t);
    return eOk;
}

OdResult OdDbText::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // The lambda runs this method again on the unpacked path below. The qualified name keeps the
    // call from reaching an override in a derived class.
    if (this->changePackedGroups([&] { return OdDbText::transformBy(transform); }, packed))
        return packed;
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    // The text's own axes are followed through the transform, not the world's, so a stretch counts
    // along and across the line of text whatever its rotation.
    const OdGeVector3d xDir = OdDbEntityUtil::ocsDirection(rotation(), oldNormal);
    const OdGeVector3d xNew = transform * xDir;
    const OdGeVector3d yNew = transform * oldNormal.crossProduct(xDir);
    if (xNew.isZeroLength() || yNew.isZeroLength())
        return eCannotTransformByNonOrthoMatrix;
    const OdGeVector3d xUnit = xNew.normal();
    // Takes the part of the new up direction at right angles to the baseline, so a shear does not
    // count as height: with the baseline along X, an up direction of (1, 1) gives 1.
    const double yScale = (yNew - xUnit * yNew.dotProduct(xUnit)).length();
    const double xScale = xNew.length();
    const bool hasAlignment = findGroup(11, kMarker) != nullptr;
    const OdGePoint3d p = transform * position();
    const OdGePoint3d a = transform * alignmentPoint();
    const double t = thickness();
    assertWriteEnabled();
    // Points and angle are stored relative to the normal, so it is written before them. The values
    // they need were read above, with the old normal.
    putNormal(kMarker, n, kOrder);
    setPosition(p);
    if (hasAlignment)
        setAlignmentPoint(a);
    setRotation(OdDbEntityUtil::ocsAngle(xNew, n));
    if (yScale > 0.0) {
        setHeight(height() * yScale);
        // The height already carries yScale, so the factor takes the ratio. Doubling everything
        // leaves the factor alone, while a stretch by 3 along the baseline multiplies it by 3.
        setWidthFactor(widthFactor() * xScale / yScale);
    }
    // The text's up direction against the new frame's: a mirror image.
    if (n.crossProduct(xUnit).dotProduct(yNew) < 0.0)
        mirrorInY(!isMirroredInY());
    // The dot product scales the thickness and turns its sign if the new normal points against the
    // transformed old one.
    if (t != 0.0)
        setThickness(t * (transform * oldNormal).dotProduct(n));
    return eOk;
}

// Answers the insertion snap with the anchor, or with the position for default alignment. Other
// modes add no point and still return eOk.
OdResult OdDbText::getOsnapPoints(OdDb::OsnapMode osnapMode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                  const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    if (osnapMode == OdDb::kOsModeIns)
        snapPoints.append(isDefaultAlignment() ? position() : alignmentPoint());
    return eOk;
}

OdResult OdDbText::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    plane.set(position(), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
