#pragma once

class QFileDialog;

// Return in a file dialog's name field takes the name as typed, even while
// the field's list of suggestions shows: the list pops up as the folder is
// read, at a moment the user cannot foresee, and Qt's Return would only
// close it, so a name typed and confirmed in one go stayed in the field. A
// suggestion the user has picked with the arrow keys is still taken as
// before.
void HmTakeTypedNameOnReturn(QFileDialog& dialog);
