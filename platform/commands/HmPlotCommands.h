#pragma once

// PREVIEW: shows the page the current layout plots to, through the preview
// dialog the user interface registered; without one it says so.

class OdEdCommandStack;

void RegisterHmPlotCommands(OdEdCommandStack* stack);
