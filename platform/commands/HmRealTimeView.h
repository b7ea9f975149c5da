#pragma once

// Real-time zoom and pan of a drawing window. While it runs, dragging with
// the left button held zooms (up magnifies, down reduces, about the middle
// of the window; half the window's height doubles or halves) or pans (the
// drawing follows the cursor). Escape, Enter or a right click ends it; so do
// the window going away and the application quitting.
//
// It waits in a nested event loop of its own, in front of every other
// handler of the window's mouse and of those keys: the input of a command it
// interrupts (a transparent zoom) sees none of them. Only one runs at a
// time. The whole run is one step that ZOOM Previous goes back over.

#include <QObject>
#include <QPointF>
#include <QPointer>

class CHmViewWidget;
class QEventLoop;

class CHmRealTimeView : public QObject
{
public:
    enum Mode { kZoom, kPan };

    CHmRealTimeView(CHmViewWidget* widget, Mode mode);
    ~CHmRealTimeView() override;

    // Runs until the user ends it; false, at once, when there is no window
    // or another run is going on.
    bool Run();

    // Magnification of a drag of dy pixels upwards in a window height
    // pixels high.
    static double ZoomFactorOfDrag(double dy, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnMouse(QEvent* event);
    void End();

    QPointer<CHmViewWidget> m_widget;
    Mode m_mode;
    QEventLoop* m_loop = nullptr;
    bool m_dragging = false;
    QPointF m_from;
    // The view when the drag began (zoom).
    double m_startField = 0.0;
};
