// Dialog-language dialogs for add-on modules: the operations hand their
// arguments to the process's dialog engine (platform/dcl) and answer its
// result codes unchanged. They leave ERRNO alone. A module's actions are
// called with the dialog, the tile's key and value, the reason and the
// tile's client data; an ANSI action gets its texts in UTF-8.

#include "api/ZebDialogSlots.h"
#include "api/ZebSystemCalls.h"

#include "dcl/CHmDclEngine.h"

#include "kernel/CHmSystemServices.h"

#include <QByteArray>
#include <QCoreApplication>

using namespace ZebSystem;

namespace {

// One engine serves the whole process, so its dialogs and any list or image in progress are shared
// by all interface handles.
CHmDclEngine& Engine()
{
    return CHmDclEngine::Instance();
}

// The engine's answer for a dead interface handle or a thrown error.
constexpr int kFailed = int(ZEB_RTERROR);

// The wrapper is dropped because the engine works without it; the guard still checks the handle.
// The work passed in captures the slot's arguments by reference and has to finish before the slot
// returns.
template <class Work> int Run(ZebApi api, Work work)
{
    return ZebSlot::Guarded(api, kFailed, [&](CZEBWrapper&) { return work(); });
}

// Why a dialog failed, on the command line as the LISP forms tell it.
void Tell(ZebApi api, const QString& text)
{
    // Without a wrapper the line is printed for no particular document, and without services it is
    // dropped. Either way the caller still returns the engine's code.
    CZEBWrapper* wrapper = CZEBWrapper::FromHandle(api);
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text), wrapper ? wrapper->GetDocument() : nullptr);
}

CHmDclCallback Wrap(ZebDialogActionW action)
{
    // A null action has to become an empty callback; wrapping it would give the engine a callable
    // that jumps through a null pointer.
    if (!action)
        return nullptr;
    // Only the function's address is captured, so the module must stay loaded for as long as the
    // engine can call the action. The text pointers lead into the event's own strings and hold
    // only during the call.
    return [action](const CHmDclEvent& event) {
        action(event.dialog, reinterpret_cast<const zeb_wchar*>(event.key.utf16()),
               reinterpret_cast<const zeb_wchar*>(event.value.utf16()), event.reason, event.data.toInt());
    };
}

CHmDclCallback Wrap(ZebDialogActionA action)
{
    if (!action)
        return nullptr;
    return [action](const CHmDclEvent& event) {
        // Named copies own the UTF-8 bytes until the action has returned.
        const QByteArray key = event.key.toUtf8();
        const QByteArray value = event.value.toUtf8();
        action(event.dialog, key.constData(), value.constData(), event.reason, event.data.toInt());
    };
}

// Serves both text variants: the type of action selects the matching Wrap. A null at means that no
// position was asked for. The result pointer is checked before the engine gets it as a reference.
template <class Action> int NewDialog(const QString& name, int file, Action action, const QPoint* at, int* dialog)
{
    if (!dialog)
        return kFailed;
    return Engine().NewDialog(name, file, Wrap(action), nullptr, *dialog, at);
}

// A text out to a module's buffer, cut to it whatever the answer; a
// negative size or no buffer is refused.
template <class Char> int TextOut(int result, const QString& text, Char* buffer, int size)
{
    // This check comes after the engine was asked, so a bad buffer turns even a successful query
    // into kFailed.
    if (!buffer || size < 0)
        return kFailed;
    // A failed query writes an empty text, so earlier buffer contents cannot be taken for the
    // answer.
    CopyOut(result == CHmDclEngine::kOk ? text : QString(), buffer, size);
    return result;
}

int LoadDialog(ZebApi api, const QString& file, int* handle)
{
    // A missing handle pointer or an empty file name is refused without a message; only failures
    // of the engine itself are told on the command line.
    if (!handle || file.isEmpty())
        return kFailed;
    CHmDclError error;
    // The engine writes through the caller's pointer, so the handle counts only when the result is
    // kOk.
    const int result = Engine().LoadDialog(file, *handle, &error);
    if (result != CHmDclEngine::kOk)
        Tell(api, error.Text());
    return result;
}

int Dimensions(int dialog, const QString& key, int* width, int* height)
{
    // The engine fills locals, which lets a module pass null for a size it does not want and
    // leaves both outputs untouched on failure.
    int w = 0;
    int h = 0;
    const int result = Engine().DimensionsTile(dialog, key, w, h);
    if (result == CHmDclEngine::kOk) {
        if (width)
            *width = w;
        if (height)
            *height = h;
    }
    return result;
}

} // namespace

