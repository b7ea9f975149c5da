#pragma once

// A widget that shows a CHmView: it paints the view at the widget's size
// with cross-hairs at the cursor (as long as the cursor size says), zooms with the wheel about the cursor,
// pans with the middle button held, and zooms to the extents on a
// middle-button double click; each of these is a step that ZOOM Previous
// goes back over. It repaints by itself when the drawing it shows changes.
// A document
// window embeds it as its drawing area and hands its view to the input
// machinery (hit testing, picking) through View().

#include "render/CHmView.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class CHmViewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CHmViewWidget(std::shared_ptr<CHmDrawingCache> cache, bool sheet = false, QWidget* parent = nullptr);
    ~CHmViewWidget() override;

    // How far the cross-hairs reach, in percent of the view's larger side
    // (100: across the whole view); asked each time a view paints. Without
    // one they cross the whole view.
    using CursorSizeSource = std::function<int()>;
    static void SetCursorSizeSource(CursorSizeSource source);
    // While held, every view paints its background only: nothing of the
    // drawing is read or drawn for a picture nobody looks at (a batch run's
    // script). Letting go paints them all again.
    static void HoldDrawings(bool held);

    CHmView& View() { return m_view; }
    // While the middle button drags the view.
    bool IsPanning() const { return m_panning; }
    const CHmView& View() const { return m_view; }

signals:
    // What the view shows changed (centre, scale or size), however.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Asks for one repaint from the event loop, however many changes come.
    void RepaintLater();

    CHmView m_view;
    bool m_repaintAsked = false;
    bool m_panning = false;
    QPointF m_panFrom;
    bool m_cursorInside = false;
    QPointF m_cursor;
};
