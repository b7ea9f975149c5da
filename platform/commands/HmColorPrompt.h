#pragma once

// The colour prompt of the commands library: a colour asked on the command
// line through a user-input object's text request, as an index 0-256,
// BYLAYER, BYBLOCK or one of the seven standard colour names. The drawing
// library's colour request (getCmColor) of the user-input object runs it.

#include "drawing/OdCmColor.h"
#include "drawing/OdString.h"
#include "properties/HmColorNames.h"

class OdEdUserIO;

// Asks until a colour is given: Enter keeps the colour given in color (shown
// as the default) when keepOnEnter; BYLAYER and BYBLOCK only where allowed.
// A text that names no colour gets "Invalid color." and the prompt asks
// again. The request's keywords, cancel and errors leave as its exceptions.
void HmGetColor(OdEdUserIO& io, OdCmColor& color, const OdString& prompt, bool byLayer, bool byBlock,
                bool keepOnEnter, const OdString& keywords = OdString());
