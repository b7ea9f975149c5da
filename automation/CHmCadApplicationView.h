#pragma once

// The Application's members about the active drawing's view and the
// program's state: the zoom members, which change the view of the active
// drawing's window as the ZOOM command's options do (each a step ZOOM
// Previous goes back over), GetCadState, whose object tells whether the
// program is idle, and LocaleId.

class CHmMemberTable;

void HmAddApplicationViewMembers(CHmMemberTable& members);

// AddPalette and RemovePalette (CHmCadApplicationPalettes.cpp), and the
// removal of every palette the clients added.
void HmAddApplicationPaletteMembers(CHmMemberTable& members);
void HmRemoveClientPalettes();
