#pragma once

// Slides: small vector pictures that dialogs draw into their image tiles.
// A slide file is text: the first line "ORLIX-SLIDE 1", then one record a
// line, blank lines and lines starting with "#" aside:
//   size W H            the slide's own width and height (y runs upwards)
//   colour N            the colour number of the records after it
//   line X1 Y1 X2 Y2    a line
//   fill X1 Y1 X2 Y2 X3 Y3 ...  a solid polygon of three points or more
// The picture is scaled to the image area, keeping its proportions, and
// centred there.

#include <QPolygonF>
#include <QSizeF>
#include <QString>

#include <vector>

struct CHmDclSlide
{
    struct Shape
    {
        int colour = 7;
        bool solid = false;
        QPolygonF points;
    };
    QSizeF size;
    std::vector<Shape> shapes;
};

namespace HmDcl {

// The file for a slide name: the name itself, or with ".sld" added; empty
// when neither is a file.
QString FindSlide(const QString& name);
// Reads a slide; `error` tells the file, the line and the cause.
bool ReadSlide(const QString& path, CHmDclSlide& slide, QString& error);

} // namespace HmDcl
