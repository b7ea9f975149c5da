/*
 * Draws a block of a drawing into a QPainter or a new QImage. The image functions make and fill
 * the picture; odDbRenderToPainter then offers the work to a renderer set by the host and falls
 * back on renderBlock when there is none or it declines. renderBlock maps the view area to the
 * device and passes the entities to drawEntity, which draws text line by line and the rest as
 * sampled curves. The renderer pointer is the one state kept between calls.
 */
#include "drawing/OdDbRenderToImage.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdGeCurve3d.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiTextStyle.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Where drawing coordinates land on the device: the area's centre at the
// device's centre, one scale for both axes, y flipped.
class ViewMapping
{
public:
    // Width and height must be at least 1, which renderBlock checks. An area of 10 by 10 on a
    // device of 200 by 100 has aspect 2, so the field becomes 20 by 10 and the scale 10 pixels per
    // unit.
    ViewMapping(const OdGeExtents3d& area, int width, int height)
        : m_width(width), m_height(height)
    {
        const double aspect = double(width) / double(height);
        m_cx = (area.minPoint().x + area.maxPoint().x) / 2.0;
        m_cy = (area.minPoint().y + area.maxPoint().y) / 2.0;
        double fieldWidth = area.maxPoint().x - area.minPoint().x;
        const double fieldHeight = area.maxPoint().y - area.minPoint().y;
        // Widen the narrower side so the whole area shows.
        fieldWidth = std::max(fieldWidth, fieldHeight * aspect);
        // A single point has no size: show a unit around it rather than
        // dividing by zero.
        if (!(fieldWidth > 0.0))
            fieldWidth = std::max(1.0, aspect);
        // Both sides are now above zero, as toDevice divides by them. For a single point, a device
        // of 200 by 100 gets a field of 2 by 1 and one of 100 by 200 a field of 1 by 2.
        m_fieldWidth = fieldWidth;
        m_fieldHeight = fieldWidth / aspect;
    }

    // The z coordinate is ignored: the view is from straight above. With a field of 20 by 10
    // centred on the origin and a device of 200 by 100, the point (5, 2.5) lands at (150, 25).
    QPointF toDevice(const OdGePoint3d& p) const
    {
        return QPointF(((p.x - m_cx) / m_fieldWidth + 0.5) * m_width,
                       m_height - ((p.y - m_cy) / m_fieldHeight + 0.5) * m_height);
    }
    // Device pixels per drawing unit.
    double scale() const { return m_width / m_fieldWidth; }
    // Half the diagonal of the visible field, in drawing units.
    double reach() const { return std::hypot(m_fieldWidth, m_fieldHeight) / 2.0; }
    OdGePoint3d center() const { return OdGePoint3d(m_cx, m_cy, 0.0); }

private:
    int m_width;
    int m_height;
    double m_cx = 0.0;
    double m_cy = 0.0;
    // In the proportions of the device, so a scale taken from the width holds for the height too.
    double m_fieldWidth = 1.0;
    double m_fieldHeight = 1.0;
};

// Qt's lightness runs from 0 to 255, so this splits it in the middle.
bool isLight(const QColor& colour)
{
    return colour.lightness() > 127;
}

// The index is cut to 8 bits; resolveColour passes values from 1 to 255. Red sits in bits 16 to 23
// and blue in the lowest eight.
QColor paletteColour(int index)
{
    const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index));
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The colour of one colour value, with white standing for the foreground
// (index 7) and for "by block".
QColor resolveColour(const OdCmEntityColor& colour, const QColor& background)
{
    // Chosen against the background, so entities in the foreground colour stay visible on both
    // light and dark pictures.
    const QColor foreground = isLight(background) ? QColor(Qt::black) : QColor(Qt::white);
    if (colour.isByColor())
        return QColor(colour.red(), colour.green(), colour.blue());
    if (colour.isByACI()) {
        const int index = colour.colorIndex();
        if (index == OdCmEntityColor::kACIforeground || index < 1 || index > 255)
            return foreground;
        return paletteColour(index);
    }
    return foreground;
}

