#pragma once

// STATISTICS: the performance counters that the program keeps while
// performance monitoring is on (start-up switch perfmon, or the System
// preference). "Counters", then "Show" shows them in a window (printed when
// no dialogs can be shown) or "Reset" empties them. Ctrl+Alt+T in a drawing
// runs STATISTICS Counters Show.

class OdEdCommandStack;

void RegisterHmStatisticsCommand(OdEdCommandStack* stack);
