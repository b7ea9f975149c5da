#pragma once

// The repair of a paper layout that has no viewport yet. The commands side
// installs the repair at start-up; the reading of a drawing opened on such a
// layout and every switch to a layout ask for it. Without one installed
// nothing is repaired.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdString.h"

#include <functional>

class OdDbDatabase;

namespace CHmLayoutControl {

// The code a repair leaves in its result when the layout may be shown.
constexpr int kDone = 5100;

// Gives the viewport it made for the layout (the null id when the layout
// needed nothing). zoom: the repair zooms the viewport itself. A repair that
// fails sets result (when given) to another code.
using EmptyLayoutFix =
    std::function<OdDbObjectId(const OdString& layoutName, OdDbDatabase* database, bool zoom, int* result)>;

// Installs the repair; returns the one installed before.
EmptyLayoutFix SetEmptyLayoutFix(EmptyLayoutFix fix);

OdDbObjectId FixEmptyLayout(const OdString& layoutName, OdDbDatabase* database, bool zoom, int* result);

} // namespace CHmLayoutControl
