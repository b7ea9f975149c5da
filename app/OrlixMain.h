#pragma once

// The whole life of the process, from the arguments to the exit code.
//
// Environment:
//   OrlixArgs               replaces the command line (split as a shell would,
//                           with backslashes escaping the next character).
//   ORLIX_QUIT_AFTER_START  closes the main window as soon as the start-up
//                           drawing is open, which ends the run; for runs
//                           without a user, with the offscreen platform.
int OrlixMain(int argc, char* argv[]);
