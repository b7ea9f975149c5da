#pragma once

// The named history stacks of one drawing. They live exactly as long as the
// drawing; the history owns every stack registered with it.

#include "kernel/CHmHistoryStack.h"
#include "kernel/CHmString.h"

#include <memory>

class CHmDatabaseHistory
{
public:
    virtual ~CHmDatabaseHistory() = default;
    // The stack registered under the name, null when none.
    virtual CHmHistoryStack* GetHistory(const CHmString& name) = 0;
    // Registers the stack under the name, replacing (and freeing) any stack
    // registered under it before.
    virtual void SetHistory(const CHmString& name, std::unique_ptr<CHmHistoryStack> stack) = 0;
};
