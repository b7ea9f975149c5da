#pragma once

// Hatch patterns from a pattern file (.pat) of the user's: sections opened
// by "*NAME[, description]", each line of a section one family of lines
// "angle, x, y, shift, spacing[, dash, ...]" (degrees and drawing units;
// dashes positive, gaps negative, 0 a dot); ';' opens a comment. Lines that
// do not read as numbers are passed over.

#include "drawing/OdDbHatch.h"

#include <QString>

#include <vector>

namespace CHmPatternFile {

// The families of the named pattern (any case) in the file's text, in the
// pattern's own angle and size; empty when the text has no such pattern.
std::vector<OdDbHatch::PatternLine> Read(const QString& text, const QString& name);

// The families as a hatch of that angle (radians) and scale draws them.
std::vector<OdDbHatch::PatternLine> Placed(std::vector<OdDbHatch::PatternLine> families, double angle,
                                           double scale);

} // namespace CHmPatternFile
