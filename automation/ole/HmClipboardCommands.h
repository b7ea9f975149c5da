#pragma once

// COPYCLIP puts the selected entities on the clipboard (drawing data,
// pictures, descriptor); PASTECLIP puts the clipboard's drawing into the
// current drawing at a point the user gives.

// Adds the two commands to the program's command stack (once).
void HmInstallClipboardCommands();
