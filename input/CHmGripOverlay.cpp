/*
 * Draws grips, stretch previews and drag outlines on a transparent child widget laid over the
 * drawing view, and passes the selection to the view for highlighting. Grips are computed afresh
 * from the main selection set at each use, and hit testing, preview and painting all go through
 * that same list. Callers feed in the cursor, the hot grip and the dragged outlines; each of these
 * setters stores its value and asks for a repaint. As event filter on the view, the overlay sees
 * the view's paint event before the view does, which is when changed highlighting is handed over.
 */
#include "input/CHmGripOverlay.h"

#include "commands/HmGripPoints.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "render/CHmView.h"
#include "render/CHmViewWidget.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The index is clamped before it is narrowed to eight bits; a setting of 256 would otherwise wrap
// to 0, while here it becomes 255.
QColor GripColour(const char16_t* variable, int fallback)
{
    const int index = std::clamp(HmInputAppInt(variable, fallback), 1, 255);
    const OdUInt32 rgb = OdCmEntityColor::lookUpRGB(OdUInt8(index));
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

} // namespace

CHmGripOverlay::CHmGripOverlay(CHmDocument* document, QWidget* view) : QWidget(view), m_document(document)
{
    setObjectName(QStringLiteral("GripOverlay"));
    HmShowViewOverlay(this, view);
}

void HmShowViewOverlay(QWidget* overlay, QWidget* view)
{
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setAttribute(Qt::WA_NoSystemBackground);
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setGeometry(view->rect());
    // The overlay is not in a layout, so it has to watch the view's events to learn of a resize.
    view->installEventFilter(overlay);
    overlay->show();
}

CHmGripOverlay* CHmGripOverlay::Attach(CHmDocument* document, QWidget* view)
{
    if (!document || !view)
        return nullptr;
    // At most one overlay per view is made this way: a second call returns the first one, whatever
    // document is passed. The new widget is a child of the view, which therefore owns and deletes
    // it.
    if (CHmGripOverlay* existing = Of(view))
        return existing;
    return new CHmGripOverlay(document, view);
}

CHmGripOverlay* CHmGripOverlay::Of(QWidget* view)
{
    // Searching direct children only keeps an overlay that belongs to a nested widget from being
    // taken for this view's own.
    return view ? view->findChild<CHmGripOverlay*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CHmView* CHmGripOverlay::View() const
{
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    return io ? io->GetDocumentView() : nullptr;
}

double CHmGripOverlay::HalfSize() const
{
    // Half the side in pixels, so the default of 5 gives squares 10 pixels wide. GripAt and
    // paintEvent both use it, which keeps the clickable area in step with the drawn one.
    return std::clamp(HmInputAppInt(u"GRIPSIZE", 5), 1, 255);
}

std::vector<CHmGripOverlay::Grip> CHmGripOverlay::Grips() const
{
    std::vector<Grip> grips;
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (!main || HmInputAppInt(u"GRIPS", 1) == 0)
        return grips;
    const std::vector<OdDbObjectId>& ids = main->GetIds();
    const int limit = HmInputAppInt(u"GRIPOBJLIMIT", 100);
    // The limit is all or nothing: at 100, a set of 100 objects shows its grips and a set of 101
    // shows none. Zero or a negative value means no limit.
    if (limit > 0 && ids.size() > size_t(limit))
        return grips;
    for (const OdDbObjectId& id : ids) {
        // The try block is inside the loop so that one object that fails to open costs only its
        // own grips, not those of the rest.
        try {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
            if (entity.isNull())
                continue;
            const std::vector<OdGePoint3d> points = HmGripPointsOf(entity.get());
            // The index is the point's place in the entity's own grip list, which HmMoveGripPoint
            // later takes to move that same point.
            for (size_t i = 0; i < points.size(); ++i)
                grips.push_back({id, i, points[i]});
        } catch (const OdError&) {
            // An object that does not open has no grips.
        }
    }
    return grips;
}

std::optional<CHmGripOverlay::Grip> CHmGripOverlay::GripAt(const QPointF& device) const
{
    CHmView* view = View();
    if (!view)
        return std::nullopt;
    const double half = HalfSize();
    std::optional<Grip> nearest;
    double best = 0.0;
    for (const Grip& grip : Grips()) {
        const QPointF at = view->WorldToDevice(grip.point);
        const double dx = std::fabs(at.x() - device.x());
        const double dy = std::fabs(at.y() - device.y());
        // The hit area is a square, while the choice among several hits is by straight distance.
        // With a half size of 5, offsets of (5,5) still hit at about 7.07 but lose to a grip at
        // (3,4), whose distance is 5. Equal distances keep the grip that comes first in set order.
        if (dx > half || dy > half)
            continue;
        const double distance = std::hypot(dx, dy);
        if (!nearest || distance < best) {
            nearest = grip;
            best = distance;
        }
    }
    return nearest;
}

void CHmGripOverlay::SetCursor(const QPointF& device)
{
    m_cursor = device;
    update();
}

void CHmGripOverlay::SetHotGrip(const std::optional<OdGePoint3d>& point)
{
    m_hot = point;
    update();
}

std::vector<CHmOutline> CHmGripOverlay::StretchPreview() const
{
    std::vector<CHmOutline> outlines;
    CHmView* view = View();
    if (!m_hot || !m_cursor || !view)
        return outlines;
    // The offset is in world units: a hot grip at (10,0) with the cursor at (13,4) moves the point
    // by (3,4).
    const OdGeVector3d offset = view->DeviceToWorld(*m_cursor) - *m_hot;
    for (const Grip& grip : Grips()) {
        // The hot grip is known by its position alone, so every selected object with a grip at
        // that point is previewed, such as two lines sharing an end.
        if (!grip.point.isEqualTo(*m_hot))
            continue;
        try {
            OdDbEntityPtr entity = OdDbEntity::cast(grip.id.openObject().get());
            // The move is applied to a clone, so the entity in the drawing stays unchanged while
            // the preview runs.
            OdDbEntityPtr copy = entity.isNull() ? OdDbEntityPtr() : OdDbEntity::cast(entity->clone().get());
            if (!copy.isNull() && HmMoveGripPoint(copy.get(), grip.index, offset))
                outlines.push_back(HmOutlineOf(*copy));
        } catch (const OdError&) {
            // An object that cannot be copied shows no preview.
        }
    }
    return outlines;
}

void CHmGripOverlay::ShowDrop(std::vector<CHmOutline> outlines, const OdGePoint3d& at)
{
    m_drop = std::move(outlines);
    m_dropAt = at;
    m_dropShown = true;
    update();
}

void CHmGripOverlay::MoveDrop(const OdGePoint3d& at)
{
    m_dropAt = at;
    update();
}

void CHmGripOverlay::HideDrop()
{
    m_drop.clear();
    m_dropShown = false;
    update();
}

void CHmGripOverlay::ShowSelectionHighlighted()
{
    auto* widget = qobject_cast<CHmViewWidget*>(parentWidget());
    CHmView* view = widget ? &widget->View() : View();
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (!view)
        return;
    // Besides the pick-first set, what the running selection requests have
    // found so far, until each request ends.
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    const std::vector<const CHmSelectionSetImplPrivate*> making =
        io ? io->SelectionsBeingMade() : std::vector<const CHmSelectionSetImplPrivate*>();
    // A snapshot of all that decides the highlighting. The set's address is compared as well as
    // its revision, since two different sets can have the same revision number.
    Shown now{view, main, main ? main->GetRevision() : 0, HmInputAppInt(u"HIGHLIGHT", 1) != 0, {}};
    for (const CHmSelectionSetImplPrivate* set : making)
        now.making.push_back(set->Revision());
    if (!(now == m_shown)) {
        OdDbObjectIdArray ids;
        // With highlighting off the list stays empty, which clears what was highlighted before;
        // the flag is part of the snapshot, so switching it is noticed at the next paint.
        if (now.highlight) {
            if (main)
                for (const OdDbObjectId& id : main->GetIds())
                    ids.push_back(id);
            for (const CHmSelectionSetImplPrivate* set : making)
                for (uint32_t i = 0; i < set->GetLength(); ++i)
                    ids.push_back(set->GetId(i));
        }
        if (ids.empty())
            view->ClearHighlighted();
        else
            view->SetHighlighted(ids);
        m_shown = now;
    }
    // The set is marked at every paint of the view, even when nothing had to be handed over.
    if (main)
        main->MarkShown();
}

bool CHmGripOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Paint)
            ShowSelectionHighlighted();
        else if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::Leave)
            m_cursor.reset();
    }
    // The event is passed on rather than consumed, so the view still handles its own paint, resize
    // and leave.
    return QWidget::eventFilter(watched, event);
}

