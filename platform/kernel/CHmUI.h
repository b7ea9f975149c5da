#pragma once

// The user-interface manager as lower layers see it: the customization
// groups and workspaces live in ui/, which registers the manager with the
// system services at start-up (CHmSystemServices::GetUI).

#include "kernel/CHmString.h"

class CHmUI
{
public:
    virtual ~CHmUI() = default;
    // Writes every customization group and workspace back to its file;
    // false when a file could not be written (the old one is then kept).
    virtual bool SaveAll() = 0;
    // Loads a partial customization file and registers its group.
    virtual bool LoadPartialCustomizationFile(const CHmString& fileName) = 0;

    // The menus that menu macros refer to ("$P0=alias", then "$P0=*"): only
    // number 0 keeps one. Names the menu the groups find first by that alias;
    // false when no group has it or the number is not 0.
    virtual bool ReferenceMenuByAlias(int number, const CHmString& alias)
    {
        (void)number;
        (void)alias;
        return false;
    }
    // Shows the referenced menu at the cursor; false when there is none, or
    // while the program has no menu widgets to show it with.
    virtual bool PopUpReferencedMenu(int number)
    {
        (void)number;
        return false;
    }

    // ---- what the drawing views' mouse asks for ----
    // A plain right-button release in a drawing view: shows the shortcut
    // menu that fits the situation (a command runs, objects are selected, or
    // neither), or enters the command line's text when the menu is off for
    // it. False when nothing happened; the caller then runs the right
    // button's action.
    virtual bool ShowShortcutMenu() { return false; }
    // Runs the customized action of a mouse button (2 right, 3 middle) for a
    // click kind (0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift).
    virtual void ExecuteButtonAction(int button, int kind)
    {
        (void)button;
        (void)kind;
    }
    // The middle button's double click.
    virtual void ExecuteMiddleButtonDoubleClick() {}
    // A left double click while nothing runs: the double-click action of the
    // single selected object.
    virtual void ExecuteDoubleClickAction() {}
    // A menu-command string of the add-on interface ("G", "P" or "M" form):
    // queries or changes the marks of a menu entry, or evaluates DIESEL.
    // 5100 with out set, 5000 when there is no target or value, -5001 for an
    // empty DIESEL result.
    virtual int ExecuteMenuCommand(const CHmString& command, CHmString& out)
    {
        (void)command;
        out = CHmString();
        return 5000;
    }

    // For long operations: whether the user pressed a mouse button, turned
    // the wheel, moved the mouse or pressed a key (the kinds asked for)
    // since the last reset. A moved cursor counts for buttons and moves.
    virtual bool IsUserInputPending(bool buttons, bool wheel, bool move, bool keyboard)
    {
        (void)buttons;
        (void)wheel;
        (void)move;
        (void)keyboard;
        return false;
    }
    virtual void ResetUserInput() {}
    // The clean screen: the main window full screen with every tool bar and
    // palette but the command line hidden; off shows them as they were.
    virtual void SetCleanScreen(bool on) { (void)on; }
};
