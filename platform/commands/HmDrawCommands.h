#pragma once

// The drawing and editing commands of "HMCommands": LINE, CIRCLE, ARC, PLINE,
// TEXT, ERASE, MOVE, COPY, REGEN, U, UNDO, REDO and SETVAR (which
// a system variable's name typed as a command runs). Each is straight-line
// code around its prompts; the answers come from the user-input object of the
// command context (queued input of a script or a request list until the
// interactive input takes over). Enter where a command needs no more ends it.

class OdEdCommandStack;

void RegisterHmDrawCommands(OdEdCommandStack* stack);
