/*
 * Fills the class table clients create Applications from, and keeps the one Application that
 * belongs to the process. Registering that Application fills a shared state, revoking empties it,
 * and the getters read it, so they answer null before the one and after the other.
 */
#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplicationView.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocumentDrawing.h"

namespace {

struct ProcessWide
{
    CHmRefPtr<CHmCadApplication> application;
    uint32_t cookie = 0;
};

ProcessWide& State()
{
    static ProcessWide state;
    return state;
}

HRESULT CreateApplication(CHmDispatchPtr* out)
{
    CHmRefPtr<CHmCadApplication> application;
    const HRESULT hr = CHmCadApplication::Create(&application);
    if (HmSucceeded(hr))
        *out = CHmDispatchPtr(application.get());
    return hr;
}

} // namespace

CHmAutomationHost& HmAutomationHost()
{
    static CHmAutomationHost host;
    return host;
}

void HmRegisterAutomationClasses()
{
    CHmClassTable& classes = CHmClassTable::Instance();
    const QString name = QString::fromLatin1(kHmApplicationProgId);
    // Three names lead to one creator. CHmCadApplication::GetInterfaceObject asks for the one
    // ending in .3.8, whatever version the client wrote.
    for (const QString& progId : {name, name + QStringLiteral(".1"), name + QStringLiteral(".3.8")})
        classes.Register(progId, &CreateApplication);
    HmRegisterDocumentClasses();
}

void HmRegisterApplicationInROT(bool startHidden, bool embedding)
{
    ProcessWide& state = State();
    // A second call changes nothing, so the cookie of the first entry is not overwritten and can
    // still be revoked.
    if (startHidden || embedding || state.application)
        return;
    CHmRefPtr<CHmCadApplication> application;
    if (HmFailed(CHmCadApplication::Create(&application)))
        return;
    state.application = application;
    state.cookie = CHmRunningObjectTable::Instance().Register(QString::fromLatin1(kHmApplicationProgId),
                                                              application.get());
}

void HmRevokeApplicationFromROT()
{
    // Comes before the test below, so the palettes also go when no Application was registered, as
    // after a hidden start.
    HmRemoveClientPalettes();
    ProcessWide& state = State();
    if (!state.application)
        return;
    CHmRunningObjectTable::Instance().Revoke(state.cookie);
    state.cookie = 0;
    state.application.reset();
}

CHmCadApplication* HmGetApplicationObject()
{
    return State().application.get();
}

CHmDispatch* HmApplicationDispatch()
{
    CHmCadApplication* application = State().application.get();
    if (application)
        application->AddRef();
    return application;
}
