/* A test add-on module that hands the standard dialogs, the colour dialog
 * and bitmaps to LISP, so a script can open them and print what they answer.
 * Built against orlix_addon.h alone. Texts are ASCII here.
 *
 * Result codes come back as 1 (5100) and 0 (-5001); others as they are.
 *   (zg-color initial flags)   -> (code index): GetColorDialog
 *   (zg-pick initial)          -> (code index): standard dialog 6, the colour indexes
 *   (zg-lineweight initial)    -> (code weight): standard dialog 12
 *   (zg-file flags title)      -> (code name): standard dialog 23
 *   (zg-options)               -> code: standard dialog 26
 *   (zg-paint index)           -> code: sets the last entity's colour index (group 62)
 *   (zg-bitmap file)           -> (code handle): LoadBitmapW, the handle 0 when none
 *   (zg-track x1 y1 x2 y2)     -> the number of an image tracker painting its rectangle red, 0 for none
 *   (zg-untrack number)        -> code: RemoveImageTracker
 *   (zg-trackbitmap x1 y1 x2 y2 handle) -> the number of an image tracker painting the loaded bitmap there
 *   (zg-newdrawing name template) -> code: NewDrawingW into the active document
 *   (zg-loaddrawing file readonly) -> code: LoadDrawingW into the active document
 *   (zg-bynumber number)       -> (touch-code lookup-code): TouchDocument, DocumentByNumber */
#include "module_calls.h"

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 1024

enum
{
    F_COLOR = 1, F_PICK, F_LINEWEIGHT, F_FILE, F_OPTIONS, F_PAINT, F_BITMAP, F_TRACK, F_UNTRACK, F_NEWDRAWING, F_LOADDRAWING, F_BYNUMBER,
    F_TRACKBITMAP
};

static const char* const kNames[] = {NULL, "zg-color", "zg-pick", "zg-lineweight", "zg-file", "zg-options", "zg-paint",
                                     "zg-bitmap", "zg-track", "zg-untrack", "zg-newdrawing",
                                     "zg-loaddrawing", "zg-bynumber", "zg-trackbitmap"};

static int CodeAndNumber(int result, int n)
{
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, n, 0));
}

/* The last entity's list with its colour set: the group 62 it has, or one
 * added. */
static int Paint(const Args* args)
{
    struct zeb_resbufW *list, *rb, *last = NULL;
    ZebName entity;
    int result;
    if (args->count < 1 || T->EntLast(A, &entity) != ZEB_RTNORM)
        return ZEB_RTERROR;
    list = T->EntGetW(A, &entity);
    if (!list)
        return ZEB_RTERROR;
    for (rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == 62)
            break;
        last = rb;
    }
    if (!rb) {
        rb = T->NewRbW(A, 62);
        last->rbnext = rb;
    }
    rb->resval.rint = (short)Int(args, 0);
    result = T->EntModW(A, list);
    T->RelRbW(A, list);
    return result;
}

static double Real(const Args* args, int i)
{
    if (i < args->count && args->at[i]->restype == ZEB_RTREAL)
        return args->at[i]->resval.rreal;
    return (double)Int(args, i);
}

/* Paints the whole rectangle in the module's colour (0xRRGGBB). */
static void PaintImage(uint32_t* pixels, int width, int height, int stride, double x1, double y1, double x2,
                       double y2, int32_t data)
{
    int x, y;
    (void)x1, (void)y1, (void)x2, (void)y2;
    if (!pixels)
        return;
    for (y = 0; y < height; ++y)
        for (x = 0; x < width; ++x)
            pixels[y * stride + x] = 0xFF000000u | (uint32_t)data;
}

/* Paints the bitmap whose handle is the module's value. */
static void PaintBitmap(uint32_t* pixels, int width, int height, int stride, double x1, double y1, double x2,
                        double y2, int32_t data)
{
    (void)x1, (void)y1, (void)x2, (void)y2;
    if (pixels)
        T->DrawBitmap(A, (uint64_t)data, pixels, width, height, stride);
}

static int Run(long code, Args* args)
{
    zeb_wchar text[TEXT_SIZE];
    int value = 0, result;
    uint64_t image = 0;
    switch (code) {
    case F_COLOR:
        value = -1;
        result = T->GetColorDialog(A, 0, Int(args, 0), Int(args, 1), &value);
        return CodeAndNumber(result, value);
    case F_PICK:
        value = Int(args, 0);
        result = T->DialogServiceOp6(A, &value);
        return CodeAndNumber(result, value);
    case F_LINEWEIGHT:
        value = -1;
        result = T->DialogServiceOp12(A, Int(args, 0), &value);
        return CodeAndNumber(result, value);
    case F_FILE:
        text[0] = 0;
        result = T->DialogServiceOp23(A, Int(args, 0), Str(args, 1), text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_OPTIONS: return Code(T->DialogServiceOp26(A));
    case F_PAINT: return Code(Paint(args));
    case F_BITMAP:
        result = T->LoadBitmapW(A, Str(args, 0), &image);
        return CodeAndNumber(result, (int)image);
    case F_TRACK:
        return T->RetInt(A, (short)T->CreateImageTracker(A, Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), 0,
                                                         PaintImage, 0xFF0000));
    case F_TRACKBITMAP:
        return T->RetInt(A, (short)T->CreateImageTracker(A, Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3), 0,
                                                         PaintBitmap, Int(args, 4)));
    case F_UNTRACK: return Code(T->RemoveImageTracker(A, (uint64_t)Int(args, 0)));
    case F_NEWDRAWING: return Code(T->NewDrawingW(A, Str(args, 0), Str(args, 1)));
    case F_LOADDRAWING: return Code(T->LoadDrawingW(A, Str(args, 0), Int(args, 1)));
    case F_BYNUMBER:
        value = T->TouchDocument(A, Int(args, 0), 0);
        return CodeAndNumber(value, Flag(T->DocumentByNumber(A, Int(args, 0), 0, 0)));
    default: return T->RetNil(A);
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