int Slot_LoadDialogA(ZebApi api, const char* file, int* handle)
{
    // Text is called inside the guarded work, so an error thrown while converting also ends as
    // kFailed. The other slots here convert their texts in the same place.
    return Run(api, [&] { return LoadDialog(api, Text(file), handle); });
}
int Slot_LoadDialogW(ZebApi api, const zeb_wchar* file, int* handle)
{
    return Run(api, [&] { return LoadDialog(api, Text(file), handle); });
}
int Slot_UnloadDialog(ZebApi api, int handle)
{
    return Run(api, [&] { return Engine().UnloadDialog(handle); });
}
int Slot_NewDialogA(ZebApi api, const char* name, int file, ZebDialogActionA action, int* dialog)
{
    return Run(api, [&] { return NewDialog(Text(name), file, action, nullptr, dialog); });
}
int Slot_NewDialogW(ZebApi api, const zeb_wchar* name, int file, ZebDialogActionW action, int* dialog)
{
    return Run(api, [&] { return NewDialog(Text(name), file, action, nullptr, dialog); });
}
int Slot_NewPositionedDialogA(ZebApi api, const char* name, int file, ZebDialogActionA action, int x, int y,
                              int* dialog)
{
    // The point lives in this frame and is passed by address, so it is valid only until the slot
    // returns.
    const QPoint at(x, y);
    return Run(api, [&] { return NewDialog(Text(name), file, action, &at, dialog); });
}
int Slot_NewPositionedDialogW(ZebApi api, const zeb_wchar* name, int file, ZebDialogActionW action, int x, int y,
                              int* dialog)
{
    const QPoint at(x, y);
    return Run(api, [&] { return NewDialog(Text(name), file, action, &at, dialog); });
}
int Slot_StartDialog(ZebApi api, int dialog, int* status)
{
    return Run(api, [&] {
        // The status the dialog ended with arrives in a local and is passed on only with kOk. On
        // failure *status keeps what the module put there, so the result code has to be read
        // first.
        int ended = 0;
        const int result = Engine().StartDialog(dialog, ended);
        if (status && result == CHmDclEngine::kOk)
            *status = ended;
        if (result != CHmDclEngine::kOk)
            Tell(api, QCoreApplication::translate(
                          "CZEBWrapper", "The dialog cannot be shown without the program's window; it ends as cancelled."));
        return result;
    });
}
int Slot_DoneDialog(ZebApi api, int dialog, int status)
{
    return Run(api, [&] { return Engine().DoneDialog(dialog, status); });
}
int Slot_DonePositionedDialog(ZebApi api, int dialog, int status, int* x, int* y)
{
    // The same engine operation as DoneDialog, which here also reports the dialog's position. x
    // and y may each be null and stay unchanged on failure.
    return Run(api, [&] {
        QPoint at;
        const int result = Engine().DoneDialog(dialog, status, &at);
        if (result == CHmDclEngine::kOk) {
            if (x)
                *x = at.x();
            if (y)
                *y = at.y();
        }
        return result;
    });
}
int Slot_TermDialog(ZebApi api)
{
    // Takes no dialog handle, so it is not limited to a single dialog.
    return Run(api, [&] { return Engine().TermDialog(); });
}
int Slot_StartListA(ZebApi api, int dialog, const char* key, int operation, int index)
{
    // operation and index go to the engine unchecked; its result code tells whether they were
    // accepted.
    return Run(api, [&] { return Engine().StartList(dialog, Text(key), operation, index); });
}
int Slot_StartListW(ZebApi api, int dialog, const zeb_wchar* key, int operation, int index)
{
    return Run(api, [&] { return Engine().StartList(dialog, Text(key), operation, index); });
}
int Slot_AddListA(ZebApi api, const char* item)
{
    // The item goes to the list StartList opened, which is state of the shared engine and not of
    // this interface handle.
    return Run(api, [&] { return Engine().AddList(Text(item)); });
}
int Slot_AddListW(ZebApi api, const zeb_wchar* item)
{
    return Run(api, [&] { return Engine().AddList(Text(item)); });
}
int Slot_EndList(ZebApi api)
{
    return Run(api, [&] { return Engine().EndList(); });
}
int Slot_GetListStringA(ZebApi api, int dialog, const char* key, char* buffer, int size, int index)
{
    return Run(api, [&] {
        QString item;
        // The engine call and item stand in one argument list, whose order of evaluation is not
        // fixed. This works because TextOut takes the text by reference and reads it only after
        // the engine has filled it; taken by value, it could be copied while still empty.
        return TextOut(Engine().GetListString(dialog, Text(key), index, item), item, buffer, size);
    });
}
int Slot_GetListStringW(ZebApi api, int dialog, const zeb_wchar* key, zeb_wchar* buffer, int size, int index)
{
    return Run(api, [&] {
        QString item;
        return TextOut(Engine().GetListString(dialog, Text(key), index, item), item, buffer, size);
    });
}
int Slot_GetAttrA(ZebApi api, int dialog, const char* key, const char* attribute, char* buffer, int size)
{
    return Run(api, [&] {
        QString value;
        // value is filled by the first argument and read through the reference in the second, as
        // in GetListString; keep TextOut's text parameter a reference.
        return TextOut(Engine().GetAttr(dialog, Text(key), Text(attribute), value), value, buffer, size);
    });
}
int Slot_GetAttrW(ZebApi api, int dialog, const zeb_wchar* key, const zeb_wchar* attribute, zeb_wchar* buffer,
                  int size)
{
    return Run(api, [&] {
        QString value;
        return TextOut(Engine().GetAttr(dialog, Text(key), Text(attribute), value), value, buffer, size);
    });
}
int Slot_GetTileA(ZebApi api, int dialog, const char* key, char* buffer, int size)
{
    return Run(api, [&] {
        QString value;
        // The full value is fetched first and cut only when copied out, so kOk does not tell
        // whether the buffer held all of it.
        return TextOut(Engine().GetTile(dialog, Text(key), value), value, buffer, size);
    });
}
int Slot_GetTileW(ZebApi api, int dialog, const zeb_wchar* key, zeb_wchar* buffer, int size)
{
    return Run(api, [&] {
        QString value;
        return TextOut(Engine().GetTile(dialog, Text(key), value), value, buffer, size);
    });
}
int Slot_SetTileA(ZebApi api, int dialog, const char* key, const char* value)
{
    return Run(api, [&] { return Engine().SetTile(dialog, Text(key), Text(value)); });
}
int Slot_SetTileW(ZebApi api, int dialog, const zeb_wchar* key, const zeb_wchar* value)
{
    return Run(api, [&] { return Engine().SetTile(dialog, Text(key), Text(value)); });
}
int Slot_ActionTileA(ZebApi api, int dialog, const char* key, ZebDialogActionA action)
{
    // Wrap turns a null action into an empty callback, and the engine decides what that means for
    // the tile.
    return Run(api, [&] { return Engine().ActionTile(dialog, Text(key), Wrap(action)); });
}
int Slot_ActionTileW(ZebApi api, int dialog, const zeb_wchar* key, ZebDialogActionW action)
{
    return Run(api, [&] { return Engine().ActionTile(dialog, Text(key), Wrap(action)); });
}
int Slot_ModeTileA(ZebApi api, int dialog, const char* key, int mode)
{
    return Run(api, [&] { return Engine().ModeTile(dialog, Text(key), mode); });
}
int Slot_ModeTileW(ZebApi api, int dialog, const zeb_wchar* key, int mode)
{
    return Run(api, [&] { return Engine().ModeTile(dialog, Text(key), mode); });
}
int Slot_DimensionsTileA(ZebApi api, int dialog, const char* key, int* width, int* height)
{
    // Either size pointer may be null, for a module that needs only one of the two.
    return Run(api, [&] { return Dimensions(dialog, Text(key), width, height); });
}
int Slot_DimensionsTileW(ZebApi api, int dialog, const zeb_wchar* key, int* width, int* height)
{
    return Run(api, [&] { return Dimensions(dialog, Text(key), width, height); });
}
int Slot_StartImageA(ZebApi api, int dialog, const char* key)
{
    // Selects the tile that FillImage, VectorImage and SlideImage draw into, as none of them names
    // one; EndImage finishes it.
    return Run(api, [&] { return Engine().StartImage(dialog, Text(key)); });
}
int Slot_StartImageW(ZebApi api, int dialog, const zeb_wchar* key)
{
    return Run(api, [&] { return Engine().StartImage(dialog, Text(key)); });
}
int Slot_FillImage(ZebApi api, int x, int y, int width, int height, int colour)
{
    return Run(api, [&] { return Engine().FillImage(x, y, width, height, colour); });
}
int Slot_VectorImage(ZebApi api, int x1, int y1, int x2, int y2, int colour)
{
    // Takes two end points, unlike FillImage, which takes a corner with a width and a height.
    return Run(api, [&] { return Engine().VectorImage(x1, y1, x2, y2, colour); });
}
int Slot_EndImage(ZebApi api)
{
    return Run(api, [&] { return Engine().EndImage(); });
}
int Slot_ClientDataTileA(ZebApi api, int dialog, const char* key, int data)
{
    // The engine keeps client data as text, so the number is written in decimal and Wrap reads it
    // back with toInt: -5 is stored as "-5" and reaches the action as -5.
    return Run(api, [&] { return Engine().ClientDataTile(dialog, Text(key), QString::number(data)); });
}
int Slot_ClientDataTileW(ZebApi api, int dialog, const zeb_wchar* key, int data)
{
    return Run(api, [&] { return Engine().ClientDataTile(dialog, Text(key), QString::number(data)); });
}
