/* A test add-on module that hands the profile values to LISP, so a script
 * can read and write values of the current profile and print what the
 * operations answer. Built against orlix_addon.h alone; texts are ASCII.
 *
 *   (zp-get group key)          -> (result value), value nil when refused
 *   (zp-set group key value)    -> result; a text, an integer or a real as given
 *   (zp-get-a group key)        -> (result value), through the ANSI form
 * Results come back as 1 (5100) and 0 (-5001). */
#include "module_calls.h"

ZEB_ADDON_MODULE_VERSION

#define NAME_SIZE 256

enum
{
    F_GET = 1, F_SET, F_GET_A
};

static const char* const kNames[] = {NULL, "zp-get", "zp-set", "zp-get-a"};

static void Narrow(const zeb_wchar* wide, char* out, size_t size)
{
    size_t i = 0;
    for (; wide && wide[i] && i + 1 < size; ++i)
        out[i] = (char)wide[i];
    out[i] = 0;
}

/* (flag value): the value's own record follows the flag. */
static int FlagAndValue(int result, struct zeb_resbufW* value)
{
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTLONG, Flag(result), 0);
    int answered;
    if (!list)
        return T->RetNil(A);
    list->rbnext = value;
    answered = T->RetListW(A, list);
    T->RelRbW(A, list);
    return answered;
}

/* The ANSI record as a wide one, texts widened. */
static struct zeb_resbufW* Widened(const struct zeb_resbufA* value)
{
    zeb_wchar text[NAME_SIZE];
    if (!value)
        return NULL;
    switch (value->restype) {
    case ZEB_RTSTR:
        Widen(value->resval.rstring, text, NAME_SIZE);
        return T->BuildListW(A, ZEB_RTSTR, text, 0);
    case ZEB_RTLONG: return T->BuildListW(A, ZEB_RTLONG, value->resval.rlong, 0);
    case ZEB_RTREAL: return T->BuildListW(A, ZEB_RTREAL, value->resval.rreal, 0);
    default: return NULL;
    }
}

static int Run(long code, Args* args)
{
    const zeb_wchar* group = Str(args, 0);
    const zeb_wchar* key = Str(args, 1);
    const struct zeb_resbufW* given = args->count > 2 ? args->at[2] : NULL;
    struct zeb_resbufW* value = NULL;
    struct zeb_resbufA* narrow = NULL;
    char groupA[NAME_SIZE], keyA[NAME_SIZE];
    int result;
    switch (code) {
    case F_GET:
        result = T->GetProfileValueW(A, group, key, &value);
        return FlagAndValue(result, value);
    case F_GET_A:
        Narrow(group, groupA, NAME_SIZE);
        Narrow(key, keyA, NAME_SIZE);
        result = T->GetProfileValueA(A, groupA, keyA, &narrow);
        value = Widened(narrow);
        T->RelRbA(A, narrow);
        return FlagAndValue(result, value);
    case F_SET:
        if (!given)
            return T->RetInt(A, 0);
        if (given->restype == ZEB_RTSHORT)
            value = T->BuildListW(A, ZEB_RTLONG, (int32_t)given->resval.rint, 0);
        else if (given->restype == ZEB_RTLONG)
            value = T->BuildListW(A, ZEB_RTLONG, given->resval.rlong, 0);
        else if (given->restype == ZEB_RTREAL)
            value = T->BuildListW(A, ZEB_RTREAL, given->resval.rreal, 0);
        else if (given->restype == ZEB_RTSTR)
            value = T->BuildListW(A, ZEB_RTSTR, given->resval.rstring, 0);
        result = T->SetProfileValueW(A, group, key, value);
        T->RelRbW(A, value);
        return Code(result);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
