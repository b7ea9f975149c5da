#pragma once

// The application object as the lower layers see it: the main window it knows
// of, the pending list of queued command requests, and the start-up drawing.
// The application object implements it and registers itself for its lifetime.

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

#include <QStringList>

class CHmMainFrame;

class CHmApplicationBase
{
public:
    virtual ~CHmApplicationBase();

    // Null before the main window exists and after it is gone.
    virtual CHmMainFrame* GetMainFrame() = 0;
    // Called by the main window when it is built (null when it goes).
    virtual void SetMainWindow(CHmMainFrame* mainFrame) = 0;

    // Appends a request to the pending list (keeping a reference); true when
    // the list was empty before.
    virtual bool AppendPendingCommand(OdResBuf* request) = 0;
    // Removes and returns the first pending request; null when there is none.
    virtual OdResBufPtr TakePendingCommand() = 0;
    // The queued request being run; null clears it.
    virtual void SetCurrentPendingCommand(OdResBuf* request) = 0;

    // Opens the named drawing, or a new one when the name is empty or the
    // drawing cannot be opened.
    virtual void OpenStartupDrawing(const CHmString& fileName) = 0;
    // The drawing named by the start-up switches, resolved; empty for none.
    virtual CHmString GetStartupDrawingFile() = 0;
    // The drawing that a second start's arguments name (the program first),
    // resolved in this process; empty for none. A missing drawing is reported.
    virtual CHmString ResolveHandedOverDrawing(const QStringList& arguments) = 0;
    // Started as an automation server.
    virtual bool IsEmbedding() const = 0;
    // Started to play a script (the start-up switch b or m): while it plays,
    // nobody is expected at the screen to answer for it.
    virtual bool IsBatchRun() const = 0;
    // Nobody is there to answer a question: a batch run whose script has
    // not ended yet (or that ends on a termination request).
    virtual bool NobodyAnswers() const { return IsBatchRun(); }
    // A question can be put in a window that a user sees: the main window is
    // shown on a screen (not on the offscreen or minimal platform).
    virtual bool CanAskInWindow() const = 0;
};

// The registered application object, or null.
CHmApplicationBase* GetHmApplication();
void SetHmApplication(CHmApplicationBase* application);
