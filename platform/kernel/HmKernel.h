#pragma once

// Start and stop of the kernel library, and the process facts that the
// application hands it at start-up.

#include "kernel/CHmString.h"

#include <functional>

// Starts the kernel. Calls nest: only the first call starts it and only the
// matching last hmUninit stops it. Returns the nesting depth after the call.
int hmInit();
// Stops the kernel when the outermost start is undone: prints the timer table
// (only when the timer manager is enabled) and forgets the process facts.
// Extra calls are ignored. Returns the nesting depth after the call.
int hmUninit();
bool hmIsInitialized();
// The kernel keeps no memory pools of its own; kept so callers need not care.
void hmShrinkAllPools();

void SetApplicationDirPath(const CHmString& path);
void SetApplicationFilePath(const CHmString& path);
void SetWorkingDirPath(const CHmString& path);

// Assertions inside the kernel and its callers. With ignore-all set, failed
// assertions are dropped silently. With custom handling on, they go to the
// handler (which the system services may replace); otherwise to standard
// error.
void SetIgnoreAll(bool ignore);
bool IsIgnoreAll();
void UseCustomAssert(bool use);
bool IsCustomAssertUsed();
using CHmAssertHandler = std::function<void(const char* expression, const char* file, int line)>;
// Null restores the default handler, which writes to standard error.
void SetCustomAssertHandler(CHmAssertHandler handler);
void hmAssertFailed(const char* expression, const char* file, int line);

#define HM_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : hmAssertFailed(#condition, __FILE__, __LINE__))
