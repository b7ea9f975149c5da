/* What every test module shares, whether or not it takes its arguments
 * through module_calls.h: the table and handle of the current call, ASCII
 * texts widened, ERRNO as LISP would read it, a list of integers as the
 * answer, and the entry, which defines the functions named in order and hands
 * each call to the module. Texts are ASCII here.
 *
 * A module hands its function names (NULL first) and its Call(code) to
 * ModuleDispatch from its own entry; messages other than loading and calls
 * go to its Other(message, data), or are answered 5100 when it has none. */
#ifndef ORLIX_TEST_MODULE_ENTRY_H
#define ORLIX_TEST_MODULE_ENTRY_H

#include <orlix_addon.h>

#include <stddef.h>
#include <string.h>

#define MODULE_TEXT_SIZE 128

static const ZebAddOnTable* T;
static ZebApi A;

static inline void Widen(const char* text, zeb_wchar* out, size_t size)
{
    size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        out[i] = (zeb_wchar)(unsigned char)text[i];
    out[i] = 0;
}

/* ASCII as a wide text; each call has a buffer of its own among 32. */
static inline const zeb_wchar* W(const char* text)
{
    static zeb_wchar buffers[32][MODULE_TEXT_SIZE];
    static int next;
    zeb_wchar* buffer = buffers[next++ % 32];
    Widen(text, buffer, MODULE_TEXT_SIZE);
    return buffer;
}

/* ERRNO of the drawing, -1 when it cannot be read. */
static inline int Errno(void)
{
    struct zeb_resbufW value;
    memset(&value, 0, sizeof(value));
    if (T->GetVarW(A, W("ERRNO"), &value) != ZEB_RTNORM)
        return -1;
    return value.restype == ZEB_RTSHORT ? value.resval.rint : (int)value.resval.rlong;
}

/* Answers the values as a list of integers. */
static inline int Ints(const int* values, int count)
{
    struct zeb_resbufW* list = NULL;
    struct zeb_resbufW** tail = &list;
    int i, result;
    for (i = 0; i < count; ++i) {
        *tail = T->NewRbW(A, ZEB_RTLONG);
        if (!*tail)
            break;
        (*tail)->resval.rlong = values[i];
        tail = &(*tail)->rbnext;
    }
    result = T->RetListW(A, list);
    T->RelRbW(A, list);
    return result;
}

/* The entry of a module whose functions are named by names[1..count-1] and
 * run by call with their number. */
static inline int ModuleDispatch(int message, const ZebAddOnTable* table, ZebApi api, long data,
                                 const char* const* names, size_t count, int (*call)(long),
                                 int (*other)(int, long))
{
    size_t i;
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    T = table;
    A = api;
    switch (message) {
    case ZEB_MSG_LOAD:
        for (i = 1; i < count; ++i)
            if (table->DefunW(api, W(names[i]), (int)i) != ZEB_RTNORM)
                return ZEB_RTERROR;
        return ZEB_RTNORM;
    case ZEB_MSG_INVOKE: return call(data);
    default: return other ? other(message, data) : ZEB_RTNORM;
    }
}

#endif