void CHmGripOverlay::paintEvent(QPaintEvent*)
{
    CHmView* view = View();
    if (!view)
        return;
    QPainter painter(this);
    const QColor foreground = QColor::fromRgb(view->Foreground());
    painter.setPen(QPen(foreground, 0, Qt::DashLine));
    const auto draw = [&](const std::vector<CHmOutline>& outlines, const OdGeVector3d& offset) {
        for (const CHmOutline& outline : outlines) {
            QPolygonF polygon;
            for (const OdGePoint3d& point : outline)
                polygon << view->WorldToDevice(point + offset);
            painter.drawPolyline(polygon);
        }
    };
    if (m_dropShown)
        draw(m_drop, m_dropAt - OdGePoint3d());
    if (m_hot && m_cursor) {
        draw(StretchPreview(), OdGeVector3d());
        painter.drawLine(view->WorldToDevice(*m_hot), *m_cursor);
    }
    const std::vector<Grip> grips = Grips();
    // This exit comes after the outlines because a drag can be shown while no grips are. Grips are
    // drawn last and so lie on top.
    if (grips.empty())
        return;
    const QColor normal = GripColour(u"GRIPCOLOR", 160);
    const QColor hover = GripColour(u"GRIPHOVER", 3);
    const QColor hot = GripColour(u"GRIPHOT", 1);
    const double half = HalfSize();
    const std::optional<Grip> under = m_cursor ? GripAt(*m_cursor) : std::nullopt;
    painter.setPen(QPen(foreground, 0));
    for (const Grip& grip : grips) {
        const QPointF at = view->WorldToDevice(grip.point);
        QColor fill = normal;
        // Hot is tested before hover, since the dragged grip may also be under the cursor. Hot
        // goes by position and can fill several coinciding grips; hover goes by id and index and
        // fills just one.
        if (m_hot && m_hot->isEqualTo(grip.point))
            fill = hot;
        else if (under && under->id == grip.id && under->index == grip.index)
            fill = hover;
        // Rounding down and adding a half puts the edges on pixel centres: a grip at x 100.7 with
        // half size 5 runs from 95.5 to 105.5.
        const QRectF square(std::floor(at.x()) - half + 0.5, std::floor(at.y()) - half + 0.5, 2 * half, 2 * half);
        painter.fillRect(square, fill);
        painter.drawRect(square);
    }
}
