#pragma once

// "._DOCINIT": the command that the document manager runs in every new,
// still empty document. It reads the manager's request list and calls the
// manager back in its own document: request 41 (and the short opening
// requests 32, 34, 35, 36) read a file with call-back code 43; request 42
// (and the short new-drawing requests 38 and 40) make a new drawing with
// call-back code 44. The command fails when the call-back comes back
// without a document, so the manager cancels the half-made one.
//
// Once it has run, the document's start-up LISP applications load (the
// command asks for it with its flags).
//
// The request may carry a drawing's password: the command keeps no history
// entry and no action-macro record.
//
// Names with a leading dot ("._DOCINIT") ask for the built-in command under
// any redefinition; the stack's unknown-command reactor registered here
// resolves them where the command processing does not.

class OdEdCommandStack;

// Adds the command to the "HMCommands" group, and the dot-prefix reactor.
void RegisterHmDocInitCommand(OdEdCommandStack* stack);
// Removes the reactor; the group's removal takes the command.
void UnregisterHmDocInitCommand(OdEdCommandStack* stack);
