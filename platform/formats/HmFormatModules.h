#pragma once

// The format modules of this build, registered in-process under the file
// names the document layer loads them by. Only SHP has a reader here: the
// maker's own format and DWF have no published reader and stay unregistered,
// so opening them is refused with the loader's message.

// Registers "HMSHPIO.DLL" (ReadShpFile: ESRI shapefiles into a new drawing).
void RegisterHmFormatModules();

// The name of the registered application under which every entity read from
// a shapefile carries its attribute record as extended data.
extern const char16_t* const kHmShpAttributesApp;
