#pragma once

// The plot preview: the page the plot engine rendered, on a canvas that
// zooms (dragging, the wheel, a window) and pans, with Print and Close.

#include <QCursor>
#include <QDialog>
#include <QFrame>
#include <QPixmap>
#include <QPointer>

class CHmPlPreviewEngine;
class QAction;
class QScrollBar;
class QToolBar;

class CHmPlotPreviewScrollArea : public QFrame
{
    Q_OBJECT

public:
    enum Mode { kPan = 0, kZoom = 1, kWindow = 2 };

    CHmPlotPreviewScrollArea(CHmPlPreviewEngine* engine, QScrollBar* vertical, QScrollBar* horizontal,
                             QWidget* parent);

    void SetMode(int mode);
    void SetCursorMode(int mode);
    int GetSelectedMode() const { return m_selectedMode; }
    int GetEffectiveMode() const { return m_effectiveMode; }
    // Re-scales the page image to the page's size (up to 4000 pixels a side).
    void RegeneratePage();
    // Scales the page start rectangle by factor about (x, y). A factor of 0
    // or less (a zoom drag past the canvas's bottom) is held at the
    // smallest zoom step, and the page never shrinks below one pixel.
    void ZoomAbout(double factor, int x, int y);
    // The page at 80 % of the canvas height, centred.
    void FitPage();
    void UpdateScrollBars();
    const QRect& GetPageRect() const { return m_page; }

    static constexpr double kSmallestZoomFactor = 0.05;

signals:
    void zoomWindowFinished();

public slots:
    void onVSliderChanged(int value);
    void onHSliderChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selectedMode = kZoom;
    int m_effectiveMode = -1;
    QPoint m_pressPoint;
    QPoint m_pageStartPosition;
    QRect m_pageStartRect;
    QRect m_rubberBand;
    QRect m_page = QRect(0, 0, 640, 480);
    QPixmap m_pixmap;
    QPointer<QScrollBar> m_vertical;
    QPointer<QScrollBar> m_horizontal;
    QCursor m_zoomCursor;
    CHmPlPreviewEngine* m_engine = nullptr;
};

class CHmDlgPlotPreview : public QDialog
{
    Q_OBJECT

public:
    CHmDlgPlotPreview(CHmPlPreviewEngine* engine, QWidget* parent);

    // 1 after Print, 2 after Close; the window's geometry is kept in the
    // profile between runs.
    int exec() override;
    int GetHelpId() const { return 2205; }
    CHmPlotPreviewScrollArea* GetCanvas() const { return m_canvas; }
    QAction* GetPrintAction() const { return m_print; }
    QAction* GetZoomAction() const { return m_zoom; }

public slots:
    void print();
    void pan();
    void zoom();
    void window();
    void reset();
    void cancel();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CHmPlPreviewEngine* m_engine = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pan = nullptr;
    QAction* m_zoom = nullptr;
    QAction* m_window = nullptr;
    QAction* m_fit = nullptr;
    QAction* m_close = nullptr;
    QToolBar* m_toolBar = nullptr;
    CHmPlotPreviewScrollArea* m_canvas = nullptr;
    bool m_shown = false;
};

// Registers the preview dialog with the plot engine, so that PREVIEW shows it.
void InstallPlotPreview();
