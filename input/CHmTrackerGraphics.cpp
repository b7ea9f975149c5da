/*
 * Paints a tracker's preview drawables over a view and answers camera queries from the last paint.
 * Paint first copies the view's centre and field size, then hands each registered drawable a
 * PainterDraw, which receives its lines and polygons, maps the points through a transform stack to
 * device coordinates and passes them to the QPainter. The list holds bare pointers, so a drawable
 * must be erased before it is destroyed.
 */
#include "input/CHmTrackerGraphics.h"

#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiDrawable.h"
#include "drawing/OdGiWorldDraw.h"
#include "render/CHmView.h"

#include <QtGui/QPainter>
#include <QtGui/QPolygonF>

#include <algorithm>
#include <exception>

namespace {

// Draws what a drawable draws in the input's coordinates (the model's
// through a sheet's viewport) onto the view's device.
class PainterDraw : public OdGiWorldDraw, public OdGiConveyorGeometry
{
public:
    PainterDraw(QPainter& painter, const CHmView& view) : m_painter(painter), m_view(view)
    {
        m_transforms.push_back(view.InputToWorldMatrix());
    }

    OdGiConveyorGeometry* geometry() const override { return const_cast<PainterDraw*>(this); }

    void pushModelTransform(const OdGeMatrix3d& transform) override
    {
        // The new transform goes on the right, so points pass through the innermost one first and
        // the input-to-world matrix last.
        m_transforms.push_back(m_transforms.back() * transform);
    }
    void popModelTransform() override
    {
        // The bottom matrix stays even after an unmatched pop, since Device reads back() and needs
        // an entry.
        if (m_transforms.size() > 1)
            m_transforms.pop_back();
    }
    void draw(const OdGiDrawable* drawable) override
    {
        // A nested drawable draws through this same object and so inherits the transforms pushed
        // so far.
        if (drawable)
            drawable->worldDraw(this);
    }

    void polylineProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*, const OdGeVector3d*,
                      OdGsMarker) override
    {
        const QPolygonF device = Device(numPoints, vertexList);
        if (device.size() >= 2)
            m_painter.drawPolyline(device);
    }
    void polygonProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*,
                     const OdGeVector3d*) override
    {
        const QPolygonF device = Device(numPoints, vertexList);
        if (device.size() >= 2)
            m_painter.drawPolygon(device);
    }

private:
    QPolygonF Device(int32_t count, const OdGePoint3d* points) const
    {
        QPolygonF device;
        if (!points || count < 1)
            return device;
        device.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            OdGePoint3d world = points[i];
            world.transformBy(m_transforms.back());
            device.append(m_view.WorldToDevice(world));
        }
        return device;
    }

    QPainter& m_painter;
    const CHmView& m_view;
    std::vector<OdGeMatrix3d> m_transforms;
};

} // namespace

bool CHmTrackerGraphics::add(OdGiDrawable* drawable)
{
    if (!drawable)
        return false;
    // A repeated add still returns true; false is kept for null.
    if (std::find(m_drawables.begin(), m_drawables.end(), drawable) == m_drawables.end())
        m_drawables.push_back(drawable);
    return true;
}

bool CHmTrackerGraphics::erase(OdGiDrawable* drawable)
{
    const auto found = std::find(m_drawables.begin(), m_drawables.end(), drawable);
    if (found == m_drawables.end())
        return false;
    m_drawables.erase(found);
    return true;
}

void CHmTrackerGraphics::Paint(QPainter& painter, const CHmView& view)
{
    m_center = view.Center();
    m_fieldWidth = view.FieldWidth();
    m_fieldHeight = view.FieldHeight();
    // Width 0 gives a cosmetic pen, one pixel wide at whatever zoom; without a brush, polygons
    // come out as outlines.
    painter.setPen(QPen(QColor::fromRgb(view.Foreground()), 0));
    painter.setBrush(Qt::NoBrush);
    for (OdGiDrawable* drawable : m_drawables) {
        // A new object per drawable starts from a fresh stack, so a push left open by one, or by
        // an exception, cannot shift the next.
        PainterDraw draw(painter, view);
        try {
            drawable->worldDraw(&draw);
        } catch (const OdError&) {
            // A preview that cannot draw (its object went) shows nothing.
        } catch (const std::exception&) {
        }
    }
}

OdGePoint3d CHmTrackerGraphics::target() const
{
    return OdGePoint3d(m_center.x, m_center.y, 0.0);
}

OdGePoint3d CHmTrackerGraphics::position() const
{
    // One unit above the target: it conveys the viewing direction, not a real distance.
    return target() + OdGeVector3d::kZAxis;
}

OdGeVector3d CHmTrackerGraphics::upVector() const
{
    return OdGeVector3d::kYAxis;
}

double CHmTrackerGraphics::fieldWidth() const
{
    return m_fieldWidth;
}

double CHmTrackerGraphics::fieldHeight() const
{
    return m_fieldHeight;
}

bool CHmTrackerGraphics::viewExtents(OdGeExtents3d& extents) const
{
    // Written as a negated comparison so that NaN fails too. Before the first paint both sizes are
    // 0, and extents is left untouched. A field of 10 by 4 gives (-5, -2) to (5, 2).
    if (!(m_fieldWidth > 0.0) || !(m_fieldHeight > 0.0))
        return false;
    // In eye coordinates the view is centred on its target.
    extents = OdGeExtents3d(OdGePoint3d(-m_fieldWidth / 2.0, -m_fieldHeight / 2.0, 0.0),
                            OdGePoint3d(m_fieldWidth / 2.0, m_fieldHeight / 2.0, 0.0));
    return true;
}
