/*
 * Keeps the four hook objects alive in file-level owners and hands the drawing library bare
 * pointers to them. The getters read the same owners, so they give null outside an install.
 */
#include "host/CHmDbExtensionImplHooks.h"

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbRootExtensionImpl.h"
#include "host/CHmGeExtensionImpl.h"
#include "host/CHmRasterImageExplodeOverrule.h"
#include "host/CHmRootExtensionImpl.h"

#include <memory>

namespace {

std::unique_ptr<CHmDbExtensionImpl> g_db;
std::unique_ptr<CHmGeExtensionImpl> g_ge;
std::unique_ptr<CHmDbRootExtensionImpl> g_dbRoot;
std::unique_ptr<CHmRootExtensionImpl> g_root;

} // namespace

void InstallHmHooks(std::function<int32_t()> debugMode)
{
    // A second install would otherwise destroy each old object by assignment while the library
    // still pointed at it.
    RemoveHmHooks();
    g_db = std::make_unique<CHmDbExtensionImpl>();
    SetHmDbExtension(g_db.get());
    g_ge = std::make_unique<CHmGeExtensionImpl>();
    SetHmGeExtension(g_ge.get());
    g_dbRoot = std::make_unique<CHmDbRootExtensionImpl>();
    SetHmDbRootExtension(g_dbRoot.get());
    g_root = std::make_unique<CHmRootExtensionImpl>(std::move(debugMode));
    SetHmRootExtension(g_root.get());
    InstallHmRasterImageExplodeOverrule();
}

void RemoveHmHooks()
{
    // The overrule goes in last, so it comes out first.
    RemoveHmRasterImageExplodeOverrule();
    SetHmDbExtension(nullptr);
    g_db.reset();
    SetHmGeExtension(nullptr);
    g_ge.reset();
    SetHmDbRootExtension(nullptr);
    g_dbRoot.reset();
    SetHmRootExtension(nullptr);
    g_root.reset();
}

void SetHmDebugModeReader(std::function<int32_t()> debugMode)
{
    // With no root hook installed the reader is dropped, not kept for a later install.
    if (g_root)
        g_root->SetDebugModeReader(std::move(debugMode));
}

CHmDbExtensionImpl* GetHmDbExtensionImpl()
{
    return g_db.get();
}

CHmRootExtensionImpl* GetHmRootExtensionImpl()
{
    return g_root.get();
}
