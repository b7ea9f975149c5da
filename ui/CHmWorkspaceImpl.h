#pragma once

// The multiple-document area of the main window. Switching and closing
// documents from it go through commands: Ctrl+Tab and Ctrl+Shift+Tab ask
// "_SETACTIVEDOCUMENT" for the next or previous drawing, Ctrl+F4 asks
// "_CLOSE", and a click on a disabled document window activates its drawing.
// A window minimized from the maximized state comes back maximized.

#include <QMdiArea>

class QMdiSubWindow;

class CHmWorkspaceImpl : public QMdiArea
{
    Q_OBJECT

public:
    explicit CHmWorkspaceImpl(QWidget* parent);

    // The new sub-window, deleted on close, without the stay-on-top entry.
    QMdiSubWindow* AddDocumentWindow(QWidget* window);
    // Takes the window out of its sub-window and disposes of the sub-window.
    void RemoveDocumentWindow(QWidget* window);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
