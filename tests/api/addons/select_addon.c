/* A test add-on module that selects entities of the drawing through the
 * interface's selection sets and filters, built against orlix_addon.h alone.
 *
 * (ZEBSEL-PICK) selects with mode "X" the circles on layer "a" or "B", not on
 * "C", of radius 1 or more, and answers (count filter-layer handle ...): the
 * filter's own layer text after the call shows it was not changed.
 * (ZEBSEL-REFS) selects everything, adds a reference and frees the set three
 * times, then asks the freed name for its length, an entity, membership,
 * removal and an addition; it answers each result and ERRNO after SsLength.
 * (ZEBSEL-STRAY) selects with a filter that closes an AND group it never
 * opened and answers the result and ERRNO.
 * (ZEBSEL-ADD "handle") puts the entity into a new set, tests membership,
 * removes it again and answers (add member del length member-after).
 * (ZEBSEL-WALK "table") walks the table from its first record and answers one
 * text per record: its name, "|" and the group codes of its list in order.
 * (ZEBSEL-COLOUR "layer") answers the layer's colour as its list gives it.
 * (ZEBSEL-MAKE "table" "name") makes a record and answers the result and ERRNO.
 * (ZEBSEL-ERASE) erases every circle through one set and answers the result.
 * (ZEBSEL-CANPURGE "table" "name") answers TblCanPurgeW's result. */
#include "module_entry.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum { FN_PICK = 1, FN_REFS, FN_STRAY, FN_ADD, FN_WALK, FN_COLOUR, FN_MAKE, FN_ERASE, FN_CANPURGE, FN_KEEP };

static struct zeb_resbufW* Append(struct zeb_resbufW** tail, int type)
{
    *tail = T->NewRbW(A, type);
    return *tail;
}

/* The entity's handle (group 5), copied into a new string record. */
static struct zeb_resbufW* HandleOf(const ZebName* name)
{
    struct zeb_resbufW* list = T->EntGetW(A, name);
    struct zeb_resbufW* item;
    struct zeb_resbufW* handle = NULL;
    for (item = list; item; item = item->rbnext)
        if (item->restype == 5) {
            handle = T->BuildListW(A, ZEB_RTSTR, item->resval.rstring, 0);
            break;
        }
    T->RelRbW(A, list);
    return handle;
}

static int Pick(void)
{
    struct zeb_resbufW* filter = T->BuildListW(
        A, ZEB_RTDXF0, W("circle"), -4, W("<OR"), 8, W("a"), 8, W("B"), -4, W("OR>"), -4, W("<NOT"), 8, W("C"),
        -4, W("NOT>"), -4, W(">="), 40, 1.0, 0);
    struct zeb_resbufW* list = NULL;
    struct zeb_resbufW** tail = &list;
    struct zeb_resbufW* layer;
    ZebName set, entity;
    int32_t count = 0, i;
    int result = T->SsGetW(A, W("X"), NULL, NULL, filter, &set);
    if (result == ZEB_RTNORM)
        T->SsLength(A, &set, &count);
    Append(tail, ZEB_RTLONG)->resval.rlong = result == ZEB_RTNORM ? count : result;
    tail = &(*tail)->rbnext;
    /* The third filter item, (8 "a"), as the caller's list holds it now. */
    layer = filter->rbnext->rbnext;
    *tail = T->BuildListW(A, ZEB_RTSTR, layer->resval.rstring, 0);
    tail = &(*tail)->rbnext;
    for (i = 0; i < count; ++i)
        if (T->SsName(A, &set, i, &entity) == ZEB_RTNORM && (*tail = HandleOf(&entity)) != NULL)
            tail = &(*tail)->rbnext;
    if (result == ZEB_RTNORM)
        T->SsFree(A, &set);
    T->RelRbW(A, filter);
    result = T->RetListW(A, list);
    T->RelRbW(A, list);
    return result;
}

