/* A test add-on module that works on drawing objects as DXF-coded lists,
 * built against orlix_addon.h alone.
 *
 * (ZEBENT-MOVE "handle" dx dy) moves a line by its handle with EntGetW and
 * EntModW and gives application ZEBENT_A new extended data; it answers 1,
 * or -2 when the list does not start with the name or holds extended data,
 * or -3 when EntModW refuses it.
 * (ZEBENT-TOUCH "handle") puts an object's own list back with EntModW: 1 or -3.
 * (ZEBENT-COLOR "handle" n) gives EntModW only the name and colour n: 1 or -3.
 * (ZEBENT-COPYALL) copies every entity with EntGetW and EntMakeW, sequences
 * included, and answers how many lists were made.
 * (ZEBENT-POLY) makes a polyline of two vertices and answers the results of
 * the four lists and whether a name came back before SEQEND.
 * (ZEBENT-BLOCKS) defines block BOX twice (the second replaces the first),
 * refuses a nested block, inserts BOX with an attribute and tries a list that
 * fails half-way; it answers the results in order.
 * (ZEBENT-REGAPP "name") answers RegAppW's result and ERRNO.
 * (ZEBENT-NOTIFY code "text") sends an application message;
 * (ZEBENT-HEARD) answers the code and text of the last one heard.
 * (ZEBENT-GETVAR "name") answers the variable's value, or -5001;
 * (ZEBENT-SETVAR "name" value) answers SetVarW's result. */
#include "module_entry.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum { FN_MOVE = 1, FN_TOUCH, FN_COPYALL, FN_POLY, FN_BLOCKS, FN_REGAPP, FN_NOTIFY, FN_HEARD, FN_GETVAR, FN_SETVAR, FN_COLOR, FN_ATTACHES };

static int g_heardCode;
static zeb_wchar g_heardText[64];
/* The program's messages of drawings attached (15, with the file) and of
 * attachments ended (16), oldest first. */
static int g_attachCodes[8];
static zeb_wchar g_attachTexts[8][256];
static int g_attachCount;

static struct zeb_resbufW* Find(struct zeb_resbufW* list, int code)
{
    for (; list; list = list->rbnext)
        if (list->restype == code)
            return list;
    return NULL;
}

/* The arguments of the running call. */
static struct zeb_resbufW* Args(void)
{
    return T->GetArgsW(A);
}

static int ByHandle(struct zeb_resbufW* args, ZebName* name)
{
    if (!args || args->restype != ZEB_RTSTR)
        return ZEB_RTERROR;
    return T->HandEntW(A, args->resval.rstring, name);
}

static int Move(void)
{
    struct zeb_resbufW* args = Args();
    struct zeb_resbufW *list, *rb, *xdata;
    ZebName name;
    double dx, dy;
    int result;
    if (ByHandle(args, &name) != ZEB_RTNORM || !args->rbnext || !args->rbnext->rbnext) {
        T->RelRbW(A, args);
        return T->RetInt(A, -1);
    }
    dx = args->rbnext->restype == ZEB_RTREAL ? args->rbnext->resval.rreal : args->rbnext->resval.rint;
    dy = args->rbnext->rbnext->restype == ZEB_RTREAL ? args->rbnext->rbnext->resval.rreal
                                                     : args->rbnext->rbnext->resval.rint;
    T->RelRbW(A, args);
    list = T->EntGetW(A, &name);
    if (!list || list->restype != -1 || memcmp(&list->resval.rlname, &name, sizeof(name)) != 0 || Find(list, -3)
        || Find(list, 1001)) {
        T->RelRbW(A, list);
        return T->RetInt(A, -2);
    }
    for (rb = list; rb; rb = rb->rbnext)
        if (rb->restype == 10 || rb->restype == 11) {
            rb->resval.rpoint[0] += dx;
            rb->resval.rpoint[1] += dy;
        }
    xdata = T->BuildListW(A, -3, 1001, W("ZEBENT_A"), 1000, W("changed by the module"), 0);
    for (rb = list; rb->rbnext; rb = rb->rbnext)
        ;
    rb->rbnext = xdata;
    result = T->EntModW(A, list);
    T->RelRbW(A, list);
    return T->RetInt(A, (short)(result == ZEB_RTNORM ? 1 : -3));
}

static int Touch(void)
{
    struct zeb_resbufW* args = Args();
    struct zeb_resbufW* list;
    ZebName name;
    int result = ZEB_RTERROR;
    if (ByHandle(args, &name) == ZEB_RTNORM) {
        list = T->EntGetXW(A, &name, NULL);
        result = list ? T->EntModW(A, list) : ZEB_RTERROR;
        T->RelRbW(A, list);
    }
    T->RelRbW(A, args);
    return T->RetInt(A, (short)(result == ZEB_RTNORM ? 1 : -3));
}

