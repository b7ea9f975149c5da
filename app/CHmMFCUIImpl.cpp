/*
 * Forwards each operation to the application object behind the module's entry, reached through the
 * virtual GetApp, so an override of that one method redirects them all. No pointer is kept here,
 * so none is left dangling once Unload has run.
 */
#include "app/CHmMFCUIImpl.h"

#include "app/CHmMFCUIApp.h"

CHmMFCUIImpl::CHmMFCUIImpl() : m_module(QStringLiteral("libhmmfcui.so")) {}

CHmMFCUIImpl::~CHmMFCUIImpl() = default;

bool CHmMFCUIImpl::Load()
{
    return m_module.Load();
}

void CHmMFCUIImpl::Unload()
{
    m_module.Unload();
}

CHmMFCUIApp* CHmMFCUIImpl::GetApp()
{
    if (!m_module.IsLoaded())
        return nullptr;
    // The lookup yields an untyped function pointer; the cast holds only while the entry keeps the
    // signature declared as CHmGetMFCUIFn.
    auto entry = reinterpret_cast<CHmGetMFCUIFn>(m_module.Resolve("GetHmMFCUI"));
    return entry ? entry() : nullptr;
}

bool CHmMFCUIImpl::QueryApp()
{
    CHmMFCUIApp* app = GetApp();
    return app && app->QueryApp();
}

void CHmMFCUIImpl::Initialize()
{
    if (CHmMFCUIApp* app = GetApp())
        app->Initialize();
}

void CHmMFCUIImpl::Uninitialize()
{
    if (CHmMFCUIApp* app = GetApp())
        app->Uninitialize();
}

void CHmMFCUIImpl::SendToApp(int value)
{
    if (CHmMFCUIApp* app = GetApp())
        app->SendToApp(value);
}

int CHmMFCUIImpl::CallAppFirst(int value)
{
    CHmMFCUIApp* app = GetApp();
    return app ? app->CallAppFirst(value) : 0;
}

int CHmMFCUIImpl::CallAppSecond(int value)
{
    CHmMFCUIApp* app = GetApp();
    return app ? app->CallAppSecond(value) : 0;
}

int CHmMFCUIImpl::CallAppThird(int value)
{
    CHmMFCUIApp* app = GetApp();
    return app ? app->CallAppThird(value) : 0;
}
