#pragma once

// The geometry hook: the library's own geometry stays as it is.

#include "drawing/CHmHookInterfaces.h"

class CHmGeExtensionImpl : public CHmGeExtension
{
public:
    ~CHmGeExtensionImpl() override = default;
};