// The colour is set just for a visible entity, so visible has to be tested first.
struct EntityLook
{
    bool visible = true;
    QColor colour;
};

// Hidden means invisible itself, or on a layer that is off or frozen. A colour by layer is
// replaced by the layer's colour; if the layer cannot be opened, resolveColour turns it into the
// foreground.
EntityLook lookOf(const OdDbEntity& entity, const QColor& background)
{
    EntityLook look;
    if (entity.visibility() == OdDb::kInvisible) {
        look.visible = false;
        return look;
    }
    OdCmEntityColor colour = entity.entityColor();
    OdSmartPtr<OdDbLayerTableRecord> layer;
    const OdDbObjectId layerId = entity.layerId();
    if (!layerId.isNull())
        layer = OdDbLayerTableRecord::cast(layerId.openObject().get());
    if (!layer.isNull()) {
        if (layer->isOff() || layer->isFrozen()) {
            look.visible = false;
            return look;
        }
        if (colour.isByLayer())
            colour = layer->color().entityColor();
    }
    look.colour = resolveColour(colour, background);
    return look;
}

// The part of a curve worth sampling: unbounded lines are cut to the
// stretch that can reach the visible field.
bool sampleRange(const OdGeCurve3d& curve, const ViewMapping& view, double& from, double& to)
{
    from = curve.startParam();
    to = curve.endParam();
    if (std::isfinite(from) && std::isfinite(to))
        return true;
    // For a ray with start 0, a view centre at parameter 40 and a view reach of 25, the stretch is
    // 0 to 91. With the centre at -200 the end would be -149, before the start, and nothing is
    // drawn. Adding a length to a parameter fits curves whose parameter is a distance, as a ray's
    // is.
    const double middle = curve.paramOf(view.center());
    const double reach = view.reach() * 2.0 + 1.0;
    if (!std::isfinite(middle))
        return false;
    from = std::isfinite(from) ? from : middle - reach;
    to = std::isfinite(to) ? to : middle + reach;
    return from < to;
}

void drawCurve(QPainter& painter, const OdGeCurve3d& curve, const ViewMapping& view)
{
    double from = 0.0;
    double to = 0.0;
    if (!sampleRange(curve, view, from, to))
        return;
    // Straight curves need just their two end points.
    int segments = 1;
    const OdGeCurve3d::Type type = curve.type();
    if (type != OdGeCurve3d::kLine && type != OdGeCurve3d::kRay && type != OdGeCurve3d::kLineSeg) {
        // About one segment per two pixels of length, within reason.
        const double pixels = curve.length(from, to) * view.scale();
        // A curve 300 pixels long gets 150 segments, one of 10 pixels the least, 8, and one of
        // 10000 the most, 2048.
        segments = int(std::clamp(pixels / 2.0, 8.0, 2048.0));
    }
    QPolygonF polygon;
    polygon.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i)
        polygon << view.toDevice(curve.evalPoint(from + (to - from) * i / segments));
    // A line whose ends meet has no length to draw, so it is marked as a point. Curved types have
    // at least nine points and do not come here.
    if (polygon.size() == 2 && polygon[0] == polygon[1])
        painter.drawPoint(polygon[0]);
    else
        painter.drawPolyline(polygon);
}

// Paints what a text drawn through the host arrives as: outlines in the
// pen, areas filled with the pen's colour.
class PainterGeometry : public OdGiConveyorGeometry
{
public:
    PainterGeometry(QPainter& painter, const std::function<QPointF(const OdGePoint3d&)>& toDevice)
        : m_painter(painter), m_toDevice(toDevice)
    {
    }

