#pragma once

// The save commands of "HMCommands", until the command subsystem brings its
// formats and versions:
//
// _QSAVE writes the current drawing under its own name, keeping the replaced
// file as the ".bak" copy. A drawing that has never been saved asks for a
// name as _SAVEAS does; when none is given nothing is written and the user
// is told so.
//
// _SAVEAS asks for a file name through the file-name request: the save
// dialog (FILEDIA 1) proposes the drawing's name, opens in its folder (or
// the folder last used for drawings when it was never saved) and offers
// "DXF ASCII" and "DXF binary"; on the command line the keywords Binary and
// Ascii choose the form before the name (a script's "_SAVEAS Binary name"),
// and without one the drawing keeps the form it was read in. A relative
// name is taken in the current folder, a name without suffix gets ".dxf";
// the drawing is written there as DXF and carries that name from then on.
// Names of other formats are refused by the save with its own message, and
// nothing is written.

class OdEdCommandContext;
class OdEdCommandStack;

void RegisterHmSaveCommands(OdEdCommandStack* stack);

// What _QSAVE does; true when the drawing was written, false when it was
// not (refused, failed, or no name given for a drawing never saved).
bool HmQuickSave(OdEdCommandContext* context);
