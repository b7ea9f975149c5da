#pragma once

// Holder of the optional user-interface module ("libhmmfcui.so"). Start-up
// loads it when the System preference "LoadMFCUI" is on, initializes it once
// the main window is built and uninitializes it at shutdown, after the add-on
// applications are gone. Without the module, or without its entry, every
// operation does nothing and answers false or 0.

#include "app/CHmModuleHolder.h"

class CHmMFCUIApp;

class CHmMFCUIImpl
{
public:
    CHmMFCUIImpl();
    virtual ~CHmMFCUIImpl();

    CHmMFCUIImpl(const CHmMFCUIImpl&) = delete;
    CHmMFCUIImpl& operator=(const CHmMFCUIImpl&) = delete;

    // True when the module's file loaded (with or without its entry).
    virtual bool Load();
    virtual void Unload();
    virtual bool QueryApp();
    virtual void Initialize();
    virtual void Uninitialize();
    virtual void SendToApp(int value);
    virtual int CallAppFirst(int value);
    virtual int CallAppSecond(int value);
    virtual int CallAppThird(int value);
    // The module's application object, asked anew at every call; null
    // without a loaded module or its entry.
    virtual CHmMFCUIApp* GetApp();

    bool IsPresent() const { return m_module.IsPresent(); }
    CHmModuleHolder& GetModule() { return m_module; }

private:
    CHmModuleHolder m_module;
};
