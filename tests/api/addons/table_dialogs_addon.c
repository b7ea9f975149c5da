/* A test module that opens the standard dialogs over the drawing's named
 * things and its settings, and hands LISP what came back. Result codes come
 * back as 1 (5100) and 0 (-5001); a cancel as -5002. Tables by number: 1
 * layers, 2 linetypes, 3 text styles, 4 dimension styles, 5 coordinate
 * systems, 6 views, 7 blocks.
 *   (zt-linetype name scale)          -> (code scale): 5
 *   (zt-textstyle name)               -> (code height width oblique): 7
 *   (zt-current weight thickness scale apply) -> (code weight thickness scale): 8
 *   (zt-dimstyle name current)        -> (code scale text arrow decimals): 9
 *   (zt-units lu lp au ap ins apply)  -> (code lu lp au ap ins): 10
 *   (zt-points mode size apply)       -> (code mode size): 11
 *   (zt-newlayer colour weight state current) -> (code colour weight state): 13
 *   (zt-layers)                       -> code: 14
 *   (zt-setcurrent table name current) -> code: 15
 *   (zt-byindex table index current)  -> (code index): 16
 *   (zt-rename table old new)         -> code: 17
 *   (zt-choose table name size)       -> (code name): 18
 *   (zt-choosea table name size)      -> (code name): 18A
 *   (zt-purge table name)             -> (code count): 19 */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 256

enum
{
    F_LINETYPE = 1, F_TEXTSTYLE, F_CURRENT, F_DIMSTYLE, F_UNITS, F_POINTS, F_NEWLAYER, F_LAYERS, F_SETCURRENT,
    F_BYINDEX, F_RENAME, F_CHOOSE, F_CHOOSEA, F_PURGE
};

static const char* const kNames[] = {NULL, "zt-linetype", "zt-textstyle", "zt-current", "zt-dimstyle", "zt-units",
                                     "zt-points", "zt-newlayer", "zt-layers", "zt-setcurrent", "zt-byindex",
                                     "zt-rename", "zt-choose", "zt-choosea", "zt-purge"};

static double Real(const Args* args, int i)
{
    if (i < args->count && args->at[i]->restype == ZEB_RTREAL)
        return args->at[i]->resval.rreal;
    return (double)Int(args, i);
}

/* The i-th argument as an ASCII text. */
static const char* Narrow(const Args* args, int i, char* out)
{
    const zeb_wchar* text = Str(args, i);
    int n = 0;
    for (; text && text[n] && n < TEXT_SIZE - 1; ++n)
        out[n] = (char)text[n];
    out[n] = 0;
    return out;
}

/* (code value...): the reals, or the integers when reals is NULL. */
static int CodeAndValues(int result, const double* reals, const int* ints, int count)
{
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTLONG, Flag(result), 0);
    struct zeb_resbufW* last = list;
    int i;
    for (i = 0; i < count; ++i) {
        last->rbnext = T->NewRbW(A, reals ? ZEB_RTREAL : ZEB_RTLONG);
        last = last->rbnext;
        if (reals)
            last->resval.rreal = reals[i];
        else
            last->resval.rlong = ints[i];
    }
    return Answer(list);
}

static int Run(long code, Args* args)
{
    zeb_wchar text[TEXT_SIZE];
    char narrow[TEXT_SIZE], buffer[TEXT_SIZE];
    double reals[4];
    int ints[5], result, i;
    switch (code) {
    case F_LINETYPE:
        reals[0] = Real(args, 1);
        result = T->DialogServiceOp5(A, Str(args, 0), &reals[0]);
        return CodeAndValues(result, reals, NULL, 1);
    case F_TEXTSTYLE:
        reals[0] = reals[1] = reals[2] = -1;
        result = T->DialogServiceOp7(A, Narrow(args, 0, narrow), &reals[0], &reals[1], &reals[2]);
        return CodeAndValues(result, reals, NULL, 3);
    case F_CURRENT:
        ints[0] = Int(args, 0);
        reals[0] = Real(args, 1);
        reals[1] = Real(args, 2);
        result = T->DialogServiceOp8(A, &ints[0], &reals[0], &reals[1], Int(args, 3));
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, ints[0], ZEB_RTREAL, reals[0],
                                    ZEB_RTREAL, reals[1], 0));
    case F_DIMSTYLE:
        reals[0] = reals[1] = reals[2] = -1;
        ints[0] = -1;
        result = T->DialogServiceOp9(A, Narrow(args, 0, narrow), &reals[0], &reals[1], &reals[2], &ints[0],
                                     Int(args, 1));
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTREAL, reals[0], ZEB_RTREAL, reals[1],
                                    ZEB_RTREAL, reals[2], ZEB_RTLONG, ints[0], 0));
    case F_UNITS:
        for (i = 0; i < 5; ++i)
            ints[i] = Int(args, i);
        result = T->DialogServiceOp10(A, &ints[0], &ints[1], &ints[2], &ints[3], &ints[4], Int(args, 5));
        return CodeAndValues(result, NULL, ints, 5);
    case F_POINTS:
        ints[0] = Int(args, 0);
        reals[0] = Real(args, 1);
        result = T->DialogServiceOp11(A, &ints[0], &reals[0], Int(args, 2));
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, ints[0], ZEB_RTREAL, reals[0], 0));
    case F_NEWLAYER:
        for (i = 0; i < 3; ++i)
            ints[i] = Int(args, i);
        result = T->DialogServiceOp13(A, &ints[0], &ints[1], &ints[2], Int(args, 3));
        return CodeAndValues(result, NULL, ints, 3);
    case F_LAYERS: return Code(T->DialogServiceOp14(A));
    case F_SETCURRENT: return Code(T->DialogServiceOp15(A, Int(args, 0), Narrow(args, 1, narrow), Int(args, 2)));
    case F_BYINDEX:
        ints[0] = Int(args, 1);
        result = T->DialogServiceOp16(A, Int(args, 0), &ints[0], Int(args, 2));
        return CodeAndValues(result, NULL, ints, 1);
    case F_RENAME: return Code(T->DialogServiceOp17(A, Int(args, 0), Str(args, 1), Str(args, 2)));
    case F_CHOOSE:
        text[0] = 'x';
        text[1] = 0;
        result = T->DialogServiceOp18(A, Int(args, 0), Str(args, 1), text, Int(args, 2));
        return CodeAndText(result, text);
    case F_CHOOSEA:
        strcpy(buffer, "x");
        result = T->DialogServiceOp18A(A, Int(args, 0), Narrow(args, 1, narrow), buffer, Int(args, 2));
        Widen(buffer, text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_PURGE:
        ints[0] = -1;
        result = T->DialogServiceOp19(A, Int(args, 0), Str(args, 1), &ints[0]);
        return CodeAndValues(result, NULL, ints, 1);
    default: return T->RetNil(A);
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
