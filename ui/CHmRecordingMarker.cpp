/*
 * Places and draws the marker and decides when it is seen. An event filter on the view hands mouse
 * moves to Follow, which asks the recording test, puts the marker beside the cursor and starts a
 * timer. The timer repeats the test, so the marker also goes when recording ends under a resting
 * mouse. Leaving the view hides it and stops the timer.
 */
#include "ui/CHmRecordingMarker.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CHmRecordingMarker* CHmRecordingMarker::Attach(CHmDocument* document, QWidget* view)
{
    if (!document || !view)
        return nullptr;
    if (auto* existing = view->findChild<CHmRecordingMarker*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    // The view goes before its document: the marker, its child, never
    // outlives the document it asks.
    return new CHmRecordingMarker(view, [document] {
        CHmActionRecorder* recorder = document->GetHmActionRecorder();
        return recorder && recorder->IsRecording();
    });
}

CHmRecordingMarker::CHmRecordingMarker(QWidget* view, std::function<bool()> isRecording)
    : QWidget(view), m_view(view), m_isRecording(std::move(isRecording))
{
    setObjectName(QStringLiteral("RecordingMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // An odd side, 2 * 5 + 1 = 11 pixels, gives the dot a middle pixel, at offset 5 from the
    // corner.
    const int side = 2 * kRadius + 1;
    resize(side, side);
    hide();
    m_check.setInterval(250);
    QObject::connect(&m_check, &QTimer::timeout, this, [this] { CheckRecording(); });
    if (view) {
        // Without tracking, the view would get move events only while a button is held.
        view->setMouseTracking(true);
        view->installEventFilter(this);
    }
}

bool CHmRecordingMarker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::MouseMove:
            Follow(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            hide();
            m_check.stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CHmRecordingMarker::Follow(const QPoint& cursor)
{
    if (!m_isRecording || !m_isRecording()) {
        hide();
        m_check.stop();
        return;
    }
    // A cursor at (100, 100) puts the centre at (115, 85) and the top left corner at (110, 80).
    move(CentreFor(cursor) - QPoint(width() / 2, height() / 2));
    raise();
    show();
    // Starting a running timer begins its interval again, so the first check comes 250 ms after
    // the last move.
    m_check.start();
}

void CHmRecordingMarker::CheckRecording()
{
    if (!m_isRecording || !m_isRecording()) {
        hide();
        m_check.stop();
    }
}

void CHmRecordingMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), kRadius, kRadius);
}
