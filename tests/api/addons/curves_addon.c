/* A test add-on module that changes table records, walks and edits
 * dictionaries, measures curves, picks, transforms selection sets and fits
 * polylines, built against orlix_addon.h alone. Entities are named by handle.
 *
 * (ZEBCRV-TBLMOD "layer" colour) modifies the layer from a list that gives
 * the colour first, then the name and the type last: (result ERRNO).
 * (ZEBCRV-TBLMOD-BAD "layer") modifies it to colour 5 with extended data that
 * names no application: (result).
 * (ZEBCRV-DICT) walks the dictionary "ZEB_DICT" of the named objects from its
 * first entry, answering each entry's text (group 1), then renames "A" to the
 * taken "B" and "C" to "D", removes "B" and searches it again:
 * (texts... rename-taken rename remove search-after).
 * (ZEBCRV-CURVE "handle") answers (start-x start-y end-x end-y length
 * closest-x closest-y closed) of the curve, the closest point to (100 0 0);
 * or (result ERRNO) when the start parameter is refused.
 * (ZEBCRV-PICK ["default"]) asks "Pick a circle: " (with an argument, with no
 * prompt of its own) and answers (result handle x y).
 * (ZEBCRV-XFORM dy) moves every circle by dy through one set: (result count
 * described) with the number of entities SsNameXW describes.
 * (ZEBCRV-FIT "handle" tension) fits the polyline: (result).
 * (ZEBCRV-TWO) defines ZEBCRV-GLOBAL and ZEBCRV-LOCAL as one function
 * (DefunCodeW) and ZEBCRV-BARE with no code (DefunExW): (result result).
 * ZEBCRV-GLOBAL, ZEBCRV-LOCAL and ZEBCRV-BARE answer their code.
 * (ZEBCRV-ENGINE) answers the function names EngineListW gives.
 * (ZEBCRV-LOAD "file") loads the LISP file: (result).
 * (ZEBCRV-NENTSEL x y) picks the innermost entity at the point without
 * asking: (result handle containers x-offset-of-its-block). */
#include "module_entry.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum {
    FN_BARE = 0,
    FN_TBLMOD = 1,
    FN_TBLMOD_BAD,
    FN_DICT,
    FN_CURVE,
    FN_PICK,
    FN_XFORM,
    FN_FIT,
    FN_TWO,
    FN_ENGINE,
    FN_LOAD,
    FN_NENTSEL,
    FN_SHARED = 77
};

/* A list under construction: items appended at its tail. */
struct Out
{
    struct zeb_resbufW* head;
    struct zeb_resbufW** tail;
};

static void Start(struct Out* out)
{
    out->head = NULL;
    out->tail = &out->head;
}

static struct zeb_resbufW* Add(struct Out* out, int type)
{
    *out->tail = T->NewRbW(A, type);
    if (!*out->tail)
        return NULL;
    {
        struct zeb_resbufW* item = *out->tail;
        out->tail = &item->rbnext;
        return item;
    }
}

static void Int(struct Out* out, int value)
{
    struct zeb_resbufW* item = Add(out, ZEB_RTLONG);
    if (item)
        item->resval.rlong = value;
}

static void Real(struct Out* out, double value)
{
    struct zeb_resbufW* item = Add(out, ZEB_RTREAL);
    if (item)
        item->resval.rreal = value;
}

/* Appends a copy of a text. */
static void Text(struct Out* out, const zeb_wchar* text)
{
    struct zeb_resbufW* item = T->BuildListW(A, ZEB_RTSTR, text, 0);
    if (!item)
        return;
    *out->tail = item;
    out->tail = &item->rbnext;
}

static int Finish(struct Out* out)
{
    int result = T->RetListW(A, out->head);
    T->RelRbW(A, out->head);
    return result;
}

/* The call's arguments; first is the first text argument, or null. */
static struct zeb_resbufW* Args(const zeb_wchar** first)
{
    struct zeb_resbufW* args = T->GetArgsW(A);
    *first = args && args->restype == ZEB_RTSTR ? args->resval.rstring : NULL;
    return args;
}

/* The number of an argument (short, long or real). */
static double Number(const struct zeb_resbufW* n, double fallback)
{
    if (!n)
        return fallback;
    if (n->restype == ZEB_RTSHORT)
        return n->resval.rint;
    if (n->restype == ZEB_RTLONG)
        return n->resval.rlong;
    if (n->restype == ZEB_RTREAL)
        return n->resval.rreal;
    return fallback;
}

/* The number after the first argument. */
static double NumberAfter(const struct zeb_resbufW* args, double fallback)
{
    return Number(args ? args->rbnext : NULL, fallback);
}

