// The view of a sheet worked through one of its viewports: the points the
// user works with are the model's as that viewport shows it, and zooms and
// pans change the view the viewport shows.

#include "render/CHmView.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"

#include <algorithm>
#include <cmath>

namespace {

// The sheet's viewport the user works in the model through: the current one
// (CVPORT) when it is one of the sheet's own and is on; null on the paper.
OdDbViewportPtr WorkingViewport(OdDbDatabase* db)
{
    if (!db || db->getTILEMODE())
        return OdDbViewportPtr();
    try {
        const OdResBufPtr number = db->getSysVar(OdString(u"CVPORT"));
        if (number.isNull() || number->getInt16() <= 1)
            return OdDbViewportPtr();
        OdDbViewportPtr viewport = OdDbViewport::cast(db->activeViewportId().openObject());
        if (viewport.isNull() || !viewport->isOn() || !(viewport->height() > 0.0) || !(viewport->viewHeight() > 0.0))
            return OdDbViewportPtr();
        return viewport;
    } catch (const OdError&) {
        return OdDbViewportPtr();
    }
}

// The model onto the sheet as the viewport draws it (DrawViewports): the
// view's centre onto the viewport's, the view's height onto its height,
// turned by the view's twist.
OdGeMatrix3d ModelToPaper(const OdDbViewport& viewport)
{
    const double k = viewport.height() / viewport.viewHeight();
    const double twist = std::isfinite(viewport.twistAngle()) ? viewport.twistAngle() : 0.0;
    const double c = std::cos(twist) * k;
    const double s = std::sin(twist) * k;
    const OdGePoint2d from = viewport.viewCenter();
    const OdGePoint3d to = viewport.centerPoint();
    OdGeMatrix3d m;
    m.entry[0][0] = c;
    m.entry[0][1] = -s;
    m.entry[0][3] = to.x - (c * from.x - s * from.y);
    m.entry[1][0] = s;
    m.entry[1][1] = c;
    m.entry[1][3] = to.y - (s * from.x + c * from.y);
    return m;
}

} // namespace

bool CHmView::IsInputThroughViewport() const
{
    return m_sheet && !WorkingViewport(Database()).isNull();
}

OdGeMatrix3d CHmView::InputToWorldMatrix() const
{
    const OdDbViewportPtr viewport = m_sheet ? WorkingViewport(Database()) : OdDbViewportPtr();
    return viewport.isNull() ? OdGeMatrix3d() : ModelToPaper(*viewport);
}

double CHmView::DeviceToInputLength(double pixels) const
{
    const double length = DeviceToWorldLength(pixels);
    if (!m_sheet)
        return length;
    // Sheet units per model unit: the length of the turned x axis.
    const OdGeMatrix3d m = InputToWorldMatrix();
    const double scale = std::hypot(m.entry[0][0], m.entry[1][0]);
    return scale > 0.0 ? length / scale : length;
}

std::shared_ptr<CHmDrawingCache> CHmView::InputCache() const
{
    return IsInputThroughViewport() ? m_modelCache : m_cache;
}

OdGePoint3d CHmView::DeviceToInput(const QPointF& device) const
{
    if (!m_sheet)
        return DeviceToWorld(device);
    OdGePoint3d point = DeviceToWorld(device);
    point.transformBy(InputToWorldMatrix().inverse());
    point.z = 0.0;
    return point;
}

QPointF CHmView::InputToDevice(const OdGePoint3d& point) const
{
    if (!m_sheet)
        return WorldToDevice(point);
    OdGePoint3d shown = point;
    shown.transformBy(InputToWorldMatrix());
    return WorldToDevice(shown);
}

bool CHmView::ThroughViewport() const
{
    return !m_fitting && IsInputThroughViewport();
}

CHmView::Placed CHmView::NowPlaced() const
{
    if (ThroughViewport()) {
        const OdDbViewportPtr viewport = WorkingViewport(Database());
        if (!viewport.isNull())
            return Placed{viewport->viewCenter(), viewport->viewHeight(), viewport->objectId().stub()};
    }
    return Placed{Center(), FieldHeight()};
}

