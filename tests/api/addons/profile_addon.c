/* A test add-on module that hands the profile values to LISP, so a script
 * can read and write values of the current profile and print what the
 * operations answer. Built against orlix_addon.h alone; texts are ASCII.
 *
 *   (zp-get group key)          -> (result value), value nil when refused
 *   (zp-set group key value)    -> result; a text, an integer or a real as given
 *   (zp-get-a group key)        -> (result value), through the ANSI form
 * Results come back as 1 (5100) and 0 (-5001). */
#include <orlix_addon.h>

#include <string.h>

ZEB_ADDON_MODULE_VERSION

#define NAME_SIZE 256

static const ZebAddOnTable* T;
static ZebApi A;

enum
{
    F_GET = 1, F_SET, F_GET_A
};

static const char* const kNames[] = {NULL, "zp-get", "zp-set", "zp-get-a"};

static const zeb_wchar* Str(const struct zeb_resbufW* rb)
{
    return rb && rb->restype == ZEB_RTSTR ? rb->resval.rstring : NULL;
}

static void Narrow(const zeb_wchar* wide, char* out, size_t size)
{
    size_t i = 0;
    for (; wide && wide[i] && i + 1 < size; ++i)
        out[i] = (char)wide[i];
    out[i] = 0;
}

static void Widen(const char* text, zeb_wchar* out, size_t size)
{
    size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        out[i] = (zeb_wchar)(unsigned char)text[i];
    out[i] = 0;
}

static int Flag(int result)
{
    return result == ZEB_RTNORM ? 1 : 0;
}

/* (flag value): the value's own record follows the flag. */
static int Answer(int result, struct zeb_resbufW* value)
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

static int Run(long code, struct zeb_resbufW* args)
{
    const struct zeb_resbufW* group = args;
    const struct zeb_resbufW* key = group ? group->rbnext : NULL;
    const struct zeb_resbufW* given = key ? key->rbnext : NULL;
    struct zeb_resbufW* value = NULL;
    struct zeb_resbufA* narrow = NULL;
    char groupA[NAME_SIZE], keyA[NAME_SIZE];
    int result;
    switch (code) {
    case F_GET:
        result = T->GetProfileValueW(A, Str(group), Str(key), &value);
        return Answer(result, value);
    case F_GET_A:
        Narrow(Str(group), groupA, NAME_SIZE);
        Narrow(Str(key), keyA, NAME_SIZE);
        result = T->GetProfileValueA(A, groupA, keyA, &narrow);
        value = Widened(narrow);
        T->RelRbA(A, narrow);
        return Answer(result, value);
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
        result = T->SetProfileValueW(A, Str(group), Str(key), value);
        T->RelRbW(A, value);
        return T->RetInt(A, (short)Flag(result));
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    zeb_wchar name[32];
    struct zeb_resbufW* args;
    int result;
    size_t i;
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    T = table;
    A = api;
    switch (message) {
    case ZEB_MSG_LOAD:
        for (i = 1; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
            Widen(kNames[i], name, 32);
            if (table->DefunW(api, name, (int)i) != ZEB_RTNORM)
                return ZEB_RTERROR;
        }
        return ZEB_RTNORM;
    case ZEB_MSG_INVOKE:
        args = T->GetArgsW(A);
        result = Run(data, args);
        T->RelRbW(A, args);
        return result;
    default: return ZEB_RTNORM;
    }
}