static int Color(void)
{
    struct zeb_resbufW* args = Args();
    struct zeb_resbufW* list;
    ZebName name;
    int result = ZEB_RTERROR;
    const struct zeb_resbufW* colour = args ? args->rbnext : NULL;
    if (ByHandle(args, &name) == ZEB_RTNORM && colour
        && (colour->restype == ZEB_RTSHORT || colour->restype == ZEB_RTLONG)) {
        list = T->BuildListW(A, -1, &name, 62,
                             colour->restype == ZEB_RTSHORT ? (int)colour->resval.rint : (int)colour->resval.rlong, 0);
        result = list ? T->EntModW(A, list) : ZEB_RTERROR;
        T->RelRbW(A, list);
    }
    T->RelRbW(A, args);
    return T->RetInt(A, (short)(result == ZEB_RTNORM ? 1 : -3));
}

static int CopyAll(void)
{
    /* The names first: what is made is not walked again. */
    static ZebName names[512];
    ZebName at;
    int count = 0, made = 0, i;
    int step = T->EntNext(A, NULL, &at);
    for (; step == ZEB_RTNORM && count < 512; step = T->EntNext(A, &names[count - 1], &at))
        names[count++] = at;
    for (i = 0; i < count; ++i) {
        struct zeb_resbufW* list = T->EntGetW(A, &names[i]);
        if (list && T->EntMakeW(A, list) == ZEB_RTNORM)
            ++made;
        T->RelRbW(A, list);
    }
    return T->RetInt(A, (short)made);
}

static int Make(struct zeb_resbufW* list, ZebName* name)
{
    int result = T->EntMakeXW(A, list, name);
    T->RelRbW(A, list);
    return result;
}

static int Poly(void)
{
    const double a[3] = {0, 0, 0}, b[3] = {30, 20, 0};
    ZebName name;
    int results[5], early = 0;
    results[0] = Make(T->BuildListW(A, ZEB_RTDXF0, W("POLYLINE"), 8, W("0"), 66, 1, 70, 0, 0), &name);
    early |= name.words[0] | name.words[1];
    results[1] = Make(T->BuildListW(A, ZEB_RTDXF0, W("VERTEX"), 10, a, 0), &name);
    early |= name.words[0] | name.words[1];
    results[2] = Make(T->BuildListW(A, ZEB_RTDXF0, W("VERTEX"), 10, b, 0), &name);
    early |= name.words[0] | name.words[1];
    results[3] = Make(T->BuildListW(A, ZEB_RTDXF0, W("SEQEND"), 0), &name);
    results[4] = early ? 1 : 0;
    return Ints(results, 5);
}

static int Line(double y)
{
    const double from[3] = {0, y, 0}, to[3] = {10, y, 0};
    ZebName name;
    return Make(T->BuildListW(A, ZEB_RTDXF0, W("LINE"), 8, W("0"), 10, from, 11, to, 0), &name);
}

static int Blocks(void)
{
    const double origin[3] = {0, 0, 0}, at[3] = {100, 50, 0};
    ZebName name;
    int results[12];
    int n = 0, i;
    /* BOX with one line, then again with two: the second replaces the first. */
    for (i = 1; i <= 2; ++i) {
        int k;
        results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("BLOCK"), 2, W("BOX"), 70, 2, 10, origin, 0), &name);
        for (k = 0; k < i; ++k)
            Line(k * 5.0);
        /* An attribute definition, so that the reference can carry an attribute. */
        Make(T->BuildListW(A, ZEB_RTDXF0, W("ATTDEF"), 8, W("0"), 10, origin, 40, 2.5, 1, W(""),
                           3, W("Tag?"), 2, W("TAG"), 70, 0, 0),
             &name);
        results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("ENDBLK"), 0), &name);
    }
    /* A block inside a block abandons the definition. */
    Make(T->BuildListW(A, ZEB_RTDXF0, W("BLOCK"), 2, W("OUTER"), 70, 0, 10, origin, 0), &name);
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("BLOCK"), 2, W("INNER"), 70, 0, 10, origin, 0), &name);
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("ENDBLK"), 0), &name);
    /* The reference with its attribute. */
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("INSERT"), 8, W("0"), 66, 1, 2, W("BOX"), 10, at, 0),
                        &name);
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("ATTRIB"), 8, W("0"), 10, at, 40, 2.5, 1,
                                      W("V1"), 2, W("TAG"), 70, 0, 0),
                        &name);
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("SEQEND"), 0), &name);
    /* A polyline whose second vertex cannot be read: nothing of it stays. */
    Make(T->BuildListW(A, ZEB_RTDXF0, W("POLYLINE"), 8, W("0"), 66, 1, 70, 0, 0), &name);
    Make(T->BuildListW(A, ZEB_RTDXF0, W("VERTEX"), 10, at, 0), &name);
    {
        struct zeb_resbufW* bad = T->BuildListW(A, ZEB_RTDXF0, W("VERTEX"), 62, 1, 0);
        bad->rbnext->restype = 2500; /* a group code no object has */
        Make(bad, &name);
    }
    results[n++] = Make(T->BuildListW(A, ZEB_RTDXF0, W("SEQEND"), 0), &name);
    return Ints(results, n);
}

