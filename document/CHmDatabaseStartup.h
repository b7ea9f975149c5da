#pragma once

// What the start-up and the shutdown of the program do for the drawing
// database class, in one call each.
//
// Start-up, after the drawing library and the host services exist and before
// any drawing is made: registers the run-time class "CHmDatabaseImpl" (and
// the kernel classes it derives from). The host services' site then answers
// CHmDatabaseImpl::desc() as the database class, so that the library makes
// every drawing of this class.
//
// Shutdown, after the last drawing is gone: the reverse.

void HmInitializeDatabaseClass();
void HmUninitializeDatabaseClass();