static int Refs(void)
{
    int results[12];
    int32_t count = -1;
    ZebName set, entity, out;
    int n = 0;
    results[n++] = T->SsGetW(A, W("_X"), NULL, NULL, NULL, &set);
    T->SsName(A, &set, 0, &entity);
    results[n++] = T->SsAddRef(A, &set);
    results[n++] = T->SsFree(A, &set);
    results[n++] = T->SsLength(A, &set, &count);
    results[n++] = T->SsFree(A, &set);
    results[n++] = T->SsFree(A, &set);
    results[n++] = T->SsLength(A, &set, &count);
    results[n++] = Errno();
    results[n++] = T->SsName(A, &set, 0, &out);
    results[n++] = T->SsMemb(A, &entity, &set);
    results[n++] = T->SsDel(A, &entity, &set);
    results[n++] = T->SsAdd(A, &entity, &set, &out);
    return Ints(results, n);
}

static int Stray(void)
{
    struct zeb_resbufW* filter = T->BuildListW(A, 8, W("A"), -4, W("AND>"), 0);
    ZebName set;
    int results[2];
    results[0] = T->SsGetW(A, W("X"), NULL, NULL, filter, &set);
    results[1] = Errno();
    T->RelRbW(A, filter);
    return Ints(results, 2);
}

static int Add(void)
{
    struct zeb_resbufW* args = T->GetArgsW(A);
    ZebName entity, set;
    int results[5];
    int32_t count = -1;
    int found = args && args->restype == ZEB_RTSTR ? T->HandEntW(A, args->resval.rstring, &entity) : ZEB_RTERROR;
    T->RelRbW(A, args);
    if (found != ZEB_RTNORM)
        return T->RetInt(A, -1);
    results[0] = T->SsAdd(A, &entity, NULL, &set);
    results[1] = T->SsMemb(A, &entity, &set);
    results[2] = T->SsDel(A, &entity, &set);
    T->SsLength(A, &set, &count);
    results[3] = count;
    results[4] = T->SsMemb(A, &entity, &set);
    T->SsFree(A, &set);
    return Ints(results, 5);
}

/* "name|0 2 70 ..." for one record's list. */
static struct zeb_resbufW* Described(const struct zeb_resbufW* list)
{
    zeb_wchar text[256];
    size_t n = 0;
    const struct zeb_resbufW* item;
    for (item = list; item; item = item->rbnext)
        if (item->restype == 2 && item->resval.rstring) {
            const zeb_wchar* name = item->resval.rstring;
            while (*name && n < 100)
                text[n++] = *name++;
            break;
        }
    text[n++] = '|';
    for (item = list; item && n < 240; item = item->rbnext) {
        char digits[16];
        int code = item->restype, d = 0;
        if (item != list)
            text[n++] = ' ';
        if (code < 0) {
            text[n++] = '-';
            code = -code;
        }
        do {
            digits[d++] = (char)('0' + code % 10);
            code /= 10;
        } while (code);
        while (d)
            text[n++] = (zeb_wchar)digits[--d];
    }
    text[n] = 0;
    return T->BuildListW(A, ZEB_RTSTR, text, 0);
}

/* The first one or two string arguments. */
static int TextArgs(const zeb_wchar** first, const zeb_wchar** second, struct zeb_resbufW** args)
{
    *args = T->GetArgsW(A);
    if (!*args || (*args)->restype != ZEB_RTSTR)
        return 0;
    *first = (*args)->resval.rstring;
    if (second) {
        if (!(*args)->rbnext || (*args)->rbnext->restype != ZEB_RTSTR)
            return 0;
        *second = (*args)->rbnext->resval.rstring;
    }
    return 1;
}

