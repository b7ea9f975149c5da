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
};
