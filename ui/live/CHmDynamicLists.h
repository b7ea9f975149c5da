#pragma once

// The entries a menu generates each time it shows: the open drawings, the
// recent files, the Repeat entry, the start-up tool bars switch, the
// palettes, the values entered recently and the keywords of the prompt
// that waits. Every action made here is parented to the menu it is added
// to, so filling the menu again deletes the old ones.

#include <QString>

class CHmUIItemDefinitionImpl;
class CHmUIMenuItemImpl;
class QMenu;

// The special lists, by the entry's definition id ("menu_MOD", "menu_MRU",
// "ID_REPEAT", "ID_TOOLBAR", "menu_MTW"); false when the id is none of
// them (nothing was added).
bool HmAddDynamicList(QMenu* menu, const CHmUIMenuItemImpl& entry);

// The "Recent Input" sub-menu: the distinct values given at prompts of the
// current kind, newest first, at most ten. Nothing when there are none.
void HmFillRecentInput(QMenu* menu, const QString& title);

// A separator and one entry per keyword of the prompt that waits; nothing
// when it offers none.
void HmAppendPromptKeywords(QMenu* menu);

// The shortcut key bound to the definition, in the platform's text; empty
// when none is. With no drawing open only the start-up group's keys count.
QString HmShortcutText(const CHmUIItemDefinitionImpl* definition);

// Whether a command or a LISP expression runs in the active drawing.
bool HmIsCommandRunning();
