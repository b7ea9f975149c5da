#pragma once

// The selections of SsGetW that ask the user or read points: the mode
// string's key picks the selection the document's user input makes (window,
// crossing, polygons, fence, at a point, the pick-first set, or the user's
// own picks and windows until Enter), with the prompts, options and filter
// the module gave.

#include "api/include/orlix_addon.h"

#include "drawing/OdDbObjectId.h"

#include <QString>

#include <vector>

class CZEBWrapper;

namespace ZebSelection {

// The selection key of an upper-cased mode string, without its underscore
// ("CL", "CP", "WP", "I", "C", "F", "L", "P", "W", "X" or "A": the first
// found in that order); empty for none.
QString ModeKey(const QString& mode);

// The input's mode code for a key, with or without a first argument given.
int ModeCode(const QString& key, bool firstGiven);

// Whether the upper-cased mode string's first argument holds the module's
// two prompts (":$"), or a list of points (a polygon or fence key).
bool HoldsOwnPrompts(const QString& mode);
bool ReadsPointList(const QString& mode);

// Runs the selection through the bound document's user input and fills the
// ids that passed the filter. 5100 with at least one; -5001 for none,
// -5002 cancelled, -5005 a keyword, as the input answered.
//
// first: with ":$" two wide prompts (select, remove); for "C" and "W" and
// with no key a point (three doubles); for "CP", "WP" and "F" a list of
// points (5009 records). second: the other corner for "C" and "W".
int SelectThroughInput(CZEBWrapper& wrapper, const QString& mode, const void* first, const double* second,
                       const zeb_resbufW* filter, std::vector<OdDbObjectId>& ids);

} // namespace ZebSelection
