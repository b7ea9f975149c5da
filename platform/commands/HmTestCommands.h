#pragma once

// Commands of "HMCommands" that only the development build has (the CMake
// option ORLIX_TEST_COMMANDS; off in a build for users). They let the
// program's tests reach states no user should:
//
// FORCECRASH   dereferences a null pointer, so that the crash handling
//              (report, recovery copies of changed drawings, the process's
//              end) is proved on the real program.

class OdEdCommandStack;

void RegisterHmTestCommands(OdEdCommandStack* stack);
