#pragma once

// The whole life of the process, from the arguments to the exit code.
int OrlixMain(int argc, char* argv[]);
