#pragma once

// The threads that format the entities of a large drawing being written as
// DXF: 0, the default, as many as the cores the process may run on; 1 formats
// everything on the writing thread. The file is the same either way. Returns
// the setting it replaces.
unsigned oddbSetDxfWriteThreads(unsigned threads);
