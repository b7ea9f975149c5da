#pragma once

// The main window as the modules see it: the widget that parents dialogs and
// receives the posted custom events (CHmCustomEvent.h), the multiple-document
// area, the command window, the palettes and the status bar.

#include "kernel/CHmString.h"

#include <Qt>

#include <cstdint>

class CHmDocument;
class CHmStatusBar;
class QMdiArea;
class QMenuBar;
class QScrollBar;
class QWidget;

// The command line's history pane and its input.
class CHmCommandWindow
{
public:
    virtual ~CHmCommandWindow();
    // Appends output text to the history of the document.
    virtual void WriteOutput(const CHmString& text, CHmDocument* document) = 0;
    // The document whose history the window shows; may be null.
    virtual CHmDocument* GetDocument() = 0;
    // The widget the user types into; may be null.
    virtual QWidget* GetInputWidget() = 0;
};

// What the main frame tells of the command window and its separate text
// window. The lines are those a history pane can show at its height.
struct CHmCommandWindowState
{
    bool commandWindowVisible = false;
    bool textWindowVisible = false;
    int commandWindowLines = 0;
    int textWindowLines = -1;
};

// The operations come in the order modules rely on; every one the main
// window does not have answers null, false or nothing.
class CHmMainFrame
{
public:
    virtual ~CHmMainFrame();

    // Null while the main window has no status bar.
    virtual CHmStatusBar* GetStatusBar() { return nullptr; }
    virtual QMenuBar* GetMenuBar() { return nullptr; }
    // The window system's id of the main window.
    virtual uint64_t GetWindowHandle() { return 0; }
    virtual QWidget* GetWidget() = 0;
    // The multiple-document area; null when documents have top-level windows.
    virtual QMdiArea* GetWorkspace() = 0;
    // The command window's input line; null without a command window.
    virtual QWidget* GetCommandLine() { return nullptr; }
    // The scroll bars of the active document's window; null without one.
    virtual QScrollBar* GetHorizontalScrollBar() { return nullptr; }
    virtual QScrollBar* GetVerticalScrollBar() { return nullptr; }
    // What is typed on the command line after its prompt.
    virtual CHmString GetCommandLineText() { return CHmString(); }
    // The text arrives at the command line as if typed.
    virtual void PostCommandLineText(const CHmString& /*text*/) {}
    virtual void ShowPropertiesWindow(bool /*show*/) {}
    virtual void ShowCommandWindow(bool /*show*/) {}
    virtual void ShowToolMatrix(bool /*show*/) {}
    virtual bool IsCommandWindowFocused() { return false; }
    virtual void ClearCommandHistory() {}
    // Shows (making it when there is none) or hides the separate text window.
    virtual void ShowTextWindow(bool /*show*/) {}
    // Wraps the content in a palette: areas are Qt::DockWidgetArea values,
    // a size of -1 is not given. A palette of the same object name gets the
    // new content and title and is returned as it is.
    virtual QWidget* AddDockWidget(QWidget* /*content*/, Qt::DockWidgetArea /*area*/,
                                   Qt::DockWidgetAreas /*allowed*/, const CHmString& /*title*/,
                                   const CHmString& /*objectName*/, int /*minimumWidth*/, int /*minimumHeight*/,
                                   int /*maximumWidth*/, int /*maximumHeight*/, int /*width*/, int /*height*/,
                                   bool /*showWhenNew*/)
    {
        return nullptr;
    }
    // Takes a palette out of the window (it is not destroyed); false for a
    // widget that is no palette of the window.
    virtual bool RemoveDockWidget(QWidget* /*palette*/) { return false; }
    // 5100 once the record is filled, -5001 without a command window.
    virtual int GetCommandWindowState(CHmCommandWindowState& /*state*/) { return -5001; }
    // Kept so that the operations after it keep their places; does nothing.
    virtual void Reserved(int) {}
    // Window title: the program's name followed by the text.
    virtual void SetTitle(const CHmString& text) = 0;

    // Null while the main window has no command window.
    virtual CHmCommandWindow* GetCommandWindow() = 0;
    // Set once start-up has shown the window; layouts are saved only after.
    virtual void SetWindowShown(bool shown) = 0;
    virtual bool IsWindowShown() const = 0;
    // Shows and raises, or hides, the dock or tool bar of that object name;
    // false when the window does not know it (the caller then looks for a
    // child widget of that name itself).
    virtual bool ShowWidget(const CHmString& /*name*/, bool /*show*/) { return false; }
};
