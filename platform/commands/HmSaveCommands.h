#pragma once

// The save commands of "HMCommands", until the command subsystem brings its
// dialogs, formats and versions:
//
// _QSAVE writes the current drawing under its own name, keeping the replaced
// file as the ".bak" copy. A drawing that has never been saved needs a name:
// the one given with the command (a script, a macro) saves it as _SAVEAS
// does; without one the user is told to use SAVEAS and nothing is written.
//
// _SAVEAS takes a file name (a relative name is taken in the current folder,
// a name without suffix gets ".dxf") and writes the drawing there as DXF; the
// drawing then carries that name. Names of other formats are refused by the
// save with its own message, and nothing is written.

class OdEdCommandContext;
class OdEdCommandStack;

void RegisterHmSaveCommands(OdEdCommandStack* stack);

// What _QSAVE does; true when the drawing was written.
bool HmQuickSave(OdEdCommandContext* context);
