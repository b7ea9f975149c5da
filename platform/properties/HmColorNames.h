#pragma once

// Colours as they are typed and shown: an index 0-256 (0 by block, 256 by
// layer), BYLAYER, BYBLOCK or one of the seven standard colour names.

#include "drawing/OdString.h"

#include <QString>

#include <optional>

// The index a typed colour names; none for a text that names no colour.
std::optional<OdInt16> HmParseColor(const QString& text);

// The name a colour is typed and shown by: "BYLAYER", "BYBLOCK", a standard
// colour's name or the index.
QString HmColorText(OdInt16 index);
