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
    // A double click on a drawing view: the customization's double-click
    // action for the one selected object (only while no command runs);
    // false when none ran.
    virtual bool RunDoubleClickAction() { return false; }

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
    // The clean screen: the main window full screen with every tool bar and
    // palette but the command line hidden; off shows them as they were.
    virtual void SetCleanScreen(bool on) { (void)on; }
};
