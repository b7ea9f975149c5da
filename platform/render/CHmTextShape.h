#pragma once

// How the view shapes single-line texts: each text in its face, scaled so
// that its capital letters are one unit high, the height a drawing gives a
// text. Face 0 is the program's own (the first of a fixed list of faces
// that the machine has, else Qt's default face, so a drawing looks the same
// every time it is opened); others are the TrueType faces text styles and
// paragraph texts name, by file or by family, bold and italic as named,
// each numbered the first time it is asked for. A face the machine lacks is
// the one the font configuration puts in its place. A shape font found
// where the program looks for fonts (or the one FONTALT names in its place)
// is a face of its own whose characters are the font's strokes: such faces
// are stroked, not filled.
// Characters stand side by side at their own advances, without kerning, so
// that the width a text is measured at and the width it is drawn at agree
// to the pixel wherever the measuring happens.

#include "drawing/OdGe.h"

#include <QtGui/QPainterPath>
#include <QString>

#include <cstdint>

class OdRxObject;

class CHmTextShape
{
public:
    // Reads the face and the advances of the common characters; the first
    // call must come from the thread that owns the application (the fill
    // calls it before it starts threads). Without a GUI application the
    // advances are estimates and outlines are empty.
    static void Prepare();

    // The most faces numbered; those asked for after them are face 0.
    static constexpr uint16_t kMostFaces = 4096;
    // The number of the face a font file names: a TrueType file (.ttf,
    // .ttc, .otf; a path, or a name found among the machine's fonts, or
    // else "arial.ttf" stands for the family Arial), or a shape font (any
    // other name: a path, or a name searched as a font file, ".shx"
    // understood), drawn from its file, or in face 0's family where neither
    // it nor FONTALT's font is found or read. Bold and italic as asked, or
    // as the file is (a shape font has no bold or italic of its own). An
    // empty name is face 0. Safe on any thread after Prepare.
    static uint16_t FaceOfFile(const QString& file, bool bold = false, bool italic = false);
    // The path of a font file a drawing names, where the program looks for
    // fonts (and beside the drawing, when one is given): a TrueType file
    // by its name, any other as a shape font (".shx" understood). Empty
    // where it is nowhere. One search at a time, whatever thread asks.
    static QString FindFontFile(const QString& name, OdRxObject* database = nullptr);
    // The number of the face of a family; an empty family is face 0's.
    static uint16_t FaceOfFamily(const QString& family, bool bold = false, bool italic = false);
    // The family a face is drawn in (the machine's, after substitution).
    static QString FamilyOf(uint16_t face);
    // Whether the face itself is bold: its strokes need no thickening.
    static bool IsBold(uint16_t face);
    // A shape font's face for texts of a code page (an OdCodePageId): a
    // font of one-byte codes draws the characters past ASCII by their bytes
    // in it, and a big font (a path, for a double-byte code page) the
    // characters it writes with two bytes that the big font has. The face
    // itself where the face is no shape font's, the code page cannot be
    // converted or the big font cannot be read. Safe on any thread after
    // Prepare.
    static uint16_t FaceInCodePage(uint16_t face, int codePage, const QString& bigFont = QString());
    // Whether the face's outlines are strokes to draw with a pen (a shape
    // font's), not areas to fill.
    static bool IsStroked(uint16_t face);

    // Advance of the text along its baseline, in text heights. Safe on any
    // thread after Prepare.
    static double Advance(const QString& text, uint16_t face = 0);
    // How far the text's ink reaches below (low, not above 0) and above
    // (high) its baseline, in text heights. Safe on any thread after Prepare.
    static void InkHeight(const QString& text, double& low, double& high, uint16_t face = 0);
    // Advance and InkHeight at once, in one walk of the text.
    static void Measure(const QString& text, double& advance, double& low, double& high, uint16_t face = 0);
    // How far the face reaches below the baseline, in text heights.
    static double Descent(uint16_t face = 0);
    // The outline of the text from (0, 0) on its baseline, x along it, y up,
    // in text heights. Only on the application's thread; the reference
    // stays valid until the next call.
    static const QPainterPath& Outline(const QString& text, uint16_t face = 0);

    // Where a text's characters go. A character point (u, v) of the outline
    // lands on origin + u * x + v * y in the drawing.
    struct Frame
    {
        OdGePoint2d origin;
        OdGeVector2d x;
        OdGeVector2d y;

        OdGePoint2d At(double u, double v) const
        {
            return OdGePoint2d(origin.x + u * x.x + v * y.x, origin.y + u * x.y + v * y.y);
        }
    };
};
