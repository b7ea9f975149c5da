#pragma once

// How many steps a database's undo keeps. With one step kept, each new step
// takes the place of the step before it in the undo store, and an undo
// leaves no older step behind; redo still brings back what was undone.

class OdDbDatabase;

void odDbKeepOneUndoStep(OdDbDatabase* db, bool one);
