#pragma once

// The commands that record, stop and manage action macros:
//   ACTRECORD    starts recording the active drawing's actions;
//   ACTSTOP      stops recording and keeps what was recorded as a macro,
//                under a name asked for (by default the next free
//                "ActionMacro001" ...), saved in the action-macro folder;
//   -ACTMANAGER  lists, plays, renames, copies and deletes macros.
// A macro plays when its name is entered as a command.

class OdEdCommandStack;

void RegisterHmActionCommands(OdEdCommandStack* stack);
