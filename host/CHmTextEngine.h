#pragma once

// What the drawing library asks of the text engine: texts drawn as the
// outlines of their characters, and a face to draw the characters that a
// font lacks. Faces come from the face database (CHmTTFDatabase::instance);
// the outlines from Qt.

#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdGe.h"
#include "drawing/OdTypes.h"

#include <QString>

#include <cstdint>

class OdGiCommonDraw;
class OdGiConveyorGeometry;
class OdGiTextStyle;

class CHmTextEngine
{
public:
    static CHmTextEngine& Instance();

    // Flags of the drawing-context overload of drawText.
    enum : uint32_t { kRawText = 1u };

    // Sends the outlines of the text's characters to the sink: closed
    // polylines, or for a filled style filled areas (even-odd rule, holes
    // joined to their outline). The baseline starts at position and runs
    // along direction; the characters stand along upVector. The style's
    // text size is the height of the capital letters (the face's capital
    // height, or seven tenths of its em when it tells none); its x-scale
    // stretches along the baseline (one not positive counts as 1) and its
    // obliquing angle slants the characters. A face the style names that
    // the face database does not know is asked of Qt by its typeface;
    // without one, Qt's default face. Characters the face lacks come from
    // Qt's fallback faces. extrusion, when not null, goes with every
    // primitive, and so does the normal of the text's plane.
    //
    // Unless raw, the control codes %%d (degree), %%p (plus or minus), %%c
    // (diameter), %%% (a percent sign) and %%nnn (the character of that
    // decimal code, 0 for none) are replaced; %%u and %%o (underline and
    // overline on and off) are dropped and their lines drawn as polylines
    // over the characters between a pair of toggles (an unpaired one runs
    // to the end): underlines two tenths of the size below the baseline,
    // overlines two tenths above the capitals.
    //
    // Without a sink: false, nothing drawn. Without a style the default
    // face at size 1. An empty text (length 0, or a null text) or a size
    // that is not positive draws nothing and answers true: there is nothing
    // left for anyone to draw. length < 0: the text ends at its first 0.
    static bool drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& direction,
                         const OdGeVector3d& upVector, const OdChar* text, int32_t length, bool raw,
                         const OdGiTextStyle* style, const OdGeVector3d* extrusion);
    // The same into the context's sink, along the context's text direction
    // and up; flags: kRawText for a raw text. position moves on to where
    // the next character would start. False without a context or when the
    // context has no sink.
    static bool drawText(OdGiCommonDraw* draw, OdGePoint3d& position, const OdChar* text, int32_t length,
                         const OdGiTextStyle* style, uint32_t flags);

    // The characters drawText draws for the text: control codes replaced
    // unless raw.
    static QString textToDraw(const OdChar* text, int32_t length, bool raw);

    // The first face of the database that has every character of the text
    // that the font lacks, a face of the font's bold and italic first. The
    // fallback keeps the font's other flag bits. False (fallback unchanged)
    // when the font has every character, the text is empty, or no face has
    // them all. length < 0: the text ends at its first 0.
    static bool getFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                OdTtfDescriptor& fallback);
};
