#pragma once

// What the drawing library asks of the text engine: a face to draw the
// characters that a font lacks. Faces come from the face database
// (CHmTTFDatabase::instance).

#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdTypes.h"

#include <cstdint>

class CHmTextEngine
{
public:
    static CHmTextEngine& Instance();

    // The first face of the database that has every character of the text
    // that the font lacks, a face of the font's bold and italic first. The
    // fallback keeps the font's other flag bits. False (fallback unchanged)
    // when the font has every character, the text is empty, or no face has
    // them all. length < 0: the text ends at its first 0.
    static bool getFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                OdTtfDescriptor& fallback);
};