    void polylineProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*, const OdGeVector3d*,
                      OdGsMarker) override
    {
        m_painter.drawPolyline(toDevice(numPoints, vertexList));
    }
    void polygonProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*,
                     const OdGeVector3d*) override
    {
        // The brush takes the pen's colour before the pen is switched off, and restore brings the
        // pen back for the next outline. The odd-even rule leaves holes open where one contour
        // lies within another.
        m_painter.save();
        m_painter.setBrush(m_painter.pen().color());
        m_painter.setPen(Qt::NoPen);
        m_painter.drawPolygon(toDevice(numPoints, vertexList), Qt::OddEvenFill);
        m_painter.restore();
    }

private:
    QPolygonF toDevice(int32_t numPoints, const OdGePoint3d* vertexList) const
    {
        QPolygonF polygon;
        polygon.reserve(numPoints);
        for (int32_t i = 0; i < numPoints; ++i)
            polygon << m_toDevice(vertexList[i]);
        return polygon;
    }

    QPainter& m_painter;
    // Held by reference, like the painter: both must outlive this object, so it must not be given
    // a temporary function.
    const std::function<QPointF(const OdGePoint3d&)>& m_toDevice;
};

void drawTextLine(QPainter& painter, const QString& text, const OdGePoint3d& origin, const OdGeVector3d& direction,
                  double height, const ViewMapping& view)
{
    const std::function<QPointF(const OdGePoint3d&)> toDevice = [&view](const OdGePoint3d& p) {
        return view.toDevice(p);
    };
    odDbDrawTextLine(painter, text, origin, direction, height, view.scale(), toDevice);
}

void drawText(QPainter& painter, const OdDbText& text, const ViewMapping& view)
{
    OdGePoint3dArray corners;
    // The first corner serves as the start of the baseline and the second gives the direction of
    // writing.
    text.getBoundingPoints(corners);
    if (corners.size() < 2)
        return;
    // Text without width has two equal corners and no direction to take from them, so its rotation
    // is used.
    OdGeVector3d direction = corners[1] - corners[0];
    if (direction.length() <= 0.0)
        direction = OdGeVector3d(std::cos(text.rotation()), std::sin(text.rotation()), 0.0);
    drawTextLine(painter, QString(text.textString()), corners[0], direction.normal(), text.height(), view);
}

void drawMText(QPainter& painter, const OdDbMText& text, const ViewMapping& view)
{
    OdGePoint3dArray corners;
    text.getBoundingPoints(corners);
    if (corners.size() < 4)
        return;
    // The corners are used as start of the top edge, its end, and a point below the start. The
    // text's own direction stands in for a top edge of no length.
    OdGeVector3d direction = corners[1] - corners[0];
    if (direction.length() <= 0.0)
        direction = text.direction();
    if (direction.length() <= 0.0)
        return;
    direction = direction.normal();
    OdGeVector3d down = corners[2] - corners[0];
    // Without a height to measure, down is the direction turned a quarter clockwise: (1, 0) gives
    // (0, -1).
    down = down.length() > 0.0 ? down.normal() : OdGeVector3d(direction.y, -direction.x, 0.0);
    const double height = text.textHeight();
    // From baseline to baseline: height 3 and factor 1 give 5. The floor of 0.25 keeps lines apart
    // when the factor is zero or negative.
    const double pitch = height * 5.0 / 3.0 * std::max(0.25, text.lineSpacingFactor());
    const QStringList lines = QString(text.text()).split(QLatin1Char('\n'));
    // One text height below the top edge: with height 3, pitch 5 and the top at y = 100, the
    // baselines lie at 97, 92, 87.
    OdGePoint3d baseline = corners[0] + down * height;
    for (const QString& line : lines) {
        drawTextLine(painter, line, baseline, direction, height, view);
        // Also after an empty line, which draws nothing but keeps its place.
        baseline += down * pitch;
    }
}

