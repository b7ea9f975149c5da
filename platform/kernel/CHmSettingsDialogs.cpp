/*
 * Routes one user message to one of two outputs of the system services, asking the registered
 * dialogs afresh at each call.
 */
#include "kernel/CHmSettingsDialogs.h"

#include "kernel/CHmSystemServices.h"

void HmTellUser(const QString& text, const QString& caption, int iconBits)
{
    // With no services registered the message is dropped silently.
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return;
    const CHmSettingsDialogs* dialogs = CHmSettingsDialogs::Current();
    // The printed line carries neither the caption nor the icon.
    if (dialogs && dialogs->CanShowDialogs())
        services->MessageBox(CHmString(text), CHmString(caption), CHmSystemServices::kMbOk | iconBits);
    else
        services->PrintLine(CHmString(text));
}