static const struct zeb_resbufW* Group(const struct zeb_resbufW* list, int code)
{
    for (; list; list = list->rbnext)
        if (list->restype == code)
            return list;
    return NULL;
}

/* Appends the entity's handle (group 5). */
static void HandleOf(struct Out* out, const ZebName* entity)
{
    struct zeb_resbufW* list = T->EntGetW(A, entity);
    const struct zeb_resbufW* handle = Group(list, 5);
    Text(out, handle ? handle->resval.rstring : W("?"));
    T->RelRbW(A, list);
}

static int TblMod(int bad)
{
    const zeb_wchar* name;
    struct zeb_resbufW* args = Args(&name);
    struct zeb_resbufW* list;
    int results[2] = {ZEB_RTERROR, -1};
    if (name) {
        if (bad) {
            /* Extended data that names no application. */
            list = T->BuildListW(A, 62, (short)5, 2, name, ZEB_RTDXF0, W("LAYER"), 0);
            if (list && list->rbnext && list->rbnext->rbnext) {
                list->rbnext->rbnext->rbnext = T->NewRbW(A, -3);
                if (list->rbnext->rbnext->rbnext)
                    list->rbnext->rbnext->rbnext->rbnext = T->BuildListW(A, 1000, W("x"), 0);
            }
        } else
            list = T->BuildListW(A, 62, (short)NumberAfter(args, 1), 2, name, ZEB_RTDXF0, W("layer"), 0);
        results[0] = T->TblModW(A, list);
        results[1] = Errno();
        T->RelRbW(A, list);
    }
    T->RelRbW(A, args);
    return Ints(results, bad ? 1 : 2);
}

static int Dict(void)
{
    struct Out out;
    ZebName named, dictionary, removed;
    struct zeb_resbufW* found;
    struct zeb_resbufW* entry;
    int rewind = 1, guard = 0;
    Start(&out);
    if (T->NamedObjDict(A, &named) != ZEB_RTNORM)
        return T->RetInt(A, -1);
    found = T->DictSearchW(A, &named, W("ZEB_DICT"), 0);
    if (!found || found->restype != -1) {
        T->RelRbW(A, found);
        return T->RetInt(A, -2);
    }
    dictionary = found->resval.rlname;
    T->RelRbW(A, found);
    while (guard++ < 20 && (entry = T->DictNextW(A, &dictionary, rewind)) != NULL) {
        const struct zeb_resbufW* text = Group(entry, 1);
        rewind = 0;
        Text(&out, text ? text->resval.rstring : W("?"));
        T->RelRbW(A, entry);
    }
    Int(&out, T->DictRenameW(A, &dictionary, W("A"), W("B")));
    Int(&out, T->DictRenameW(A, &dictionary, W("C"), W("D")));
    Int(&out, T->DictRemoveW(A, &dictionary, W("B"), &removed));
    found = T->DictSearchW(A, &dictionary, W("B"), 0);
    Int(&out, found ? 1 : 0);
    T->RelRbW(A, found);
    return Finish(&out);
}

static int Curve(void)
{
    const zeb_wchar* handle;
    struct zeb_resbufW* args = Args(&handle);
    ZebName curve;
    double start[3], end[3], closest[3], endParam = 0, length = 0, param = 0;
    const double far[3] = {100, 0, 0};
    int32_t closed = -1;
    int result = handle ? T->HandEntW(A, handle, &curve) : ZEB_RTERROR;
    struct Out out;
    T->RelRbW(A, args);
    if (result == ZEB_RTNORM)
        result = T->CurveGetStartParam(A, &curve, &param);
    if (result != ZEB_RTNORM) {
        int results[2];
        results[0] = result;
        results[1] = Errno();
        return Ints(results, 2);
    }
    Start(&out);
    T->CurveGetStartPoint(A, &curve, start);
    T->CurveGetEndPoint(A, &curve, end);
    T->CurveGetEndParam(A, &curve, &endParam);
    T->CurveGetDistAtParam(A, &curve, endParam, &length);
    T->CurveGetClosestPointTo(A, &curve, far, 0, closest);
    T->CurveIsClosed(A, &curve, &closed);
    Real(&out, start[0]);
    Real(&out, start[1]);
    Real(&out, end[0]);
    Real(&out, end[1]);
    Real(&out, length);
    Real(&out, closest[0]);
    Real(&out, closest[1]);
    Int(&out, closed);
    return Finish(&out);
}

