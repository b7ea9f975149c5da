// The dialog-language operations that ask about the tile whose action is
// running, and the slide drawn into an image. A module's actions are told
// their dialog, not a tile handle, so these take the dialog handle an action
// was given and answer for the tile of that action; outside an action they
// answer an error.

#include "api/ZebDialogSlots.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "dcl/CHmDclEngine.h"

using namespace ZebSystem;

namespace {

constexpr int kFailed = int(ZEB_RTERROR);

// A text out to a module's buffer, cut to it: the text on success, an empty
// one otherwise; no buffer or a negative size is refused.
template <class Char, class Work> int Answer(ZebApi api, Char* buffer, int size, Work work)
{
    return ZebSlot::Guarded(api, kFailed, [&](CZEBWrapper&) {
        if (!buffer || size < 0)
            return kFailed;
        QString text;
        const int result = work(text);
        CopyOut(result == CHmDclEngine::kOk ? text : QString(), buffer, size);
        return result;
    });
}

template <class Char> int SlideImage(ZebApi api, int x, int y, int width, int height, const Char* slide)
{
    return ZebSlot::Guarded(api, kFailed, [&](CZEBWrapper&) {
        return CHmDclEngine::Instance().SlideImage(x, y, width, height, Text(slide));
    });
}

} // namespace

int Slot_GetAttrStringA(ZebApi api, int dialog, const char* attribute, char* buffer, int size)
{
    return Answer(api, buffer, size,
                  [&](QString& value) { return CHmDclEngine::Instance().GetAttrString(dialog, Text(attribute), value); });
}
int Slot_GetAttrStringW(ZebApi api, int dialog, const zeb_wchar* attribute, zeb_wchar* buffer, int size)
{
    return Answer(api, buffer, size,
                  [&](QString& value) { return CHmDclEngine::Instance().GetAttrString(dialog, Text(attribute), value); });
}
int Slot_GetTileKeyA(ZebApi api, int dialog, char* buffer, int size)
{
    return Answer(api, buffer, size, [&](QString& key) { return CHmDclEngine::Instance().GetTileKey(dialog, key); });
}
int Slot_GetTileKeyW(ZebApi api, int dialog, zeb_wchar* buffer, int size)
{
    return Answer(api, buffer, size, [&](QString& key) { return CHmDclEngine::Instance().GetTileKey(dialog, key); });
}
int Slot_SlideImageA(ZebApi api, int x, int y, int width, int height, const char* slide)
{
    return SlideImage(api, x, y, width, height, slide);
}
int Slot_SlideImageW(ZebApi api, int x, int y, int width, int height, const zeb_wchar* slide)
{
    return SlideImage(api, x, y, width, height, slide);
}