OdGePoint2d CHmView::InputCenter() const
{
    const OdDbViewportPtr viewport = ThroughViewport() ? WorkingViewport(Database()) : OdDbViewportPtr();
    return viewport.isNull() ? Center() : viewport->viewCenter();
}

double CHmView::InputFieldHeight() const
{
    const OdDbViewportPtr viewport = ThroughViewport() ? WorkingViewport(Database()) : OdDbViewportPtr();
    return viewport.isNull() ? FieldHeight() : viewport->viewHeight();
}

bool CHmView::SetInputView(const OdGePoint2d& center, double fieldHeight)
{
    if (ThroughViewport())
        return ChangeViewportView([&](const OdDbViewport&, OdGePoint2d& centre, double& height) {
            centre = center;
            height = fieldHeight;
            return true;
        });
    return SetView(center, fieldHeight);
}

bool CHmView::ChangeViewportView(const std::function<bool(const OdDbViewport&, OdGePoint2d&, double&)>& change)
{
    OdDbViewportPtr viewport = m_sheet ? WorkingViewport(Database()) : OdDbViewportPtr();
    if (viewport.isNull())
        return false;
    OdGePoint2d centre = viewport->viewCenter();
    double height = viewport->viewHeight();
    if (!change(*viewport, centre, height) || !Accept(centre, height))
        return false;
    // The viewport keeps its view as a window keeps its own: the drawing
    // saves it.
    viewport->keepView(centre, height);
    Forget();
    Changed();
    return true;
}

std::shared_ptr<CHmDrawingCache> CHmView::ModelCache()
{
    if (!m_modelCache && m_cache && m_cache->Database()) {
        m_modelCache = std::make_shared<CHmDrawingCache>(m_cache->Database());
        m_modelCache->SetForPaper(m_cache->IsForPaper());
    }
    return m_modelCache;
}

bool CHmView::ZoomViewport(double factor, const OdGePoint2d* about)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    return ChangeViewportView([&](const OdDbViewport& viewport, OdGePoint2d& centre, double& height) {
        if (about) {
            // The model under the sheet's point stays there.
            const OdGePoint3d at = ModelToPaper(viewport).inverse() * OdGePoint3d(about->x, about->y, 0.0);
            centre = OdGePoint2d(at.x + (centre.x - at.x) / factor, at.y + (centre.y - at.y) / factor);
        }
        height /= factor;
        return true;
    });
}

bool CHmView::ZoomViewportWindow(const OdGePoint2d& first, const OdGePoint2d& second)
{
    const double width = std::abs(second.x - first.x);
    const double height = std::abs(second.y - first.y);
    return ChangeViewportView([&](const OdDbViewport& viewport, OdGePoint2d& centre, double& field) {
        centre = OdGePoint2d((first.x + second.x) / 2.0, (first.y + second.y) / 2.0);
        field = std::max(height, width * viewport.height() / viewport.width());
        return true;
    });
}

bool CHmView::ZoomViewportExtents()
{
    const std::shared_ptr<CHmDrawingCache> model = ModelCache();
    OdGeExtents2d extents;
    if (!model || !model->Extents(extents))
        return false;
    return ChangeViewportView([&](const OdDbViewport& viewport, OdGePoint2d& centre, double& field) {
        const double width = extents.maxPoint().x - extents.minPoint().x;
        const double height = extents.maxPoint().y - extents.minPoint().y;
        centre = OdGePoint2d((extents.minPoint().x + extents.maxPoint().x) / 2.0,
                             (extents.minPoint().y + extents.maxPoint().y) / 2.0);
        // A little room round the model, as the view leaves its margin.
        field = std::max(height, width * viewport.height() / viewport.width()) * 1.02;
        if (!(field > 0.0))
            field = 1.0;
        return true;
    });
}

bool CHmView::PanViewport(double dx, double dy, bool onSheet)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    return ChangeViewportView([&](const OdDbViewport& viewport, OdGePoint2d& centre, double&) {
        // A move of the sheet moves the model in the viewport as it would
        // have moved the sheet.
        const OdGeVector3d along = onSheet ? ModelToPaper(viewport).inverse() * OdGeVector3d(dx, dy, 0.0)
                                           : OdGeVector3d(dx, dy, 0.0);
        centre = OdGePoint2d(centre.x - along.x, centre.y - along.y);
        return true;
    });
}
