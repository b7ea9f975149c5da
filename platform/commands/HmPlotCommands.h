#pragma once

// PREVIEW: shows the page the current layout plots to, through the preview
// dialog the user interface registered; without one it says so. PRINT: the
// print dialog for that page, which prints it on a printer or to a PDF
// file. PAGELAYOUT: the page set-up dialog for the current layout's paper,
// orientation and margins, which the layout keeps.

class OdEdCommandStack;

void RegisterHmPlotCommands(OdEdCommandStack* stack);
