/* A test add-on module that selects and draws while the user works: it
 * hands the selection modes, the status texts, the rubber band, the redraw
 * of single entities and the drag cursors to LISP. Built against
 * orlix_addon.h alone. Texts are ASCII here.
 *
 * Result codes come back as 1 (5100) and 0 (-5001); others as they are.
 *   (zp-erase mode layer [x1 y1 x2 y2]) -> (code count): selects with the
 *       mode (a mode holding "$" asks with the prompts "Pick yours: " and
 *       "Drop yours: "), the filter (8 . layer) unless layer is nil, and the
 *       two points when given; erases what was selected
 *   (zp-grtext text box)      -> code: box nil is no box
 *   (zp-point x y) / (zp-corner x y) -> (code x y): a point or a corner from the base point
 *   (zp-band mode x y)        -> (band-code point-code x y clear-code): the
 *       rubber band from the point while a point is asked for, then cleared
 *   (zp-redraw handle mode)   -> code
 *   (zp-drag cursor)          -> (code x y): drags every entity with the cursor kind */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum
{
    F_ERASE = 1, F_GRTEXT, F_POINT, F_CORNER, F_BAND, F_REDRAW, F_DRAG
};

static const char* const kNames[] = {NULL, "zp-erase", "zp-grtext", "zp-point", "zp-corner", "zp-band", "zp-redraw",
                                     "zp-drag"};

static double Real(const Args* args, int i)
{
    if (i < args->count && args->at[i]->restype == ZEB_RTREAL)
        return args->at[i]->resval.rreal;
    return (double)Int(args, i);
}

static int HasDollar(const zeb_wchar* text)
{
    for (; text && *text; ++text)
        if (*text == '$')
            return 1;
    return 0;
}

static int Erase(const Args* a)
{
    const zeb_wchar* mode = Str(a, 0);
    const zeb_wchar* layer = Str(a, 1);
    zeb_wchar selectPrompt[32], removePrompt[32];
    const zeb_wchar* prompts[2];
    double first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    const void* firstArgument = NULL;
    const double* secondPoint = NULL;
    struct zeb_resbufW* filter = layer ? T->BuildListW(A, 8, layer, 0) : NULL;
    ZebName set;
    int32_t count = 0;
    int code;
    if (HasDollar(mode)) {
        Widen("Pick yours: ", selectPrompt, 32);
        Widen("Drop yours: ", removePrompt, 32);
        prompts[0] = selectPrompt;
        prompts[1] = removePrompt;
        firstArgument = prompts;
    } else if (a->count >= 6) {
        first[0] = Real(a, 2);
        first[1] = Real(a, 3);
        second[0] = Real(a, 4);
        second[1] = Real(a, 5);
        firstArgument = first;
        secondPoint = second;
    }
    code = T->SsGetW(A, mode, firstArgument, secondPoint, filter, &set);
    T->RelRbW(A, filter);
    if (code == ZEB_RTNORM) {
        T->SsLength(A, &set, &count);
        code = T->SsEraseAll(A, &set);
        T->SsFree(A, &set);
    }
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(code), ZEB_RTLONG, count, 0));
}

static int GrText(const Args* a)
{
    int box = Int(a, 1);
    int hasBox = a->count > 1 && (a->at[1]->restype == ZEB_RTSHORT || a->at[1]->restype == ZEB_RTLONG);
    return Code(T->GrTextW(A, Str(a, 0), hasBox ? &box : NULL, 0));
}

static int PointOrCorner(const Args* a, int corner)
{
    const double base[3] = {Real(a, 0), Real(a, 1), 0};
    double point[3] = {0, 0, 0};
    int code = corner ? T->GetCornerW(A, base, NULL, point) : T->GetPointW(A, base, NULL, point);
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(code), ZEB_RTREAL, point[0], ZEB_RTREAL, point[1], 0));
}

static int Band(const Args* a)
{
    const double from[3] = {Real(a, 1), Real(a, 2), 0};
    double point[3] = {0, 0, 0};
    struct zeb_resbufW* points = T->BuildListW(A, ZEB_RT3DPOINT, from, 0);
    int band = T->SetRubberBandW(A, Int(a, 0), points);
    int code;
    zeb_wchar prompt[32];
    T->RelRbW(A, points);
    Widen("Band to: ", prompt, 32);
    code = T->GetPointW(A, NULL, prompt, point);
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(band), ZEB_RTLONG, Flag(code), ZEB_RTREAL, point[0], ZEB_RTREAL,
                                point[1], ZEB_RTLONG, Flag(T->ClearRubberBand(A)), 0));
}

static int Redraw(const Args* a)
{
    ZebName entity;
    int code = Str(a, 0) ? T->HandEntW(A, Str(a, 0), &entity) : ZEB_RTERROR;
    if (code == ZEB_RTNORM)
        code = T->Redraw(A, &entity, Int(a, 1));
    return Code(code);
}

/* Moves the entities from the origin to the cursor. */
static int Follow(double point[3], double matrix[4][4])
{
    matrix[0][3] = point[0];
    matrix[1][3] = point[1];
    return ZEB_RTNORM;
}

static int Drag(const Args* a)
{
    ZebName set;
    double point[3] = {0, 0, 0};
    zeb_wchar all[4], prompt[32];
    int code;
    Widen("_X", all, 4);
    Widen("Drag to: ", prompt, 32);
    code = T->SsGetW(A, all, NULL, NULL, NULL, &set);
    if (code == ZEB_RTNORM) {
        code = T->DragGenW(A, &set, prompt, Int(a, 0), Follow, point);
        T->SsFree(A, &set);
    }
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(code), ZEB_RTREAL, point[0], ZEB_RTREAL, point[1], 0));
}

static int Run(long code, Args* args)
{
    switch (code) {
    case F_ERASE: return Erase(args);
    case F_GRTEXT: return GrText(args);
    case F_POINT: return PointOrCorner(args, 0);
    case F_CORNER: return PointOrCorner(args, 1);
    case F_BAND: return Band(args);
    case F_REDRAW: return Redraw(args);
    case F_DRAG: return Drag(args);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
