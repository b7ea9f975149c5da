#pragma once

// The drawings opened or saved most recently, newest first. The program keeps
// one list, in the profile shared by all user profiles.

#include "kernel/CHmString.h"

#include <vector>

class CHmRecentFiles
{
public:
    virtual ~CHmRecentFiles() = default;
    virtual void Clear() = 0;
    // Moves an existing file to the front; a path with no file behind it is ignored.
    virtual void Add(const CHmString& path) = 0;
    virtual std::vector<CHmString> GetFiles() const = 0;
};
