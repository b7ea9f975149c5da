#include "render/CHmHitTestInfo.h"

#include "render/CHmView.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

CHmHitTestInfo::~CHmHitTestInfo() = default;

void CHmHitTestInfoImpl::Initialize(CHmView* view, QEvent* event)
{
    m_view = view;
    if (!event)
        return;
    m_type = event->type();
    if (m_type == kHmContinuousEvent) {
        const auto* held = static_cast<const CHmContinuousEvent*>(event);
        m_device = held->DevicePosition();
        m_button = held->Button();
        m_buttons = held->Button();
    }
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const QMouseEvent* mouse = static_cast<const QMouseEvent*>(event);
        m_device = mouse->position();
        m_buttons = mouse->buttons();
        m_button = mouse->button();
        m_modifiers = mouse->modifiers();
        if (event->type() == QEvent::MouseMove)
            ++m_moves;
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const QKeyEvent* key = static_cast<const QKeyEvent*>(event);
        // Events a tracker sends while it takes the key (its report) leave
        // the mark for the key's receiver to read.
        m_keyConsumed = false;
        m_keyText = key->text();
        m_key = key->key();
        m_modifiers = key->modifiers();
        break;
    }
    default:
        break;
    }
    if (m_view) {
        m_inView = m_view->ContainsDevicePoint(m_device);
        m_world = m_view->DeviceToInput(m_device);
    } else {
        m_inView = false;
    }
}

void CHmHitTestInfoImpl::PlaceCursor(const QPointF* device)
{
    // Kept as the position of later events that carry none, so that they
    // too read the cursor as off the view.
    m_device = device ? *device : QPointF(-1.0, -1.0);
    m_inView = m_view && m_view->ContainsDevicePoint(m_device);
    if (m_view)
        m_world = m_view->DeviceToInput(m_device);
}

void CHmHitTestInfoImpl::Uninit()
{
    m_view = nullptr;
    m_inView = false;
    m_buttons = Qt::NoButton;
    m_button = Qt::NoButton;
    m_modifiers = Qt::NoModifier;
    m_keyText.clear();
    m_key = 0;
    m_type = QEvent::None;
    m_cursorDisableCount = 0;
}
