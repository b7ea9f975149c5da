#pragma once

// PDFATTACH and -PDFATTACH place a page of a PDF file as an underlay: the
// file, the page, then its lower left corner, scale factor and rotation.
//
// -ATTACHIMAGE: places a raster image file (what a dropped picture runs):
// the file, then its lower left corner, width and rotation. The drawing keeps
// the file's name and size in an image definition and shows the image's
// outline; a file that is no readable image is told and nothing is added.

class OdEdCommandStack;

void RegisterHmImageCommands(OdEdCommandStack* stack);
