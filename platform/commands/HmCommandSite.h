#pragma once

// What every drawing command of "HMCommands" starts with: the drawing and the
// user-input object of its command context, and its translated prompts.

#include "drawing/OdString.h"

#include <QString>

class OdDbDatabase;
class OdDbUserIO;
class OdEdCommandContext;

struct CHmCommandSite
{
    OdDbDatabase* database = nullptr;
    OdDbUserIO* io = nullptr;
};

// Raises eNoDatabase without a drawing, eNotInitializedYet without user input.
CHmCommandSite HmCommandSiteOf(OdEdCommandContext* context);

// Prints a line in the command window of the site's drawing (on the command
// line's input object when the program has no services).
void HmCommandSay(const CHmCommandSite& site, const QString& text);

// A prompt or message of the commands, translated in the context "HmDrawCommands".
OdString HmCommandText(const char* text);
