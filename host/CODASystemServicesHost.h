#pragma once

// The application as the drawing library's system services and the progress
// meter reach it. These services live below the application, so they call up
// through this interface; the application implements it over its own system
// services, main window and status bar and hands it over at start-up. Without
// it (tests, tools, start-up before the application exists) nothing is printed
// or shown.

#include "drawing/OdCodePage.h"
#include "kernel/CHmString.h"

class CODASystemServicesHost
{
public:
    // The main window's status bar, as far as these services use it.
    class StatusBar
    {
    public:
        virtual ~StatusBar() = default;
        // The message text when true, the second label's text when false.
        virtual CHmString GetText(bool messageText) = 0;
        virtual void SetText(const CHmString& text, bool messageText) = 0;
        // Paints the status bar at once: module loads and long operations run
        // on the GUI thread and keep the event loop from painting.
        virtual void RepaintNow() = 0;
        // Resets and shows the progress bar, with the caption as message text.
        virtual void StartProgress(const CHmString& caption) = 0;
        // Hides the progress bar and blanks the status texts.
        virtual void StopProgress() = 0;
        virtual void SetProgress(double value) = 0;
    };

    virtual ~CODASystemServicesHost() = default;

    // A line for the command window of the active document (a line break, then
    // the text), unless that document suppresses command output. The text is
    // rendered as markup: callers escape what is not meant as markup.
    virtual void PrintLine(const CHmString& text) = 0;
    // The application's current code page.
    virtual OdCodePageId GetCodePage() = 0;
    // Looked up at every use: null before the main window exists or while it
    // has no status bar.
    virtual StatusBar* GetStatusBar() = 0;
};
