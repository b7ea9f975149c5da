#pragma once

// The start's timeline: with ORLIX_TIMELINE set in the environment, each
// mark prints one line to standard error, "timeline <ms> <thread> <name>
// <label>", the milliseconds counted from the process's start (to the
// clock's tick, about 10 ms, for the start; to the microsecond between
// marks). Without it a mark costs one test of a flag.
void HmTimelineMark(const char* label);
