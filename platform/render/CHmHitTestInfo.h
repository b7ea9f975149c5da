#pragma once

// Where the cursor is and what the user pressed, as of the last event that
// reached the input-point manager: the device position in the view, the
// world point under it, the buttons and modifiers, the text of a key, the
// kind of event and how many moves were seen. Trackers read it.

#include "drawing/OdGe.h"

#include <QtCore/QEvent>
#include <QtCore/QPointF>
#include <QtCore/QString>

class CHmDocument;
class CHmView;

// The event the input-point manager sends again and again while a mouse
// button stays pressed on the view (a long press), with that button and
// where it went down.
constexpr QEvent::Type kHmContinuousEvent = QEvent::Type(1290);

class CHmContinuousEvent : public QEvent
{
public:
    CHmContinuousEvent(Qt::MouseButton button, const QPointF& device)
        : QEvent(kHmContinuousEvent), m_button(button), m_device(device)
    {
    }
    Qt::MouseButton Button() const { return m_button; }
    QPointF DevicePosition() const { return m_device; }

private:
    Qt::MouseButton m_button;
    QPointF m_device;
};

class CHmHitTestInfo
{
public:
    virtual ~CHmHitTestInfo();

    CHmView* View() const { return m_view; }
    QPointF DevicePosition() const { return m_device; }
    OdGePoint3d WorldPoint() const { return m_world; }
    // Whether the position lies in the view's drawing area.
    bool IsInView() const { return m_inView; }
    Qt::MouseButtons Buttons() const { return m_buttons; }
    Qt::MouseButton Button() const { return m_button; }
    Qt::KeyboardModifiers Modifiers() const { return m_modifiers; }
    QString KeyText() const { return m_keyText; }
    int Key() const { return m_key; }
    QEvent::Type EventType() const { return m_type; }
    int MoveCount() const { return m_moves; }
    // A button has stayed pressed (CHmContinuousEvent); Button() says which.
    bool IsContinuousEvent() const { return m_type == kHmContinuousEvent; }
    // A tracker took the key press as its own: the key goes no further (the
    // command line does not take it as typed text).
    void ConsumeKey() { m_keyConsumed = true; }
    bool IsKeyConsumed() const { return m_keyConsumed; }

protected:
    CHmView* m_view = nullptr;
    QPointF m_device;
    OdGePoint3d m_world;
    bool m_inView = false;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    Qt::MouseButton m_button = Qt::NoButton;
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
    QString m_keyText;
    int m_key = 0;
    QEvent::Type m_type = QEvent::None;
    int m_moves = 0;
    bool m_keyConsumed = false;
};

class CHmHitTestInfoImpl : public CHmHitTestInfo
{
public:
    void SetDocument(CHmDocument* document) { m_document = document; }
    CHmDocument* GetDocument() const { return m_document; }
    // Takes what an event tells; a mouse position is read in the view's
    // device coordinates (the widget the view is painted in).
    void Initialize(CHmView* view, QEvent* event);
    // Where the cursor is now, in the view's device coordinates (null: not
    // over the widget at all); events that carry no position of their own
    // keep it.
    void PlaceCursor(const QPointF* device);
    // The cursor is hidden while the count is above zero (trackers that draw
    // their own cursor raise it).
    void DisableCursor() { ++m_cursorDisableCount; }
    void EnableCursor()
    {
        if (m_cursorDisableCount > 0)
            --m_cursorDisableCount;
    }
    int CursorDisableCount() const { return m_cursorDisableCount; }
    void ClearCursorDisableCount() { m_cursorDisableCount = 0; }
    // Forgets the view and the last event (the document closes).
    void Uninit();

private:
    CHmDocument* m_document = nullptr;
    int m_cursorDisableCount = 0;
};
