/* A test module that opens the standard dialogs over the drawing's names
 * and settings (20 to 39) and answers what came back, for LISP to print.
 *
 * Result codes come back as 1 (5100) and 0 (-5001); -5002 as it is.
 *   (zs-layer flags initial)            -> (code place): 20
 *   (zs-style flags initial height)     -> (code place height): 21
 *   (zs-ltype flags initial)            -> (code place): 22
 *   (zs-pattern initial)                -> code: 24
 *   (zs-name table size)                -> (code name): 25, a buffer of size characters
 *                                          (tables: 1 layers, 2 linetypes, 3 text styles, 4 dimension
 *                                          styles, 5 coordinate systems, 6 views, 7 blocks)
 *   (zs-name-a table size)              -> (code bytes): 25A, a buffer of size bytes
 *   (zs-real value title prompt)        -> (code value): 27
 *   (zs-int value title prompt)         -> (code value): 28
 *   (zs-layerprops flags layer)         -> (code colour weight off frozen locked): 29
 *   (zs-styleprops flags style)         -> (code height width oblique backwards upside-down): 30
 *   (zs-rename table name)              -> code: 31
 *   (zs-drafting)                       -> code: 32
 *   (zs-units)                          -> (code lunits luprec aunits auprec angdir): 33
 *   (zs-limits)                         -> (code x1 y1 x2 y2 check): 34
 *   (zs-place kind x y size rotation name) -> (code x y size rotation): 35 + kind
 *   (zs-replace options count-only find replace) -> (code options found replaced): 39
 *   (zs-layer-only flags initial)       -> nothing: a file not found (ERRNO 57), then only the call of
 *                                          20, so LISP reads the ERRNO it leaves next */
#include "module_calls.h"

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 256

enum
{
    F_LAYER = 1, F_STYLE, F_LTYPE, F_PATTERN, F_NAME, F_NAME_A, F_REAL, F_INT, F_LAYERPROPS, F_STYLEPROPS, F_RENAME,
    F_DRAFTING, F_UNITS, F_LIMITS, F_PLACE, F_REPLACE, F_LAYER_ONLY
};

static const char* const kNames[] = {NULL, "zs-layer", "zs-style", "zs-ltype", "zs-pattern", "zs-name", "zs-name-a",
                                     "zs-real", "zs-int", "zs-layerprops", "zs-styleprops", "zs-rename",
                                     "zs-drafting", "zs-units", "zs-limits", "zs-place", "zs-replace", "zs-layer-only"};

static double Real(const Args* args, int i)
{
    if (i < args->count && args->at[i]->restype == ZEB_RTREAL)
        return args->at[i]->resval.rreal;
    return (double)Int(args, i);
}

static int Numbers(int result, const int* values, int count)
{
    int all[8];
    int i;
    all[0] = Flag(result);
    for (i = 0; i < count; ++i)
        all[i + 1] = values[i];
    return Ints(all, count + 1);
}

static int Reals(int result, const double* values, int count)
{
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTLONG, Flag(result), 0);
    struct zeb_resbufW* tail = list;
    int i;
    for (i = 0; tail && i < count; ++i) {
        tail->rbnext = T->NewRbW(A, ZEB_RTREAL);
        tail = tail->rbnext;
        if (tail)
            tail->resval.rreal = values[i];
    }
    return Answer(list);
}

