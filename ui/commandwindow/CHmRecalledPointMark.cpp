/*
 * Draws the mark as a tracker registered with the input manager of the document it is shown in.
 * Show registers on first use or when the manager changes, stores the point and asks for a
 * repaint; DrawTracker then paints it until Hide clears the flag. Hiding keeps the registration,
 * which ends only in Detach.
 */
#include "ui/commandwindow/CHmRecalledPointMark.h"

#include "input/CHmUserIOImpl.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmView.h"

#include <QPainter>
#include <QWidget>

namespace {

void Repaint(CHmDocument* document)
{
    if (QWidget* drawing = document ? document->GetWidget() : nullptr)
        drawing->update();
}

} // namespace

CHmRecalledPointMark::~CHmRecalledPointMark()
{
    Detach();
}

void CHmRecalledPointMark::Detach()
{
    // The guarded pointer reads null once the manager is destroyed, so a late Detach calls
    // nothing.
    if (m_manager)
        m_manager->RemoveTracker(this);
    m_manager = nullptr;
}

void CHmRecalledPointMark::Show(CHmDocument* document, const OdGePoint3d* point)
{
    if (!point) {
        Hide();
        return;
    }
    CHmUserIOImpl* io = CHmUserIOImpl::Of(document);
    if (!io)
        return;
    if (m_manager != io) {
        // Hide must come before m_document changes, because it repaints the drawing that still
        // shows the old mark.
        Hide();
        Detach();
        m_manager = io;
        io->AddTracker(this, false);
    }
    m_document = document;
    m_point = *point;
    m_shown = true;
    Repaint(document);
}

void CHmRecalledPointMark::Hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    Repaint(m_document);
}

void CHmRecalledPointMark::Update(CHmHitTestInfo& info)
{
    if (int(info.EventType()) == kHmEventInputEnded)
        Hide();
}

void CHmRecalledPointMark::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!m_shown || !view)
        return;
    // Converting at each paint keeps the mark on its point when the view changes, while its size
    // stays 14 pixels across.
    const QPointF at = view->WorldToDevice(m_point);
    const double h = kHalfSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 64, 255), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() + h));
    painter.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() - h));
    painter.drawEllipse(at, h, h);
    painter.restore();
}
