#pragma once

// The main window as the modules see it: the widget that parents dialogs and
// receives the posted custom events (CHmCustomEvent.h), the multiple-document
// area and the command window.

#include "kernel/CHmString.h"

class CHmDocument;
class CHmStatusBar;
class QMdiArea;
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

class CHmMainFrame
{
public:
    virtual ~CHmMainFrame();

    virtual QWidget* GetWidget() = 0;
    // The multiple-document area; null when documents have top-level windows.
    virtual QMdiArea* GetWorkspace() = 0;
    // Null while the main window has no command window.
    virtual CHmCommandWindow* GetCommandWindow() = 0;
    // Null while the main window has no status bar.
    virtual CHmStatusBar* GetStatusBar() { return nullptr; }
    // Window title: the program's name followed by the text.
    virtual void SetTitle(const CHmString& text) = 0;
    // Set once start-up has shown the window; layouts are saved only after.
    virtual void SetWindowShown(bool shown) = 0;
    virtual bool IsWindowShown() const = 0;
    // Shows and raises, or hides, the dock or tool bar of that object name;
    // false when the window does not know it (the caller then looks for a
    // child widget of that name itself).
    virtual bool ShowWidget(const CHmString& /*name*/, bool /*show*/) { return false; }
};