static int Pick(void)
{
    const zeb_wchar* given;
    struct zeb_resbufW* args = Args(&given);
    ZebName entity;
    double point[3] = {0, 0, 0};
    struct Out out;
    int result = T->EntSelW(A, given ? NULL : W("\nPick a circle: "), &entity, point);
    T->RelRbW(A, args);
    Start(&out);
    Int(&out, result);
    if (result == ZEB_RTNORM) {
        HandleOf(&out, &entity);
        Real(&out, point[0]);
        Real(&out, point[1]);
    }
    return Finish(&out);
}

static int Xform(void)
{
    const zeb_wchar* none;
    struct zeb_resbufW* args = Args(&none);
    const double dy = Number(args, 0);
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct zeb_resbufW* filter = T->BuildListW(A, ZEB_RTDXF0, W("CIRCLE"), 0);
    struct zeb_resbufW* described = NULL;
    const struct zeb_resbufW* item;
    ZebName set;
    int32_t count = 0;
    int results[3] = {ZEB_RTERROR, 0, 0};
    T->RelRbW(A, args);
    matrix[7] = dy;
    if (T->SsGetW(A, W("_X"), NULL, NULL, filter, &set) == ZEB_RTNORM) {
        results[0] = T->XformSs(A, &set, matrix);
        T->SsLength(A, &set, &count);
        results[1] = count;
        if (T->SsNameXW(A, &described, &set, -1) == ZEB_RTNORM)
            for (item = described; item; item = item->rbnext)
                if (item->restype == ZEB_RTENAME)
                    ++results[2];
        T->RelRbW(A, described);
        T->SsFree(A, &set);
    }
    T->RelRbW(A, filter);
    return Ints(results, 3);
}

static int Fit(void)
{
    const zeb_wchar* handle;
    struct zeb_resbufW* args = Args(&handle);
    ZebName polyline;
    int result = handle ? T->HandEntW(A, handle, &polyline) : ZEB_RTERROR;
    if (result == ZEB_RTNORM)
        result = T->PolylineConvert(A, &polyline, 4, NumberAfter(args, 0.5));
    T->RelRbW(A, args);
    return Ints(&result, 1);
}

static int Two(void)
{
    int results[2];
    results[0] = T->DefunCodeW(A, W("zebcrv-global"), W("zebcrv-local"), FN_SHARED);
    results[1] = T->DefunExW(A, W("zebcrv-bare"), NULL);
    return Ints(results, 2);
}

static int Engine(void)
{
    struct zeb_resbufW* names = T->EngineListW(A);
    int result = T->RetListW(A, names);
    T->RelRbW(A, names);
    return result;
}

static int Load(void)
{
    const zeb_wchar* file;
    struct zeb_resbufW* args = Args(&file);
    int result = file ? T->LoadLispW(A, file) : ZEB_RTERROR;
    T->RelRbW(A, args);
    return Ints(&result, 1);
}

static int NEntSel(void)
{
    const zeb_wchar* none;
    struct zeb_resbufW* args = Args(&none);
    double point[3] = {0, 0, 0};
    double matrix[16];
    struct zeb_resbufW* containers = NULL;
    const struct zeb_resbufW* item;
    ZebName entity;
    struct Out out;
    int result, count = 0;
    point[0] = Number(args, 0);
    point[1] = NumberAfter(args, 0);
    T->RelRbW(A, args);
    result = T->NEntSelPW(A, NULL, &entity, point, 1, matrix, &containers);
    Start(&out);
    Int(&out, result);
    if (result == ZEB_RTNORM) {
        HandleOf(&out, &entity);
        for (item = containers; item; item = item->rbnext)
            ++count;
        Int(&out, count);
        Real(&out, matrix[3]);
    }
    T->RelRbW(A, containers);
    return Finish(&out);
}

static const char* const kNames[] = {
    NULL, "zebcrv-tblmod", "zebcrv-tblmod-bad", "zebcrv-dict", "zebcrv-curve", "zebcrv-pick", "zebcrv-xform",
    "zebcrv-fit", "zebcrv-two", "zebcrv-engine", "zebcrv-load", "zebcrv-nentsel"};

static int Call(long code)
{
    switch (code) {
    case FN_TBLMOD: return TblMod(0);
    case FN_TBLMOD_BAD: return TblMod(1);
    case FN_DICT: return Dict();
    case FN_CURVE: return Curve();
    case FN_PICK: return Pick();
    case FN_XFORM: return Xform();
    case FN_FIT: return Fit();
    case FN_TWO: return Two();
    case FN_ENGINE: return Engine();
    case FN_LOAD: return Load();
    case FN_NENTSEL: return NEntSel();
    case FN_SHARED:
    case FN_BARE: return T->RetInt(A, (short)code);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleDispatch(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Call, NULL);
}
