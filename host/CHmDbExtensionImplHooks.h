#pragma once

// Installs the application's four drawing-library hooks (the database hook
// first) and removes them, the database hook first too. Start-up calls
// InstallHmHooks before anything else of the drawing library and
// RemoveHmHooks as the last step of shutdown. Each removal installs null
// before the object goes, so the library never holds a deleted hook.
// The raster-image explode overrule comes and goes with the hooks.

#include <cstdint>
#include <functional>

class CHmDbExtensionImpl;
class CHmRootExtensionImpl;

// debugMode gives DEBUGMODE for the exception log; it may be set later
// with SetHmDebugModeReader, once the variables exist.
void InstallHmHooks(std::function<int32_t()> debugMode = {});
void RemoveHmHooks();
void SetHmDebugModeReader(std::function<int32_t()> debugMode);

// The installed objects, null when not installed.
CHmDbExtensionImpl* GetHmDbExtensionImpl();
CHmRootExtensionImpl* GetHmRootExtensionImpl();
