#pragma once

// The settings commands of "HMCommands". Each opens its dialog when someone
// sits at the program (CHmSettingsDialogs says when) and otherwise asks on the
// command line; the "-" forms always ask on the command line.
//
// LINEWEIGHT        LWDEFAULT, LWDISPLAY and LWUNITS.
// DRAFTINGOPTIONS   first the page (0 snap, 1 grid, 2 polar tracking,
//                   3 object snap, 4 object-snap tracking; Enter takes the
//                   first); then the dialog at that page, or that page's
//                   settings on the command line: SNAPMODE and SNAPUNIT,
//                   GRIDMODE and GRIDUNIT, polar tracking and POLARANG, the
//                   OSMODE modes, object-snap tracking.
// OPTIONS           the preferences; on the command line the Display page's
//                   values that the command window and the document windows
//                   use (text font, size and colours, layout tabs, scroll
//                   bars), each through the page's own setter.
// A value that a variable refuses is reported and the others stand.

class OdEdCommandStack;

void RegisterHmSettingsCommands(OdEdCommandStack* stack);