void drawEntity(QPainter& painter, const OdDbEntity& entity, const ViewMapping& view, const QColor& background)
{
    const EntityLook look = lookOf(entity, background);
    if (!look.visible)
        return;
    painter.setPen(QPen(look.colour, 0)); // cosmetic: one pixel at any scale
    // Texts are caught before the general path below, as they are drawn from their characters and
    // not from curves.
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(&entity)) {
        drawText(painter, *text, view);
        return;
    }
    if (const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(&entity)) {
        drawMText(painter, *mtext, view);
        return;
    }
    // A layout's overall viewport stands for the sheet itself and has no
    // border of its own to show.
    if (const OdDbViewport* viewport = dynamic_cast<const OdDbViewport*>(&entity))
        if (odDbIsOverallViewport(*viewport))
            return;
    // An entity that gives no path leaves no mark in the picture.
    OdDbCurvePath path;
    if (!entity.getCurvePath(path))
        return;
    for (size_t i = 0; i < path.numPieces(); ++i)
        drawCurve(painter, path.piece(i), view);
}

} // namespace

// Offers the line to the host's text hook and draws it with the painter's own font when the hook
// does not take it. The scale must agree with toDevice: it sets the font size, while toDevice sets
// place and angle. The callers here pass a direction of length one.
void odDbDrawTextLine(QPainter& painter, const QString& text, const OdGePoint3d& origin,
                      const OdGeVector3d& direction, double height, double scale,
                      const std::function<QPointF(const OdGePoint3d&)>& toDevice)
{
    // Text far below a pixel is unreadable; far above the picture, pointless.
    const double pixelHeight = height * scale;
    // Written as a negated comparison so that a height that is not a number is refused as well. A
    // height of 2.5 at 0.3 pixels per unit gives 0.75 and is skipped.
    if (text.isEmpty() || !(pixelHeight >= 1.0) || pixelHeight > 1e5)
        return;
    OdGiTextStyle style;
    style.setTextSize(height);
    style.setFilled(true);
    PainterGeometry geometry(painter, toDevice);
    // A named copy, because the hook is handed a pointer into it; the length counts UTF-16 units,
    // not characters.
    const std::u16string characters = text.toStdU16String();
    // The direction turned a quarter to the left in the drawing plane: (1, 0) gives (0, 1).
    const OdGeVector3d up(-direction.y, direction.x, 0.0);
    if (odDbDrawTextThroughHook(&geometry, origin, direction, up, characters.c_str(), int32_t(characters.size()),
                                false, &style))
        return;
    const QPointF start = toDevice(origin);
    // Measured between two mapped points, so the angle already includes the flip of y. Text rising
    // at 30 degrees in the drawing gets -30 here, which Qt, turning clockwise, shows as rising.
    const QPointF along = toDevice(origin + direction) - start;
    // Sized in pixels, so the device's resolution does not matter: capitals 14 pixels high need an
    // em of 20. Qt refuses a pixel size below 1, hence the floor.
    QFont font = painter.font();
    // Capital letters are about 0.7 of the font's em.
    font.setPixelSize(std::max(1, int(std::lround(pixelHeight / 0.7))));
    painter.save();
    painter.setFont(font);
    painter.translate(start);
    painter.rotate(std::atan2(along.y(), along.x()) * 180.0 / M_PI);
    // Qt puts the left end of the baseline at this point, which the translation has moved to the
    // start of the line.
    painter.drawText(QPointF(0.0, 0.0), text);
    painter.restore();
}

namespace {

// Draws the block's entities, or when only is given just those of them it
// names.
void renderBlock(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter, const QColor& background,
                 const OdDbObjectId& blockId, const std::unordered_set<OdDbObjectId>* only)
{
    // A painter that is not active has no device, and its size is needed for the mapping.
    if (!db || !viewArea.isValidExtents() || !painter.device())
        return;
    const int width = painter.device()->width();
    const int height = painter.device()->height();
    if (width < 1 || height < 1)
        return;
    // A null block id means model space.
    const OdDbObjectId id = blockId.isNull() ? db->getModelSpaceId() : blockId;
    OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::cast(id.openObject().get());
    if (block.isNull())
        return;
    const ViewMapping view(viewArea, width, height);
    // Paired with the restore at the end, so the caller's pen and render hints come back
    // unchanged.
    painter.save();
    // Hard edges keep each pixel either the entity's colour or untouched.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Entities are painted in the iterator's order, later ones over earlier ones. The id is tested
    // before the entity is asked for, so those outside the set cost little.
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        if (only && only->count(it->objectId()) == 0)
            continue;
        OdDbEntityPtr entity = it->entity();
        if (!entity.isNull())
            drawEntity(painter, *entity, view, background);
    }
    painter.restore();
}

