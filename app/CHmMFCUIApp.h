#pragma once

// The application object of the optional user-interface module
// ("libhmmfcui.so"), as its exported entry GetHmMFCUI (no arguments) returns
// it. Only the order and the signatures of its operations are fixed: what
// each does is the module's business. The module owns the object.

class CHmMFCUIApp
{
public:
    virtual bool QueryApp() = 0;
    // Not used by the program.
    virtual void Reserved() = 0;
    virtual void Initialize() = 0;
    virtual void Uninitialize() = 0;
    virtual void SendToApp(int value) = 0;
    virtual int CallAppFirst(int value) = 0;
    virtual int CallAppSecond(int value) = 0;
    virtual int CallAppThird(int value) = 0;

protected:
    ~CHmMFCUIApp() = default;
};

extern "C" {
using CHmGetMFCUIFn = CHmMFCUIApp* (*)();
}
