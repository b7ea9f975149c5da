#pragma once

// The window of one open drawing: the drawing's view, the layout tab bar and
// two scroll bars that move the view about the drawing's extents. It sits in
// the multiple-document area or in a top-level frame of its own (the
// document-window manager decides). Its close box never closes the drawing
// by itself: it runs "_CLOSE" in its own drawing, active or not, which asks
// whether to save a changed one. Files dropped on it become commands in its drawing.

#include "drawing/OdResBuf.h"
#include "kernel/CHmDocumentParts.h"

#include <QPointer>
#include <QWidget>

class CHmDocument;
class QLabel;
class QScrollBar;
#include "ui/layouttabs/CHmTabBar.h"

class CHmDocumentWindowImpl : public QWidget, public CHmDocumentWindow
{
    Q_OBJECT

public:
    // The document outlives its window.
    explicit CHmDocumentWindowImpl(CHmDocument& document);
    ~CHmDocumentWindowImpl() override;

    // CHmDocumentWindow
    QWidget* GetWidget() override { return this; }
    QWidget* GetDrawingWidget() override;
    QSize GetDrawingSize() const override;
    void UpdateTitle() override;
    void LayoutTabBar() override;
    void DeleteLater() override;

    CHmDocument* GetDocument() const { return &m_document; }
    CHmTabBar* GetTabBar() const { return m_tabBar; }
    QScrollBar* GetHorizontalScrollBar() const { return m_horizontal; }
    QScrollBar* GetVerticalScrollBar() const { return m_vertical; }
    // The file name part of the shown path.
    QString GetFileName() const;
    Qt::WindowStates GetRestoreState() const { return m_restoreState; }
    void SetRestoreState(Qt::WindowStates state) { m_restoreState = state; }

    // Shows the drawing's view in place of the label with the drawing's
    // name; null shows the label again. The window takes the view as child.
    void SetDrawingView(QWidget* view);

    // The title from the path: the canonical path or the name given, shortened
    // by the user's "UseFullPath", the modified mark, the read-only mark and
    // the block being edited in place.
    void BuildTitle(const QString& path, bool readOnly);
    // The title text without the in-place editing part.
    static QString TitleText(const QString& path, int fullPathLength);
    // What Ctrl+Alt+T runs while performance monitoring is on: the
    // performance counters shown.
    static OdResBufPtr StatisticsKeyRequest();
    // The drawing takes Ctrl+Alt+T only while it has the keyboard, which the
    // command line mostly holds: this makes the key run the same request
    // from anywhere in the main window. Start-up installs it while
    // performance monitoring is on.
    static void InstallStatisticsKey(QWidget* mainWindow);

    void ShowLayoutTabs(bool show);
    void ShowScrollBars(bool show);

    // The request a drop of the given data runs; null when the drop does
    // nothing. Files that run code are confirmed first.
    bool AcceptDrag(const class QMimeData* data) const;

public slots:
    void OnHorizontalScrollBarMoved(int value);
    void OnVerticalScrollBarMoved(int value);
    void DisplayScrollBarContextMenu(const QPoint& position);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Scroll(bool vertical, int value);
    void DropFile(const QString& path);

    CHmDocument& m_document;
    QPointer<CHmTabBar> m_tabBar;
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_view;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    int m_lastHorizontal = 500;
    int m_lastVertical = 500;
    QString m_filePath;
    Qt::WindowStates m_restoreState = Qt::WindowMaximized;
    // A new view takes the drawing area's size at the next layout (it fits itself).
    bool m_fitPending = false;
};
