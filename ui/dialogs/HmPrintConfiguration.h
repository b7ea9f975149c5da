#pragma once

// A sheet's print configuration: this program keeps print configurations in
// place of page setups, and a sheet names the one assigned to it in its plot
// settings' name.

#include "drawing/OdDbObjectId.h"

#include <QString>

namespace HmPrintConfiguration {

// True: the manager and the rename dialog speak of print configurations.
bool ReplacesPageSetups();
// The configuration assigned to the layout; empty when none.
QString Name(const OdDbObjectId& layoutId);
// Drops the layout's configuration assignment.
void Clear(const OdDbObjectId& layoutId);

} // namespace HmPrintConfiguration