static int Run(long code, Args* args)
{
    zeb_wchar text[TEXT_SIZE];
    char narrow[TEXT_SIZE];
    int ints[6] = {0, 0, 0, 0, 0, 0};
    double reals[6] = {0, 0, 0, 0, 0, 0};
    int result, size;
    switch (code) {
    case F_LAYER:
    case F_LTYPE:
        ints[0] = -1;
        result = code == F_LAYER ? T->DialogServiceOp20(A, Int(args, 0), Str(args, 1), &ints[0])
                                 : T->DialogServiceOp22(A, Int(args, 0), Str(args, 1), &ints[0]);
        return Numbers(result, ints, 1);
    case F_STYLE:
        ints[0] = -1;
        reals[0] = Real(args, 2);
        result = T->DialogServiceOp21(A, Int(args, 0), Str(args, 1), &ints[0], &reals[0]);
        reals[1] = reals[0];
        reals[0] = ints[0];
        return Reals(result, reals, 2);
    case F_PATTERN: return Code(T->DialogServiceOp24(A, Str(args, 0)));
    case F_NAME:
        size = Int(args, 1);
        Widen("kept", text, TEXT_SIZE);
        result = T->DialogServiceOp25(A, Int(args, 0), text, size < TEXT_SIZE ? size : TEXT_SIZE);
        return CodeAndText(result, text);
    case F_NAME_A:
        size = Int(args, 1);
        strcpy(narrow, "kept");
        result = T->DialogServiceOp25A(A, Int(args, 0), narrow, size < TEXT_SIZE ? size : TEXT_SIZE);
        ints[0] = (int)strlen(narrow);
        return Numbers(result, ints, 1);
    case F_REAL:
        reals[0] = Real(args, 0);
        result = T->DialogServiceOp27(A, &reals[0], Str(args, 1), Str(args, 2));
        return Reals(result, reals, 1);
    case F_INT:
        ints[0] = Int(args, 0);
        result = T->DialogServiceOp28(A, &ints[0], Str(args, 1), Str(args, 2));
        return Numbers(result, ints, 1);
    case F_LAYERPROPS:
        result = T->DialogServiceOp29(A, Int(args, 0), Str(args, 1), &ints[0], &ints[1], &ints[2], &ints[3], &ints[4]);
        return Numbers(result, ints, 5);
    case F_STYLEPROPS:
        result = T->DialogServiceOp30(A, Int(args, 0), Str(args, 1), &reals[0], &reals[1], &reals[2], &ints[0],
                                      &ints[1]);
        reals[3] = ints[0];
        reals[4] = ints[1];
        return Reals(result, reals, 5);
    case F_RENAME: return Code(T->DialogServiceOp31(A, Int(args, 0), Str(args, 1)));
    case F_DRAFTING: return Code(T->DialogServiceOp32(A));
    case F_UNITS:
        result = T->DialogServiceOp33(A, &ints[0], &ints[1], &ints[2], &ints[3], &ints[4]);
        return Numbers(result, ints, 5);
    case F_LIMITS:
        result = T->DialogServiceOp34(A, &reals[0], &reals[1], &reals[2], &reals[3], &ints[0]);
        reals[4] = ints[0];
        return Reals(result, reals, 5);
    case F_PLACE: {
        int (*place[4])(ZebApi, double*, double*, double*, double*, const zeb_wchar*) = {
            T->DialogServiceOp35, T->DialogServiceOp36, T->DialogServiceOp37, T->DialogServiceOp38};
        const int kind = Int(args, 0);
        if (kind < 0 || kind > 3)
            return T->RetNil(A);
        reals[0] = Real(args, 1);
        reals[1] = Real(args, 2);
        reals[2] = Real(args, 3);
        reals[3] = Real(args, 4);
        result = place[kind](A, &reals[0], &reals[1], &reals[2], &reals[3], Str(args, 5));
        return Reals(result, reals, 4);
    }
    case F_REPLACE:
        ints[0] = Int(args, 0);
        ints[1] = ints[2] = -1;
        result = T->DialogServiceOp39(A, &ints[0], &ints[1], &ints[2], Int(args, 1), Str(args, 2), Str(args, 3));
        return Numbers(result, ints, 3);
    case F_LAYER_ONLY: {
        /* The last calls of the module: any other (even freeing the
         * arguments) would clear the ERRNO they leave. */
        zeb_wchar found[512];
        const zeb_wchar* initial = Str(args, 1);
        int i = 0;
        for (; initial && initial[i] && i < TEXT_SIZE - 1; ++i)
            text[i] = initial[i];
        text[i] = 0;
        size = Int(args, 0);
        T->RelRbW(A, args->list);
        args->list = NULL;
        T->FindFileW(A, W("nowhere-at-all.lsp"), found);
        T->DialogServiceOp20(A, size, text, &ints[0]);
        return ZEB_RTNORM;
    }
    default: return T->RetNil(A);
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
