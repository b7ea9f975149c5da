#pragma once

// The idle mouse and keyboard of a document's drawing view: the wheel zooms
// about the cursor (outside a command a zoom step for undo, each turn of the
// wheel a step for ZOOM Previous), a left click while no command runs picks objects into
// the pick-first set (through the "._MAINSELECT " command, so the pick is
// one undo-free step like any other), a click on one of the set's grips
// stretches it ("._SNAPGRIP "), pressing on the selection and dragging it
// moves it (copies it with Ctrl) through a drag of objects, a double click
// runs the double-click action of the one selected object (on a sheet, a
// double click inside a viewport enters the model through it and one outside
// every viewport returns to the paper; while in a viewport, a click in
// another one makes that one current), and Escape while
// idle cancels: it prints the cancel text once and empties the pick-first
// set. Clicks that the add-on mouse hook asks for go to "._MOUSEHOOK ".
// The middle button pans in the view itself, and the right and middle
// buttons' actions and menus belong to the user interface. Touch-pad and
// touch-screen gestures zoom (a pinch, tempered by ZOOMFACTOR, about where
// the fingers are) and pan (the fingers' way, in pixels); one gesture is
// one step back for ZOOM Previous. With SHORTCUTMENU's time-sensitive
// right click (16), a quick right click is Enter and holding the right
// button down shows the shortcut menu (the input-point manager's continuous
// event while the button stays down); Shift or Ctrl with the right button
// runs that click's button action and no long press follows.
//
// The tracker is the default tracker of its document's input-point manager
// while the document is open, and so the one asked whether a long
// regeneration should stop: when a key was pressed since it began (the
// pointer moving alone does not stop one).
//
// One tracker watches each drawing view; it lives as long as the view.

#include "kernel/CHmTracker.h"

#include "drawing/OdGe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class CHmDocument;
class CHmGripOverlay;
class CHmInputPointManagerImpl;
class CHmView;
class QKeyEvent;
class QMouseEvent;
class QDrag;
class QGestureEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWidget;

// The leftover wheel delta, program-wide, one value per kind of input (0:
// the drawing views). A delta smaller than a notch waits here for the next.
class CHmMouseWheelAccumulator
{
public:
    static CHmMouseWheelAccumulator& instance();
    // The stored delta of the kind with delta added (held within the range
    // a single zoom step may use).
    int getAccumulatedDelta(int delta, int kind);
    void setAccumulatedDelta(int delta, int kind);

    // The most notches one wheel event may zoom by; more are dropped.
    static constexpr int kMaxNotches = 16;

private:
    int m_delta[2] = {0, 0};
};

class CHmMainTracker : public QObject, public CHmTracker
{
    Q_OBJECT

public:
    CHmMainTracker(CHmDocument* document, QWidget* view);
    ~CHmMainTracker() override;

    // The tracker of the drawing view, made on first use.
    static CHmMainTracker* Attach(CHmDocument* document, QWidget* view);
    // The tracker of the drawing view, or null.
    static CHmMainTracker* Of(QWidget* view);

    QString GetName() const override { return QStringLiteral("CHmMainTracker"); }
    // The events the input-point manager sends the tracker itself (a button
    // held down).
    bool DoAction(CHmHitTestInfo& info) override;
    bool CheckRegenAbort(CHmInputPointManager* manager) override;

    // The right button came up over the view: true when that ends the click
    // (its long press was taken, or a quick click was Enter); false leaves
    // it to the button actions and shortcut menus.
    bool OnRightRelease(QMouseEvent* event);

    // The zoom factor of a wheel delta: the accumulated delta (this one
    // included) in whole notches, each zooming by 1 / (1 - ZOOMFACTOR / 300)
    // (in when positive, out when negative; reversed when ZOOMWHEEL is 1).
    // The remainder is kept for the next event.
    static double WheelZoomFactor(int delta);

    // Escape at the command prompt of an idle drawing: lets go of the
    // pick-first set and its grips, as Escape in the view does. False (and
    // nothing done) while a command or a prompt is active.
    static bool LetGoOfSelectionAtIdle(CHmDocument* document);
    // No command, no prompt and no wait of the drawing is active.
    static bool IsDocumentIdle(CHmDocument* document);

    // Whether the left click of the idle view picked something new.
    bool SelectionChangedByClick() const { return m_selectionChangedByClick; }

    // Starts a drag of the pick-first objects, base being the world point
    // that follows the cursor; returns when the drop is over. Does nothing
    // while a drag runs.
    void DragSelectionOut(const OdGePoint3d& base);
    // What runs a drag once its data is made (QDrag::exec by default); a
    // test hands the drop to a window itself.
    using DragRunner = std::function<void(QDrag&)>;
    static void SetDragRunner(DragRunner runner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsIdle() const { return IsDocumentIdle(m_document); }
    bool OnWheel(QWheelEvent* event);
    bool OnNativeGesture(QNativeGestureEvent* event);
    bool OnGesture(QGestureEvent* event);
    // One step of a gesture: zooms by factor about the device point, then
    // pans by the pixels; false without a view.
    bool GestureStep(double factor, const QPointF& about, const QPointF& pan, bool begins);
    bool OnLeftPress(QMouseEvent* event);
    bool OnGripPress(QMouseEvent* event);
    // Whether a pick under the cursor finds a member of the pick-first set.
    bool PicksMember(CHmView& view, const QPointF& device);
    // Keeps the grip under the cursor as the input-point manager's grip
    // point (none when the cursor is on no grip).
    void NoteGripUnder(CHmGripOverlay* overlay, const QPointF& device);
    bool OnRightPress(QMouseEvent* event);
    // The right button stayed down (a long press).
    void OnRightHeld();
    bool OnMouseMove(QMouseEvent* event);
    // The left button came up while the grip it pressed waits for its
    // stretch point.
    void EndGripDrag(QMouseEvent* release);
    bool OnDoubleClick(QMouseEvent* event);
    // Makes the sheet's viewport of that number current (1: the paper).
    void SetViewport(int number, bool cancelFirst);
    bool OnEscape();
    // The mouse-hook request for a button (1 left, 2 right, 4 middle) when
    // the hook asks for it; false when it does not.
    bool SendToMouseHook(int button, const QPointF& device);

    CHmDocument* m_document;
    QPointer<QWidget> m_view;
    // The input-point manager of the document (gone with the document).
    QPointer<CHmInputPointManagerImpl> m_manager;
    bool m_rightClickHandled = false;
    bool m_selectionChangedByClick = false;
    // Where the left button went down on the idle view, while it is held.
    std::optional<QPointF> m_pressAt;
    // Where the left button pressed the grip being stretched.
    std::optional<QPointF> m_gripPressAt;
    // The last wheel zoom: when, and the view it left.
    QElapsedTimer m_wheelTurn;
    OdGePoint2d m_afterWheel;
    double m_afterWheelField = 0.0;
    static constexpr qint64 kWheelTurnMilliseconds = 500;
};
