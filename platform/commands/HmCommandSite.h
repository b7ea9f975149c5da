#pragma once

// What every drawing command of "HMCommands" starts with: the drawing and the
// user-input object of its command context, and its translated prompts.

#include "drawing/OdString.h"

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

// A prompt or message of the commands, translated in the context "HmDrawCommands".
OdString HmCommandText(const char* text);
