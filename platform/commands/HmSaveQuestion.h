#pragma once

// The question put before a changed drawing goes away (closing it, quitting):
// "Save changes to <name>?" with Yes, No and Cancel.
//
// A user at the screen gets it in a message box. While a script plays, the
// script answers it on the command line (Y, N or C on its next line); a
// script that has no line left has not answered. Nobody answers either when
// the program has no window on a screen. An unanswered question is put in a
// message box when a user can see one and the run is not a batch run;
// otherwise it stays unanswered, which saves nothing.

#include <QString>

class CHmDocument;
class OdEdCommandContext;

enum class HmSaveAnswer
{
    kUnchanged,  // nothing to save: no question was asked
    kSaved,      // Yes, and the drawing was written
    kDiscarded,  // No
    kCancelled,  // Cancel, or Yes and the save failed or was cancelled
    kUnanswered  // nobody answered; nothing was saved
};

// Asks about the document's drawing and saves it on Yes. The context's input
// takes the answer on the command line, and a name when a drawing never saved
// needs one.
HmSaveAnswer HmAskToSaveChanges(OdEdCommandContext* context, CHmDocument* document);

// The drawing's name as the user knows it: its file name, or "Drawing<n>"
// while it has none.
QString HmShownDrawingName(CHmDocument* document);

// What becomes of a drawing whose question nobody answered, on the command
// line and on standard error: nobody may be watching the command line.
void HmTellUnanswered(const QString& text, CHmDocument* document);
