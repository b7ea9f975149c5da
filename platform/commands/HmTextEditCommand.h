#pragma once

// _TEXTEDIT: edits texts and multi-line texts where they stand. It takes the
// text of the pick-first set, then asks for one text after another until
// Enter, and opens the in-place note editor over each: Enter (Ctrl+Enter in a
// multi-line text) or a click beside the text keeps the edit, Escape drops
// it and ends the command. Each edited text is part of the command's undo.

class OdEdCommandStack;

void RegisterHmTextEditCommand(OdEdCommandStack* stack);