static int Walk(void)
{
    struct zeb_resbufW* args;
    const zeb_wchar* table;
    struct zeb_resbufW* list = NULL;
    struct zeb_resbufW** tail = &list;
    struct zeb_resbufW* record;
    int rewind = 1, result, guard = 0;
    if (!TextArgs(&table, NULL, &args)) {
        T->RelRbW(A, args);
        return T->RetInt(A, -1);
    }
    while (guard++ < 100 && (record = T->TblNextW(A, table, rewind)) != NULL) {
        rewind = 0;
        if ((*tail = Described(record)) != NULL)
            tail = &(*tail)->rbnext;
        T->RelRbW(A, record);
    }
    T->RelRbW(A, args);
    if (!list)
        return T->RetNil(A);
    result = T->RetListW(A, list);
    T->RelRbW(A, list);
    return result;
}

static int Colour(void)
{
    struct zeb_resbufW* args;
    const zeb_wchar* name;
    struct zeb_resbufW* record;
    struct zeb_resbufW* item;
    int colour = 0;
    if (!TextArgs(&name, NULL, &args)) {
        T->RelRbW(A, args);
        return T->RetInt(A, 0);
    }
    record = T->TblSearchW(A, W("LAYER"), name, 0);
    for (item = record; item; item = item->rbnext)
        if (item->restype == 62)
            colour = item->resval.rint;
    T->RelRbW(A, record);
    T->RelRbW(A, args);
    return T->RetInt(A, (short)colour);
}

static int Make(void)
{
    struct zeb_resbufW* args;
    const zeb_wchar* table;
    const zeb_wchar* name;
    struct zeb_resbufW* list;
    int results[2] = {ZEB_RTERROR, -1};
    if (TextArgs(&table, &name, &args)) {
        list = T->BuildListW(A, ZEB_RTDXF0, table, 2, name, 70, 0, 0);
        results[0] = T->TblMakeW(A, list);
        results[1] = Errno();
        T->RelRbW(A, list);
    }
    T->RelRbW(A, args);
    return Ints(results, 2);
}

static int Erase(void)
{
    struct zeb_resbufW* filter = T->BuildListW(A, ZEB_RTDXF0, W("CIRCLE"), 0);
    ZebName set;
    int result = T->SsGetW(A, W("_X"), NULL, NULL, filter, &set);
    T->RelRbW(A, filter);
    if (result == ZEB_RTNORM) {
        result = T->SsEraseAll(A, &set);
        T->SsFree(A, &set);
    }
    return T->RetInt(A, (short)(result == ZEB_RTNORM ? 1 : 0));
}

static int CanPurge(void)
{
    struct zeb_resbufW* args;
    const zeb_wchar* table;
    const zeb_wchar* name;
    int result = TextArgs(&table, &name, &args) ? T->TblCanPurgeW(A, table, name) : ZEB_RTERROR;
    T->RelRbW(A, args);
    return Ints(&result, 1);
}

/* Selects everything into a set it keeps: the set stays live for others to see. */
static int Keep(void)
{
    ZebName set;
    int32_t count = 0;
    if (T->SsGetW(A, W("X"), NULL, NULL, NULL, &set) != ZEB_RTNORM)
        return T->RetInt(A, -1);
    T->SsLength(A, &set, &count);
    return T->RetInt(A, count);
}

static const char* const kNames[] = {
    NULL, "zebsel-pick", "zebsel-refs", "zebsel-stray", "zebsel-add", "zebsel-walk", "zebsel-colour",
    "zebsel-make", "zebsel-erase", "zebsel-canpurge", "zebsel-keep"};

static int Call(long code)
{
    switch (code) {
    case FN_PICK: return Pick();
    case FN_REFS: return Refs();
    case FN_STRAY: return Stray();
    case FN_ADD: return Add();
    case FN_WALK: return Walk();
    case FN_COLOUR: return Colour();
    case FN_MAKE: return Make();
    case FN_ERASE: return Erase();
    case FN_CANPURGE: return CanPurge();
    case FN_KEEP: return Keep();
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleDispatch(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Call, NULL);
}