static int RegApp(void)
{
    struct zeb_resbufW* args = Args();
    struct zeb_resbufW errno_;
    int results[2];
    memset(&errno_, 0, sizeof(errno_));
    /* Every operation clears ERRNO: it is read right after the one it tells of. */
    results[0] = args && args->restype == ZEB_RTSTR ? T->RegAppW(A, args->resval.rstring) : ZEB_RTERROR;
    T->GetVarW(A, W("errno"), &errno_);
    results[1] = errno_.resval.rint;
    T->RelRbW(A, args);
    return Ints(results, 2);
}

static int Notify(void)
{
    struct zeb_resbufW* args = Args();
    int result = ZEB_RTERROR;
    if (args && (args->restype == ZEB_RTSHORT || args->restype == ZEB_RTLONG) && args->rbnext
        && args->rbnext->restype == ZEB_RTSTR)
        result = T->NotifyApps(A, args->restype == ZEB_RTSHORT ? args->resval.rint : args->resval.rlong,
                               args->rbnext->resval.rstring);
    T->RelRbW(A, args);
    return T->RetInt(A, (short)(result == ZEB_RTNORM ? 1 : 0));
}

static int Heard(void)
{
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTLONG, (int32_t)g_heardCode, ZEB_RTSTR, g_heardText, 0);
    int result = T->RetListW(A, list);
    T->RelRbW(A, list);
    return result;
}

/* The attachment messages heard, oldest first: each one's code and text. */
static int Attaches(void)
{
    struct zeb_resbufW* list = NULL;
    struct zeb_resbufW** tail = &list;
    int k, result;
    for (k = 0; k < g_attachCount; ++k) {
        *tail = T->BuildListW(A, ZEB_RTSHORT, g_attachCodes[k], ZEB_RTSTR, g_attachTexts[k], 0);
        while (*tail)
            tail = &(*tail)->rbnext;
    }
    result = list ? T->RetListW(A, list) : T->RetNil(A);
    T->RelRbW(A, list);
    return result;
}

static int GetVar(void)
{
    struct zeb_resbufW* args = Args();
    struct zeb_resbufW value;
    int result;
    memset(&value, 0, sizeof(value));
    result = args && args->restype == ZEB_RTSTR ? T->GetVarW(A, args->resval.rstring, &value) : ZEB_RTERROR;
    T->RelRbW(A, args);
    if (result != ZEB_RTNORM)
        return T->RetInt(A, -5001);
    result = T->RetValW(A, &value);
    if (value.restype == ZEB_RTSTR)
        T->FreeStringW(A, value.resval.rstring);
    return result;
}

static int SetVar(void)
{
    struct zeb_resbufW* args = Args();
    int result = ZEB_RTERROR;
    if (args && args->restype == ZEB_RTSTR && args->rbnext)
        result = T->SetVarW(A, args->resval.rstring, args->rbnext);
    T->RelRbW(A, args);
    return T->RetInt(A, (short)result);
}

/* An application message: its list comes through GetArgsW. */
static int Other(int message, long code)
{
    struct zeb_resbufW* list;
    size_t i = 0;
    if (message != ZEB_MSG_APPLICATION)
        return ZEB_RTNORM;
    list = T->GetArgsW(A);
    if ((code == 15 || code == 16) && g_attachCount < 8) {
        g_attachCodes[g_attachCount] = (int)code;
        g_attachTexts[g_attachCount][0] = 0;
        if (list && list->restype == ZEB_RTSTR && list->resval.rstring) {
            for (; list->resval.rstring[i] && i + 1 < 256; ++i)
                g_attachTexts[g_attachCount][i] = list->resval.rstring[i];
            g_attachTexts[g_attachCount][i] = 0;
        }
        ++g_attachCount;
    }
    /* Other messages of the program's own come too; only the test's are kept. */
    if (code >= 1000) {
        g_heardCode = code;
        g_heardText[0] = 0;
        if (list && list->restype == ZEB_RTSTR && list->resval.rstring) {
            for (; list->resval.rstring[i] && i + 1 < 64; ++i)
                g_heardText[i] = list->resval.rstring[i];
            g_heardText[i] = 0;
        }
    }
    T->RelRbW(A, list);
    return ZEB_RTNORM;
}

static const char* const kNames[] = {
    NULL, "zebent-move", "zebent-touch", "zebent-copyall", "zebent-poly", "zebent-blocks", "zebent-regapp",
    "zebent-notify", "zebent-heard", "zebent-getvar", "zebent-setvar", "zebent-color", "zebent-attaches"};

static int Call(long code)
{
    switch (code) {
    case FN_MOVE: return Move();
    case FN_TOUCH: return Touch();
    case FN_COPYALL: return CopyAll();
    case FN_POLY: return Poly();
    case FN_BLOCKS: return Blocks();
    case FN_REGAPP: return RegApp();
    case FN_NOTIFY: return Notify();
    case FN_HEARD: return Heard();
    case FN_GETVAR: return GetVar();
    case FN_SETVAR: return SetVar();
    case FN_COLOR: return Color();
    case FN_ATTACHES: return Attaches();
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleDispatch(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Call, Other);
}