// Returns a reference, so setting and reading share one pointer. As a static inside the function
// it is ready on first use, even if that comes while other globals are still being set up.
OdDbPictureRenderer& pictureRenderer()
{
    static OdDbPictureRenderer renderer = nullptr;
    return renderer;
}

} // namespace

// A null renderer brings back the built-in drawing.
void odDbSetPictureRenderer(OdDbPictureRenderer renderer)
{
    pictureRenderer() = renderer;
}

void odDbRenderToPainter(OdDbDatabase* db, const OdGeExtents3d& viewArea, QPainter& painter,
                         const QColor& background, const OdDbObjectId& blockId)
{
    // False from the renderer means it declined; the built-in drawing then runs on the same
    // painter.
    if (OdDbPictureRenderer renderer = pictureRenderer())
        if (renderer(db, viewArea, painter, background, blockId))
            return;
    renderBlock(db, viewArea, painter, background, blockId, nullptr);
}

// Goes straight to renderBlock, so a renderer set by the host has no part in it. Ids that are not
// in the block are ignored, and an empty list gives a picture of the background alone, not of the
// whole block.
QImage odDbRenderObjectsToImage(OdDbDatabase* db, const OdGeExtents3d& viewArea, const QSize& size,
                                const QColor& background, const OdDbObjectIdArray& objects,
                                const OdDbObjectId& blockId)
{
    if (size.width() < 1 || size.height() < 1)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) // too large to allocate
        return image;
    image.fill(background);
    const std::unordered_set<OdDbObjectId> only(objects.begin(), objects.end());
    QPainter painter(&image);
    renderBlock(db, viewArea, painter, background, blockId, &only);
    // Painting has to end before the image is handed out.
    painter.end();
    return image;
}

QImage odDbRenderToImage(OdDbDatabase* db, const OdGeExtents3d& viewArea, const QSize& size,
                         const QColor& background, const OdDbObjectId& blockId)
{
    if (size.width() < 1 || size.height() < 1)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) // too large to allocate
        return image;
    // The pixels of a new QImage are uninitialised, and the renderers draw over what is there, so
    // the background goes in first.
    image.fill(background);
    QPainter painter(&image);
    odDbRenderToPainter(db, viewArea, painter, background, blockId);
    painter.end();
    return image;
}

QImage odDbRenderToImage(OdDbDatabase* db, const OdGePoint2d& viewCenter, double viewHeight, const QSize& size,
                         const QColor& background, const OdDbObjectId& blockId)
{
    // Tested here as well, because the height is a divisor below.
    if (size.width() < 1 || size.height() < 1)
        return QImage();
    // The sign of the height is dropped, and a height that is not finite counts as zero, which
    // shrinks the area to a point. Height 10 on a picture of 200 by 100 gives half sizes of 5 and
    // 10, an area of 20 by 10.
    const double halfHeight = std::isfinite(viewHeight) ? std::abs(viewHeight) / 2.0 : 0.0;
    const double halfWidth = halfHeight * size.width() / size.height();
    const OdGeExtents3d area(OdGePoint3d(viewCenter.x - halfWidth, viewCenter.y - halfHeight, 0.0),
                             OdGePoint3d(viewCenter.x + halfWidth, viewCenter.y + halfHeight, 0.0));
    return odDbRenderToImage(db, area, size, background, blockId);
}
