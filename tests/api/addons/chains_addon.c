/* A test add-on module that takes lists through the drawing library's
 * result-buffer chains and back, as a module hands its values to the
 * library: ListToOdResBuf, then OdResBufToList, then ResBufToOdResBuf, which
 * gives the chain back. Texts are ASCII here.
 *
 * (ZC-CHAIN case extended marker) builds the list of the case, converts it
 * and answers (to back list give-back again): the code of each call (1 for
 * 5100, 0 for -5001) and the list that came back, one (code value) a record
 * (a chunk as its length, an entity name as 1 when it is the one given in,
 * a record without value as (code)). "again" reads the chain after it was
 * given back. Cases:
 *   1  a comment alone                2  numbers, points, texts and chunks
 *   3  extended data after a -3       4  an element of no known type
 *   5  the last entity's name, a live and a freed selection set
 *   6  extended data without a -3 in front
 * (ZC-ENTGET "handle") answers EntGetW's list of the entity, one (code value)
 * a record as above, nil when there is none.
 * (ZC-RENAME "old" "new" ["table"]) renames a record with TblRenameW, a
 * layer when no table is named: 1, 0 for -5001.
 * (ZC-FORGED) answers OdResBufToList's and ResBufToOdResBuf's codes for a
 * chain number nobody was given. */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum { FN_CHAIN = 1, FN_FORGED, FN_ENTGET, FN_RENAME };

static const char* const kNames[] = {NULL, "zc-chain", "zc-forged", "zc-entget", "zc-rename"};

static ZebName g_entity;

static struct zeb_resbufW* CaseList(int which)
{
    static const char five[] = "abcde";
    static const char three[] = "xyz";
    double point[3] = {1.0, 2.0, 3.0};
    ZebName live, dead;
    struct zeb_resbufW* list;
    struct zeb_resbufW* rb;
    switch (which) {
    case 1: return T->BuildListW(A, 999, W("a note"), 0);
    case 2:
        list = T->BuildListW(A, 8, W("Walls"), 10, point, 70, -1, 90, 100000, 40, 2.5, 0);
        /* Chunks under 310 and 1004. */
        for (rb = list; rb->rbnext; rb = rb->rbnext) {}
        rb->rbnext = T->NewRbW(A, 310);
        rb->rbnext->resval.rbinary.clen = 5;
        rb->rbnext->resval.rbinary.buf = (char*)T->Alloc(A, 6);
        memcpy(rb->rbnext->resval.rbinary.buf, five, 6);
        rb = rb->rbnext;
        rb->rbnext = T->NewRbW(A, 1004);
        rb->rbnext->resval.rbinary.clen = 3;
        rb->rbnext->resval.rbinary.buf = (char*)T->Alloc(A, 4);
        memcpy(rb->rbnext->resval.rbinary.buf, three, 4);
        return list;
    case 3:
        list = T->BuildListW(A, 8, W("Walls"), 0);
        list->rbnext = T->NewRbW(A, -3);
        list->rbnext->rbnext = T->BuildListW(A, 1001, W("ZC"), 1070, 7, 1000, W("hi"), 0);
        return list;
    case 4:
        list = T->BuildListW(A, 8, W("0"), 0);
        list->rbnext = T->NewRbW(A, 5011);
        return list;
    case 5:
        if (T->EntLast(A, &g_entity) != ZEB_RTNORM)
            return NULL;
        T->SsAdd(A, &g_entity, NULL, &live);
        T->SsAdd(A, &g_entity, NULL, &dead);
        T->SsFree(A, &dead);
        list = T->BuildListW(A, -1, &g_entity, 0);
        list->rbnext = T->NewRbW(A, ZEB_RTENAME);
        list->rbnext->resval.rlname = g_entity;
        list->rbnext->rbnext = T->NewRbW(A, ZEB_RTPICKS);
        list->rbnext->rbnext->resval.rlname = live;
        list->rbnext->rbnext->rbnext = T->NewRbW(A, ZEB_RTPICKS);
        list->rbnext->rbnext->rbnext->resval.rlname = dead;
        return list;
    case 6: return T->BuildListW(A, 8, W("Walls"), 1001, W("ZC"), 1070, 7, 0);
    default: return NULL;
    }
}

