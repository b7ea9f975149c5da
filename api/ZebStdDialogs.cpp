// The standard-dialog service of the add-on interface: operations 5 to 39.
//
// The numbers behind which the program has a dialog of its own are in
// ZebStdDialogTable.cpp. Every other operation answers -5001 and says on the
// command line that the dialog is not available, so a module that waited for
// a choice is not left with a silent failure. A text output gets an empty
// text. None of them touches ERRNO.

#include "api/ZebStdDialogs.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QString>

namespace {

// Tells the bound document's command line; -5001, or the same for a dead handle.
int NotAvailable(ZebApi api, const char* operation)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        QString name = QString::fromLatin1(operation);
        if (name.endsWith(QLatin1Char('A')))
            name.chop(1);
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(
                CHmString(QCoreApplication::translate("CHmAPIImpl", "The standard dialog %1 is not available.")
                              .arg(name)),
                wrapper.GetDocument());
        return int(ZEB_RTERROR);
    });
}

// The empty text a text output gets; nothing for a missing buffer or a size
// below 1 (a negative size is refused).
template <class Char> int EmptyOutput(ZebApi api, const char* operation, Char* buffer, int size)
{
    if (size < 0)
        return ZEB_RTERROR;
    if (buffer && size > 0)
        buffer[0] = 0;
    return NotAvailable(api, operation);
}

} // namespace

#define ZEB_DEFINE_STD_DIALOG(name)                                                                \
    int Slot_##name(ZebApi api, ...) { return NotAvailable(api, #name); }
ZEB_STD_DIALOG_PASSTHROUGH(ZEB_DEFINE_STD_DIALOG)
#undef ZEB_DEFINE_STD_DIALOG

int Slot_DialogServiceOp18A(ZebApi api, int, const char*, char* buffer, int size)
{
    return EmptyOutput(api, "DialogServiceOp18", buffer, size);
}
int Slot_DialogServiceOp18(ZebApi api, int, const zeb_wchar*, zeb_wchar* buffer, int size)
{
    return EmptyOutput(api, "DialogServiceOp18", buffer, size);
}
