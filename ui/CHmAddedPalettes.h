#pragma once

// Palettes that add-on modules and automation clients add to the main window:
// a titled pane showing the text they give, docked where they ask or
// floating. Each is its adder's: only the adder changes or removes it, and
// all of an adder's palettes go when it goes (a module unloaded).

#include <QString>

namespace HmAddedPalettes {

// Areas as the callers give them: the dock areas 1 left, 2 right, 4 top,
// 8 bottom, and 0 for a floating palette.
bool IsArea(int area);

// Adds the palette, shown; a palette of the name the same adder added gets
// the new title and text. False, with the reason, for an empty name, an area
// that is none of the above, a name of a palette the adder did not add, or
// no main window.
bool Add(const void* adder, const QString& objectName, const QString& title, int area, const QString& text,
         QString* problem = nullptr);
// Takes the adder's palette of that name out of the window and destroys it;
// false when the adder has none of that name.
bool Remove(const void* adder, const QString& objectName);
// Every palette of the adder goes.
void RemoveAll(const void* adder);

} // namespace HmAddedPalettes
