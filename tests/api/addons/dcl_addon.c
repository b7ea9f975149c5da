/* A test add-on module that shows a dialog-language dialog the way a module
 * does: it draws a slide into the dialog's image, and the action of its
 * button asks for the key and an attribute of its own tile before it ends
 * the dialog. Built against orlix_addon.h alone. Texts are ASCII here.
 *
 * Result codes come back as 1 (5100) and 0 (-5001); others as they are.
 *   (zdl-show dclfile name image slide)
 *      -> (status slide-code key attribute outside-code missing-slide-code)
 *      the dialog `name` runs with the slide drawn all over the image tile;
 *      its "probe" button's action reads GetTileKeyW and GetAttrStringW
 *      ("label") and ends the dialog with 4; outside-code is GetTileKeyA
 *      before the run, missing-slide-code SlideImageA of a missing slide. */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 256

static zeb_wchar g_key[TEXT_SIZE];
static zeb_wchar g_label[TEXT_SIZE];

static void OnProbe(int dialog, const zeb_wchar* key, const zeb_wchar* value, int reason, int data)
{
    (void)key;
    (void)value;
    (void)reason;
    (void)data;
    zeb_wchar label[8];
    Widen("label", label, 8);
    T->GetTileKeyW(A, dialog, g_key, TEXT_SIZE);
    T->GetAttrStringW(A, dialog, label, g_label, TEXT_SIZE);
    T->DoneDialog(A, dialog, 4);
}

enum { F_SHOW = 1 };

static const char* const kNames[] = {NULL, "zdl-show"};

static int Show(Args* a)
{
    zeb_wchar probe[8];
    char outside[8];
    int file = 0, dialog = 0, status = -1, width = 0, height = 0;
    int slide, outsideCode, missing;
    Widen("probe", probe, 8);
    Widen("untold", g_key, TEXT_SIZE);
    Widen("untold", g_label, TEXT_SIZE);
    if (T->LoadDialogW(A, Str(a, 0), &file) != ZEB_RTNORM)
        return Code(ZEB_RTERROR);
    if (T->NewDialogW(A, Str(a, 1), file, NULL, &dialog) != ZEB_RTNORM) {
        T->UnloadDialog(A, file);
        return Code(ZEB_RTERROR);
    }
    outsideCode = T->GetTileKeyA(A, dialog, outside, (int)sizeof(outside));
    T->ActionTileW(A, dialog, probe, OnProbe);
    T->DimensionsTileW(A, dialog, Str(a, 2), &width, &height);
    T->StartImageW(A, dialog, Str(a, 2));
    slide = T->SlideImageW(A, 0, 0, width, height, Str(a, 3));
    missing = T->SlideImageA(A, 0, 0, width, height, "no-such-slide");
    T->EndImage(A);
    T->StartDialog(A, dialog, &status);
    T->UnloadDialog(A, file);
    return Answer(T->BuildListW(A, ZEB_RTLONG, status, ZEB_RTLONG, Flag(slide), ZEB_RTSTR, g_key, ZEB_RTSTR, g_label,
                                ZEB_RTLONG, Flag(outsideCode), ZEB_RTLONG, Flag(missing), 0));
}

static int Run(long code, Args* a)
{
    switch (code) {
    case F_SHOW: return Show(a);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
