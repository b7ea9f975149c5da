/*
 * Keeps an embedded object's frame and data as groups in the kMarker section of the entity. The
 * frame is stored as two points, 10 and 11; position derives the other two corners, and the
 * extents, the outline and transformBy start from it. The data is cut into 310 groups that go with
 * the byte count in 90, and compoundDocument joins them again for getCompoundDocument.
 */
#include "drawing/OdDbOle2Frame.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdStreamBuf.h"

ODDB_DEFINE_MEMBERS(OdDbOle2Frame)

namespace {

const int kOrder[] = {70, 3, 10, 11, 71, 72, 90, 310, 1};
// Bytes per binary group: 254 hexadecimal digits.
const int kChunk = 127;

} // namespace

void OdDbOle2Frame::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 2));
    groups.push_back(OdDxfGroup::fromString(3, QString()));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 1.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(11, 1.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, kEmbedded));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInt32(90, 0));
    groups.push_back(OdDxfGroup::fromString(1, QStringLiteral("OLE")));
}

void OdDbOle2Frame::position(OdRectangle3d& rectangle) const
{
    // Each derived corner takes x from one stored corner, and y and z from the other: (0, 1, 0)
    // and (1, 0, 0) give upRight (1, 1, 0) and lowLeft (0, 0, 0).
    const OdGePoint3d a = getPoint3d(kMarker, 10), b = getPoint3d(kMarker, 11);
    rectangle.upLeft = a;
    rectangle.lowRight = b;
    rectangle.upRight = OdGePoint3d(b.x, a.y, a.z);
    rectangle.lowLeft = OdGePoint3d(a.x, b.y, b.z);
}

void OdDbOle2Frame::setPosition(const OdRectangle3d& rectangle)
{
    assertWriteEnabled();
    putPoint(kMarker, 10, rectangle.upLeft, kOrder);
    putPoint(kMarker, 11, rectangle.lowRight, kOrder);
}

void OdDbOle2Frame::setCompoundDocument(OdUInt32 size, OdStreamBuf& stream)
{
    QByteArray data(int(size), Qt::Uninitialized);
    // The bytes are read before any group changes, so an exception from the stream leaves the old
    // data and size in place.
    if (size)
        stream.getBytes(data.data(), size);
    assertWriteEnabled();
    putInt32(kMarker, 90, OdInt32(size), kOrder);
    OdDxfGroupList chunks;
    // 300 bytes become chunks of 127, 127 and 46; size 0 makes none, and replaceRun then gets an
    // empty list.
    for (int offset = 0; offset < data.size(); offset += kChunk)
        chunks.push_back(OdDxfGroup::fromBinary(310, data.mid(offset, kChunk)));
    replaceRun(kMarker, 90, 310, chunks);
}

QByteArray OdDbOle2Frame::compoundDocument() const
{
    QByteArray data;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return data;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 310)
            data += list[i].toBinary();
    return data;
}

void OdDbOle2Frame::getCompoundDocument(OdStreamBuf& stream) const
{
    const QByteArray data = compoundDocument();
    if (!data.isEmpty())
        stream.putBytes(data.constData(), OdUInt32(data.size()));
}

OdUInt32 OdDbOle2Frame::getCompoundDocumentDataSize() const
{
    // This is the stored count, not a sum over the 310 groups; the size of compoundDocument()
    // measures those.
    return OdUInt32(getInt32(kMarker, 90));
}

OdDbOle2Frame::Type OdDbOle2Frame::getType() const
{
    const int t = getInt16(kMarker, 71);
    // The range is checked before the cast, so a stored 0 or 7 comes back as kUnknown.
    return t >= kLink && t <= kStatic ? Type(t) : kUnknown;
}

OdString OdDbOle2Frame::userType() const
{
    return getString(kMarker, 3);
}

void OdDbOle2Frame::setUserType(const OdString& type)
{
    putString(kMarker, 3, type, kOrder);
}

bool OdDbOle2Frame::getCurvePath(OdDbCurvePath& path) const
{
    OdRectangle3d r;
    position(r);
    const OdGePoint3d corners[4] = {r.lowLeft, r.lowRight, r.upRight, r.upLeft};
    // The modulo joins the last corner back to the first. Coinciding corners give no piece, so a
    // frame collapsed to one point adds nothing to the path.
    for (int i = 0; i < 4; ++i)
        if (!corners[i].isEqualTo(corners[(i + 1) % 4]))
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(corners[i], corners[(i + 1) % 4]));
    path.setClosed(true);
    return !path.isEmpty();
}

OdResult OdDbOle2Frame::getGeomExtents(OdGeExtents3d& extents) const
{
    OdRectangle3d r;
    position(r);
    extents = OdGeExtents3d();
    extents.addPoint(r.upLeft).addPoint(r.upRight).addPoint(r.lowLeft).addPoint(r.lowRight);
    return eOk;
}

OdResult OdDbOle2Frame::transformBy(const OdGeMatrix3d& transform)
{
    OdRectangle3d r;
    position(r);
    // Two corners are enough, as setPosition stores no others; the next position call derives the
    // rest from them.
    r.upLeft = transform * r.upLeft;
    r.lowRight = transform * r.lowRight;
    setPosition(r);
    return eOk;
}
