#pragma once

// How the view shapes single-line texts: every text in one face (the first
// of a fixed list of faces that the machine has, else Qt's default face, so
// a drawing looks the same every time it is opened), scaled so that its
// capital letters are one unit high: the height a drawing gives a text.
// Characters stand side by side at their own advances, without kerning, so
// that the width a text is measured at and the width it is drawn at agree
// to the pixel wherever the measuring happens.

#include "drawing/OdGe.h"

#include <QtGui/QPainterPath>
#include <QString>

class CHmTextShape
{
public:
    // Reads the face and the advances of the common characters; the first
    // call must come from the thread that owns the application (the fill
    // calls it before it starts threads). Without a GUI application the
    // advances are estimates and outlines are empty.
    static void Prepare();

    // Advance of the text along its baseline, in text heights. Safe on any
    // thread after Prepare.
    static double Advance(const QString& text);
    // How far the text's ink reaches below (low, not above 0) and above
    // (high) its baseline, in text heights. Safe on any thread after Prepare.
    static void InkHeight(const QString& text, double& low, double& high);
    // Advance and InkHeight at once, in one walk of the text.
    static void Measure(const QString& text, double& advance, double& low, double& high);
    // How far the face reaches below the baseline, in text heights.
    static double Descent();
    // The outline of the text from (0, 0) on its baseline, x along it, y up,
    // in text heights. Only on the application's thread; the reference
    // stays valid until the next call.
    static const QPainterPath& Outline(const QString& text);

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
