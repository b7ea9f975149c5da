#pragma once

// The system's protocol extensions of the drawing library's view and layout
// classes: the paper extension of layouts and the view extensions of
// graphics views, viewport entities and viewport and view table records,
// with the run-time classes of the view extensions. Start-up registers them
// in place of whatever extensions of those kinds the classes had; shutdown
// removes them again, so that afterwards those classes carry none and the
// view extensions' classes are gone from the class dictionary.
//
// The raster-image explode overrule comes with the drawing-library hooks
// (host/CHmDbExtensionImplHooks.h).

void RegisterHmProtocolExtensions();
// Does nothing when nothing is registered.
void UnregisterHmProtocolExtensions();
bool AreHmProtocolExtensionsRegistered();