/* Appends (code value) for one record to the answer. */
static struct zeb_resbufW** Describe(const struct zeb_resbufW* rb, struct zeb_resbufW** tail)
{
    *tail = T->NewRbW(A, ZEB_RTLB);
    tail = &(*tail)->rbnext;
    *tail = T->NewRbW(A, ZEB_RTLONG);
    (*tail)->resval.rlong = rb->restype;
    tail = &(*tail)->rbnext;
    switch (T->GetResType(A, rb->restype)) {
    case ZEB_RTSTR:
        *tail = T->BuildListW(A, ZEB_RTSTR, rb->resval.rstring ? rb->resval.rstring : W(""), 0);
        break;
    case ZEB_RTSHORT:
        *tail = T->NewRbW(A, ZEB_RTLONG);
        (*tail)->resval.rlong = rb->resval.rint;
        break;
    case ZEB_RTLONG:
        *tail = T->NewRbW(A, ZEB_RTLONG);
        (*tail)->resval.rlong = rb->resval.rlong;
        break;
    case ZEB_RTREAL:
    case ZEB_RTANG:
        *tail = T->NewRbW(A, ZEB_RTREAL);
        (*tail)->resval.rreal = rb->resval.rreal;
        break;
    case ZEB_RT3DPOINT:
        *tail = T->NewRbW(A, ZEB_RT3DPOINT);
        memcpy((*tail)->resval.rpoint, rb->resval.rpoint, sizeof(rb->resval.rpoint));
        break;
    case ZEB_RTENAME:
        *tail = T->NewRbW(A, ZEB_RTLONG);
        (*tail)->resval.rlong = rb->resval.rlname.words[0] == g_entity.words[0] && rb->resval.rlname.words[1] == g_entity.words[1];
        break;
    case ZEB_RTBINARY:
        *tail = T->NewRbW(A, ZEB_RTLONG);
        (*tail)->resval.rlong = rb->resval.rbinary.clen;
        break;
    default: break;
    }
    while (*tail)
        tail = &(*tail)->rbnext;
    *tail = T->NewRbW(A, ZEB_RTLE);
    return &(*tail)->rbnext;
}

static int Chain(const Args* a)
{
    struct zeb_resbufW* given = CaseList(Int(a, 0));
    struct zeb_resbufW* back = NULL;
    struct zeb_resbufW* again = NULL;
    struct zeb_resbufW* answer = NULL;
    struct zeb_resbufW** tail = &answer;
    const struct zeb_resbufW* rb;
    uint64_t chain = 77;
    int codes[4];
    codes[0] = Flag(T->ListToOdResBuf(A, given, &chain));
    codes[1] = Flag(T->OdResBufToList(A, chain, &back, Int(a, 1), Int(a, 2)));
    codes[2] = Flag(T->ResBufToOdResBuf(A, chain, &again, 0, 0));
    T->RelRbW(A, again);
    again = NULL;
    codes[3] = Flag(T->OdResBufToList(A, chain, &again, 1, 1));
    *tail = T->BuildListW(A, ZEB_RTLONG, codes[0], ZEB_RTLONG, codes[1], ZEB_RTLB, 0);
    while (*tail)
        tail = &(*tail)->rbnext;
    for (rb = back; rb; rb = rb->rbnext)
        tail = Describe(rb, tail);
    *tail = T->BuildListW(A, ZEB_RTLE, ZEB_RTLONG, codes[2], ZEB_RTLONG, codes[3], 0);
    T->RelRbW(A, given);
    T->RelRbW(A, back);
    T->RelRbW(A, again);
    return Answer(answer);
}

static int EntGet(const Args* a)
{
    struct zeb_resbufW* list;
    struct zeb_resbufW* answer = NULL;
    struct zeb_resbufW** tail = &answer;
    const struct zeb_resbufW* rb;
    if (!Str(a, 0) || T->HandEntW(A, Str(a, 0), &g_entity) != ZEB_RTNORM)
        return T->RetNil(A);
    list = T->EntGetW(A, &g_entity);
    for (rb = list; rb; rb = rb->rbnext)
        tail = Describe(rb, tail);
    T->RelRbW(A, list);
    return Answer(answer);
}

static int Run(long code, Args* a)
{
    struct zeb_resbufW* list = NULL;
    int first, second;
    switch (code) {
    case FN_CHAIN: return Chain(a);
    case FN_ENTGET: return EntGet(a);
    case FN_RENAME:
        return T->RetInt(A, (short)Flag(T->TblRenameW(A, Str(a, 2) ? Str(a, 2) : W("LAYER"), Str(a, 0), Str(a, 1))));
    case FN_FORGED:
        first = Flag(T->OdResBufToList(A, 123456789, &list, 1, 1));
        second = Flag(T->ResBufToOdResBuf(A, 123456789, &list, 1, 1));
        return Answer(T->BuildListW(A, ZEB_RTLONG, first, ZEB_RTLONG, second, 0));
    default: return T->RetNil(A);
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
