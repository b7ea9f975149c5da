// The rubber band a module sets on the cursor: lines (mode 0) or boxes
// (mode 1) from fixed points, or from the running request's base point, to
// where the cursor stands, drawn on the document's view while the user
// moves until the module clears it. It is the input's own drawing, never
// part of the drawing.

#include "api/ZebInteractiveSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmTracker.h"
#include "render/CHmView.h"

#include <QPainter>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

namespace {

// Also the state of a new band, which draws nothing until Set gives it another mode.
constexpr int kClear = -1;
constexpr int kLines = 0;
constexpr int kBoxes = 1;
constexpr std::size_t kMostPoints = 2;

// Draws the band as a tracker of one document's input. It registers itself on construction and
// keeps only a guarded pointer to the input, which may be destroyed first; each use of that
// pointer therefore tests it.
class ZebRubberBand : public CHmTracker
{
public:
    explicit ZebRubberBand(CHmUserIOImpl& io) : m_manager(&io) { io.AddTracker(this, false); }
    ~ZebRubberBand() override
    {
        // If the input has gone, its pointer reads null and there is nothing left to unregister
        // from.
        if (m_manager)
            m_manager->RemoveTracker(this);
    }
    bool Alive() const { return !m_manager.isNull(); }

    // Replaces mode and points together and repaints at once, so a new band appears, or a cleared
    // one vanishes, without waiting for the cursor to move.
    void Set(int mode, std::vector<OdGePoint3d> points)
    {
        m_mode = mode;
        m_points = std::move(points);
        if (m_manager)
            m_manager->RepaintView();
    }

    void DrawTracker(QPainter& painter, const CHmHitTestInfo&) override
    {
        const CHmView* view = m_manager ? m_manager->GetActiveView() : nullptr;
        if (!view || m_mode == kClear)
            return;
        // Works on a copy, so the base point added below serves this one paint and the next paint
        // asks for the current one. With neither points nor a base point the loop draws nothing.
        std::vector<OdGePoint3d> from = m_points;
        OdGePoint3d base;
        if (from.empty() && m_manager->GetBasePoint(base))
            from.push_back(base);
        const OdGePoint3d cursor = m_manager->GetFinalPoint();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
        painter.setPen(QPen(QColor::fromRgb(view->Foreground()), 0));
        painter.setBrush(Qt::NoBrush);
        for (const OdGePoint3d& start : from) {
            const QPointF a = view->WorldToDevice(start);
            const QPointF b = view->WorldToDevice(cursor);
            // A box from (100, 80) to a cursor at (40, 20) would have width and height -60;
            // normalized makes it 60 by 60 from (40, 20). Its sides follow the screen axes, since
            // both corners are already device points.
            if (m_mode == kLines)
                painter.drawLine(a, b);
            else
                painter.drawRect(QRectF(a, b).normalized());
        }
    }

    QString GetName() const override { return QStringLiteral("ZebRubberBand"); }

private:
    QPointer<CHmUserIOImpl> m_manager;
    int m_mode = kClear;
    std::vector<OdGePoint3d> m_points;
};

// One band per document's input; a band whose input has gone is dropped.
ZebRubberBand& BandOf(CHmUserIOImpl& io)
{
    static std::map<const CHmUserIOImpl*, std::unique_ptr<ZebRubberBand>> bands;
    // The sweep must come before the lookup: the key is a bare address, and a new input could be
    // created where a destroyed one stood and would then find its dead band.
    for (auto it = bands.begin(); it != bands.end();)
        it = it->second->Alive() ? std::next(it) : bands.erase(it);
    std::unique_ptr<ZebRubberBand>& band = bands[&io];
    if (!band)
        band = std::make_unique<ZebRubberBand>(io);
    return *band;
}

// Serves setting and clearing alike. Everything is checked before the band is touched, so a
// refused call leaves the current band as it was. Clearing, too, needs a database and an active
// view.
int SetDragMode(ZebApi api, int mode, const zeb_resbufW* list)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        CHmUserIOImpl* io = wrapper.GetDatabase() ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
        if (!io)
            return int(ZEB_RTERROR);
        if (mode != kClear && mode != kLines && mode != kBoxes)
            return int(ZEB_RTERROR);
        // Points are turned into world coordinates now, so a later change of the user coordinate
        // system does not move a band already set.
        const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(wrapper.GetDatabase());
        std::vector<OdGePoint3d> points;
        for (const zeb_resbufW* record = list; record; record = record->rbnext) {
            // The size is tested before the push, so two points pass and a third record refuses
            // the whole call. An empty list is valid and means the request's base point.
            if ((record->restype != ZEB_RTPOINT && record->restype != ZEB_RT3DPOINT) || points.size() == kMostPoints)
                return int(ZEB_RTERROR);
            points.push_back(ucs.ToWorld(ZebCoords::PointOf(record->resval.rpoint)));
        }
        // The view is synchronised before it is tested, so that the test sees the current one.
        io->SyncActiveView();
        if (!io->GetActiveView())
            return int(ZEB_RTERROR);
        BandOf(*io).Set(mode, std::move(points));
        return int(ZEB_RTNORM);
    });
}

} // namespace

int Slot_SetRubberBandW(ZebApi api, int mode, const zeb_resbufW* points)
{
    return SetDragMode(api, mode, points);
}
int Slot_SetRubberBandA(ZebApi api, int mode, const zeb_resbufA* points)
{
    return ZebSlot::WithWideList(points, [&](const zeb_resbufW* wide) { return SetDragMode(api, mode, wide); });
}
int Slot_ClearRubberBand(ZebApi api)
{
    return SetDragMode(api, kClear, nullptr);
}
