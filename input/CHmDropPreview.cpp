/*
 * Turns dragged objects into point chains that can be drawn at the cursor. HmDropOutlines first
 * checks the drag's marker text, then takes entities from the target's own database or hands a
 * local file to FileOutlines. Both routes pass each entity through Add, which gets its shape from
 * HmOutlineOf and shifts it by the base point. FileOutlines keeps its last result in a static, so
 * repeated calls during one drag do not read the drawing again.
 */
#include "input/CHmDropPreview.h"

#include "commands/HmInsertCommands.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdError.h"
#include "drawing/OdGeExtents3d.h"
#include "kernel/CHmDocument.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <cmath>

namespace {

// More objects than this are previewed by the first ones only.
constexpr size_t kMostObjects = 5000;
// Steps for a full circle; ArcOutline gives shorter arcs a proportional share.
constexpr int kArcSteps = 48;

// Angles are in radians and a negative sweep runs clockwise. A sweep of pi/2 gives 48 / 4 = 12
// steps, hence 13 points, because both ends are included. The minimum of two steps keeps a tiny
// arc from losing its middle point.
CHmOutline ArcOutline(const OdGePoint3d& centre, double radius, double start, double sweep)
{
    CHmOutline points;
    const int steps = std::max(2, int(std::ceil(kArcSteps * std::fabs(sweep) / (2 * M_PI))));
    for (int i = 0; i <= steps; ++i) {
        const double angle = start + sweep * i / steps;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
    }
    return points;
}

} // namespace

CHmOutline HmOutlineOf(const OdDbEntity& entity)
{
    if (const auto* line = dynamic_cast<const OdDbLine*>(&entity))
        return {line->startPoint(), line->endPoint()};
    if (const auto* arc = dynamic_cast<const OdDbArc*>(&entity))
        return ArcOutline(arc->center(), arc->radius(), arc->startAngle(), arc->totalAngle());
    if (const auto* circle = dynamic_cast<const OdDbCircle*>(&entity))
        return ArcOutline(circle->center(), circle->radius(), 0.0, 2 * M_PI);
    if (const auto* polyline = dynamic_cast<const OdDbPolyline*>(&entity)) {
        CHmOutline points;
        for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
            OdGePoint3d point;
            polyline->getPointAt(i, point);
            points.push_back(point);
        }
        // A closed polyline does not store its start twice, so the closing segment needs the first
        // vertex again.
        if (polyline->isClosed() && !points.empty())
            points.push_back(points.front());
        return points;
    }
    OdGeExtents3d box;
    if (entity.getGeomExtents(box) != eOk)
        return {};
    const OdGePoint3d low = box.minPoint();
    const OdGePoint3d high = box.maxPoint();
    // Five points, the first repeated to close the rectangle, all at the box's lowest z.
    return {low, OdGePoint3d(high.x, low.y, low.z), OdGePoint3d(high.x, high.y, low.z), OdGePoint3d(low.x, high.y, low.z),
            low};
}

namespace {

// With base (10, 5, 0) a point at (12, 9, 0) becomes (2, 4, 0). Outlines of fewer than two points
// have no segment to draw and are dropped, so they do not count towards kMostObjects either.
void Add(std::vector<CHmOutline>& outlines, const OdDbEntity& entity, const OdGePoint3d& base)
{
    CHmOutline outline = HmOutlineOf(entity);
    for (OdGePoint3d& point : outline)
        point = OdGePoint3d(point.x - base.x, point.y - base.y, point.z - base.z);
    if (outline.size() >= 2)
        outlines.push_back(std::move(outline));
}

// The stream version has to match the one the data was written with. Missing or damaged data gives
// a default value, such as an empty list, instead of a half-read one.
template <class Value>
Value Unstreamed(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QDataStream stream(&copy, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    Value value;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : Value();
}

// The last drawing file read for a preview, kept while the same file is
// dragged.
struct ReadFile
{
    QString path;
    std::vector<CHmOutline> outlines;
};

std::vector<CHmOutline> FileOutlines(const QString& path)
{
    static ReadFile last;
    if (last.path == path)
        return last.outlines;
    // The path is stored before reading, so a file that fails to read is remembered with no
    // outlines and not tried again on the next call.
    last = ReadFile{path, {}};
    try {
        OdDbDatabasePtr drawing = oddbCreateDatabase(nullptr, false);
        drawing->readFile(OdString(path));
        OdResBufPtr insbase = drawing->getSysVar(OdString(u"INSBASE"));
        const OdGePoint3d base = insbase ? insbase->getPoint3d() : OdGePoint3d();
        OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done() && last.outlines.size() < kMostObjects;
             it->step())
            if (OdDbEntityPtr entity = it->entity())
                Add(last.outlines, *entity, base);
    } catch (const OdError&) {
        // Drops what was gathered before the error, so a partial drawing is not shown.
        last.outlines.clear();
    }
    return last.outlines;
}

} // namespace

std::vector<CHmOutline> HmDropOutlines(CHmDocument* target, const QMimeData* data)
{
    if (!target || !data || data->text().compare(QLatin1String("._DROPGEOMETRY"), Qt::CaseInsensitive) != 0)
        return {};
    OdDbDatabase* database = dynamic_cast<OdDbDatabase*>(target->GetHmDatabase());
    const QString identity = QString::fromUtf8(data->data(QStringLiteral("DATABASE")));
    // Handles only mean something inside their own database, so the identities must match; an
    // empty one never does.
    if (database && !identity.isEmpty() && identity == HmDrawingDragIdentity(database)) {
        const QVector<double> at = Unstreamed<QVector<double>>(data->data(QStringLiteral("BASE_POINT")));
        // Anything but three coordinates puts the base at the origin.
        const OdGePoint3d base = at.size() == 3 ? OdGePoint3d(at[0], at[1], at[2]) : OdGePoint3d();
        std::vector<CHmOutline> outlines;
        for (const QVariant& handle : Unstreamed<QVariantList>(data->data(QStringLiteral("ENTITIES")))) {
            if (outlines.size() >= kMostObjects)
                break;
            const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle{OdString(handle.toString())});
            // A handle may no longer lead to a live object; the others are still previewed.
            if (id.isNull() || id.isErased())
                continue;
            if (OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get()))
                Add(outlines, *entity, base);
        }
        return outlines;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return FileOutlines(urls.first().toLocalFile());
}
