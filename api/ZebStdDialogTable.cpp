// The standard dialogs modules reach that the program has: the colour
// picker, the line-weight settings, the file dialog and the options. Each
// runs modally over the main window and hands back what the user chose.
//
// A dialog nobody can answer (no screen, the main window not shown) would
// wait for ever; it ends at once as cancelled, and the command line says so.

#include "api/ZebStdDialogTable.h"
#include "api/ZebStdDialogSupport.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemServices.h"
#include "ui/dialogs/CHmQtColorPicker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

using ZebStdDialog::CanAsk;
using ZebStdDialog::MainWindow;

namespace {

enum FileFlags
{
    kSaveFile = 1
};

// Runs the picker on the initial index; 5100 with the chosen index (the
// nearest index of a true colour, which trueColor tells apart), -5002 when
// cancelled.
int PickColor(CZEBWrapper& wrapper, int initial, bool offerTrueColor, int& index, bool* trueColor = nullptr)
{
    if (!CanAsk(wrapper))
        return ZEB_RTCAN;
    QPointer<CHmQtColorPicker> picker = new CHmQtColorPicker(offerTrueColor, MainWindow());
    picker->SetColorIndex(initial);
    const bool accepted = picker->exec() == QDialog::Accepted;
    if (!picker)
        return ZEB_RTCAN;
    CHmQtColorPicker::Choice choice;
    const bool read = CHmQtColorPicker::Parse(picker->Answer(), offerTrueColor, choice);
    delete picker;
    if (!accepted || !read)
        return ZEB_RTCAN;
    index = choice.index;
    if (trueColor)
        *trueColor = choice.trueColor;
    return ZEB_RTNORM;
}

template <class Char> int PickFile(ZebApi api, int flags, const QString& title, Char* buffer, int size)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        CHmSystemServices* services = GetHmSystemServices();
        if (!buffer || size < 1 || !services)
            return int(ZEB_RTERROR);
        buffer[0] = 0;
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        CHmFileDialogRequest request;
        request.title = CHmString(title);
        request.filter = CHmString(QStringLiteral("*.* (*)"));
        request.save = (flags & kSaveFile) != 0;
        request.folderKind = CHmSystemServices::kDialogLisp;
        CHmString name;
        const int code = services->GetFileName(&name, request);
        if (code != ZEB_RTNORM)
            return code == ZEB_RTCAN ? int(ZEB_RTCAN) : int(ZEB_RTERROR);
        // A name cut to the buffer would name another file.
        if (!ZebSystem::Fits(name.qstring(), buffer, size)) {
            services->PrintLine(CHmString(QCoreApplication::translate(
                                    "CHmAPIImpl", "The file name chosen is longer than the module's buffer.")),
                                wrapper.GetDocument());
            return int(ZEB_RTERROR);
        }
        ZebSystem::CopyOut(name.qstring(), buffer, size);
        return int(ZEB_RTNORM);
    });
}

} // namespace

int Slot_GetColorDialog(ZebApi api, int, int initial, int flags, int* index)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!index)
            return int(ZEB_RTERROR);
        // A cancel is a failure here; a true colour has no index to give,
        // so the module's value stays as it was.
        int chosen = *index;
        bool trueColor = false;
        if (PickColor(wrapper, initial, flags != 0, chosen, &trueColor) != ZEB_RTNORM)
            return int(ZEB_RTERROR);
        if (!trueColor)
            *index = chosen;
        return int(ZEB_RTNORM);
    });
}

int Slot_DialogServiceOp6(ZebApi api, int* colour)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        if (!colour)
            return int(ZEB_RTERROR);
        return PickColor(wrapper, *colour, false, *colour);
    });
}

int Slot_DialogServiceOp12(ZebApi api, int initial, int* weight)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        CHmSettingsDialogs* dialogs = CHmSettingsDialogs::Current();
        if (!weight || !dialogs)
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        CHmLineweightSettings settings;
        settings.lwDefault = initial;
        if (!dialogs->ShowLineweightSettings(settings))
            return int(ZEB_RTCAN);
        *weight = settings.lwDefault;
        return int(ZEB_RTNORM);
    });
}

int Slot_DialogServiceOp23A(ZebApi api, int flags, const char* title, char* buffer, int size)
{
    return PickFile(api, flags, ZebSystem::Text(title), buffer, size);
}

int Slot_DialogServiceOp23(ZebApi api, int flags, const zeb_wchar* title, zeb_wchar* buffer, int size)
{
    return PickFile(api, flags, ZebSystem::Text(title), buffer, size);
}

int Slot_DialogServiceOp26(ZebApi api)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        CHmSettingsDialogs* dialogs = CHmSettingsDialogs::Current();
        if (!dialogs)
            return int(ZEB_RTERROR);
        if (!CanAsk(wrapper))
            return int(ZEB_RTCAN);
        return dialogs->ShowOptions() ? int(ZEB_RTNORM) : int(ZEB_RTCAN);
    });
}
