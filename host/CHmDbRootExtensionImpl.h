#pragma once

// The drawing-root hook. TrueType faces are the library's own answers until
// the application has a face database of its own.

#include "drawing/CHmHookInterfaces.h"

class CHmDbRootExtensionImpl : public CHmDbRootExtension
{
public:
    ~CHmDbRootExtensionImpl() override = default;
};
