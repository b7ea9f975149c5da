#pragma once

// What the windows of the user interface ask of the rest of the program:
// the documents, the preference pages of the active profile and the
// request lists they run.

#include "drawing/OdResBuf.h"

#include <functional>

class CHmDocument;
class CHmDocumentManager;
class CHmMainFrame;
class CHmPreferencesDisplay;
class CHmPreferencesSystem;
class CHmPreferencesUser;
class QKeyEvent;
class QObject;
class QWidget;

namespace HmUI
{

CHmDocumentManager* DocumentManager();
CHmDocument* ActiveDocument();
CHmMainFrame* MainFrame();
// Whether the document is still one of the open documents.
bool IsOpen(const CHmDocument* document);
// Whether no command runs in the document.
bool IsIdle(CHmDocument* document);

// Null before the profiles exist.
CHmPreferencesDisplay* DisplayPreferences();
CHmPreferencesSystem* SystemPreferences();
CHmPreferencesUser* UserPreferences();

// Runs the request with the command parser and the default switches in the
// document; the result is not looked at. Nothing escapes.
void Run(CHmDocument* document, OdResBuf* request);
// Two cancels, then the command with its options, in the active document.
void RunInterrupting(const char16_t* command, const QString& option = QString(), const QString& value = QString());
// Asks the active document to make the document the active one.
void RequestActivation(CHmDocument* document);
// Two cancels, then "_CLOSE", run in the document itself, active or not: the
// active drawing's command is left alone when another drawing closes.
void RequestClose(CHmDocument* document);

// Runs the work once the event handled now has returned to the event loop,
// unless the context object is gone by then. A right-click menu is deleted
// by Qt once it has closed: an entry of it that opens a modal dialog or lets
// posted events through must not do so while the menu is still handling its
// click, or the menu is deleted under it.
void RunAfterMenu(QObject* context, std::function<void()> work);

// Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+F4 while a drawing is open: on a press
// with no command running, the next or previous drawing is asked for, or the
// active one closed. True when the key event is one of them (pressed or
// released) and so taken.
bool HandleDocumentKeys(QKeyEvent* event);

// The command line's input widget, or null.
QWidget* CommandLine();

// Gives the command line the focus and a key typed elsewhere. A key the
// command line does not take travels back up through its parents, the main
// window among them, which would hand it over again: the key on its way is
// not sent a second time. False when there is no command line or the key is
// on its way already.
bool SendKeyToCommandLine(QKeyEvent* event);

} // namespace HmUI
