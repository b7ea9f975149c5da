#pragma once

// How documents get their drawings: a new drawing from a template, or one
// read from a file. The database subsystem installs its functions at start-up;
// until then a drawing is a placeholder that only knows its file and keeps the
// find-file data, and a file is only checked to be a readable DXF drawing.

#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"

#include <functional>

struct CHmDrawingIO
{
    // A new drawing; templateName empty: the default new drawing. Null with
    // the reason in error when none can be made.
    std::function<OdRxObjectPtr(const CHmString& templateName, CHmString& error)> createDrawing;
    // The drawing in the file; null with the reason in error when it cannot
    // be read, or null with error empty when the reader has already told the
    // user why.
    std::function<OdRxObjectPtr(const CHmString& fileName, const CHmString& password, CHmString& error)>
        readDrawing;
};

// An empty member keeps the current function.
void SetHmDrawingIO(const CHmDrawingIO& io);
const CHmDrawingIO& GetHmDrawingIO();
// Back to the placeholder functions.
void ResetHmDrawingIO();
