/*
 * Keeps the borrowed pointer to the one registered macro manager, which a later registration
 * simply replaces, and names the macros' shared command group.
 */
#include "kernel/CHmActionMacro.h"

namespace {

CHmActionMacroManager* g_manager = nullptr;

} // namespace

CHmActionMacro::~CHmActionMacro() = default;
CHmActionMacroManager::~CHmActionMacroManager() = default;

OdString CHmActionMacro::GroupName()
{
    return OdString(u"HM_ACTION_MACROS");
}

void SetHmActionMacroManager(CHmActionMacroManager* manager)
{
    g_manager = manager;
}

CHmActionMacroManager* GetHmActionMacroManager()
{
    return g_manager;
}
