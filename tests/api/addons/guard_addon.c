/* A test add-on module that hands the interface what a careless module
 * might: lists whose last record leads back into them, names walked with one
 * variable for both ends, entities the drawing cannot keep, commands the
 * program does not know, answers a command refuses and a command list with a
 * value of no known type.
 *
 * (ZEBG-LOOP) answers, for RetListW, CopyListW, EntMakeW, CmdW and RelRbW
 * given a list whose last record points back at its second, the result and
 * ERRNO after it, in pairs.
 * (ZEBG-WALK) counts the entities EntNext(e, e) walks, -1 past 100000.
 * (ZEBG-CIRCLE "layer" colour "linetype" radius) makes a circle at 5,5 and
 * answers EntMakeW's result: 1, 0 for -5001.
 * (ZEBG-COMMAND "name" "answer" ...) runs CommandW with the texts and
 * answers its result code and ERRNO.
 * (ZEBG-UNDEFINE "name") and (ZEBG-REDEFINE "name") switch a command off and
 * on: 1, 0 for -5001. (ZEBG-NAMES "name") answers the name GetCommandNameW
 * and GetCommandNameA give for it, nil for a failure. (ZEBG-MODE n) answers
 * SetCommandMode's result.
 * (ZEBG-STEP mode) answers the handle of the entity EntWalk gives, nil when
 * it fails; (ZEBG-UPDATE "handle") EntUpd's result and
 * (ZEBG-ENTITY "handle") IsEntityNameOrErased's, 1 or 0; a handle that finds
 * nothing (the entity was erased) uses the entity found last.
 * (ZEBG-ODD) runs CmdW with a LINE from 0,0 to 6,6 and on to a point given
 * in a record of a type no conversion knows, and answers its result code.
 *
 * Command requests through every form, each answering nil (no answer to a
 * prompt it is called at) and keeping its result code and ERRNO for
 * (ZEBG-LAST): (ZEBG-POINT x y form) hands the point x,y to CommandA (form
 * "A") or CommandW, as the request (ZEB_RT3DPOINT point, 0);
 * (ZEBG-SEND form "text" ...) hands the texts to CommandA ("A"), CommandW
 * ("W"), CmdA ("CA") or CmdW ("CW"); (ZEBG-EMPTY) runs CommandW whose first
 * code is 0; (ZEBG-UNBALANCED) a LINE with a 5016 and no 5017;
 * (ZEBG-UNKNOWN form) CommandA or CommandW with a code of no known type
 * after "_LINE"; (ZEBG-CANCEL) CmdW with no list; (ZEBG-FLAT x1 y1 x2 y2)
 * CmdW with a LINE between two 2-D points, and answers with the restype its
 * own first point record has afterwards. (ZEBG-SWITCH-A "name" on) switches
 * a command off (on 0) or on (1) through the ANSI forms: 1, 0 for -5001.
 * (ZEBG-CIRCLE-AT x y radius form) draws a circle through CommandW (form
 * "W") or CmdW ("CW") with the centre as a point and the radius as a real. */
#include "module_calls.h"

ZEB_ADDON_MODULE_VERSION

enum { FN_LOOP = 1, FN_WALK, FN_CIRCLE, FN_COMMAND, FN_UNDEFINE, FN_REDEFINE, FN_NAMES, FN_MODE, FN_STEP, FN_UPDATE,
       FN_ENTITY, FN_ODD, FN_POINT, FN_SEND, FN_EMPTY, FN_UNBALANCED, FN_UNKNOWN, FN_CANCEL, FN_FLAT, FN_LAST,
       FN_SWITCH_A, FN_CIRCLE_AT };

static const char* const kNames[] = {NULL, "zebg-loop", "zebg-walk", "zebg-circle", "zebg-command", "zebg-undefine",
                                     "zebg-redefine", "zebg-names", "zebg-mode", "zebg-step", "zebg-update",
                                     "zebg-entity", "zebg-odd", "zebg-point", "zebg-send", "zebg-empty",
                                     "zebg-unbalanced", "zebg-unknown", "zebg-cancel", "zebg-flat", "zebg-last",
                                     "zebg-switch-a", "zebg-circle-at"};

/* (0 . "LINE") (10 0 0 0) (11 7 7 0) with the last leading back to the second. */
static struct zeb_resbufW* LoopingLine(struct zeb_resbufW** last)
{
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTDXF0, W("LINE"), 10, (double[3]){0, 0, 0}, 11, (double[3]){7, 7, 0}, 0);
    if (!list)
        return NULL;
    *last = list->rbnext->rbnext;
    (*last)->rbnext = list->rbnext;
    return list;
}

static int Loop(void)
{
    struct zeb_resbufW* last = NULL;
    struct zeb_resbufW* list = LoopingLine(&last);
    struct zeb_resbufW* copy = NULL;
    int answers[10];
    if (!list)
        return T->RetInt(A, -1);
    answers[0] = T->RetListW(A, list);
    answers[1] = Errno();
    answers[2] = T->CopyListW(A, list, &copy);
    answers[3] = Errno();
    answers[4] = T->EntMakeW(A, list);
    answers[5] = Errno();
    answers[6] = T->CmdW(A, list);
    answers[7] = Errno();
    answers[8] = T->XdSizeW(A, list, &(int32_t){0});
    answers[9] = Errno();
    last->rbnext = NULL;
    T->RelRbW(A, list);
    T->RelRbW(A, copy);
    return Ints(answers, 10);
}

static int Walk(void)
{
    ZebName e = {{0, 0}};
    int count = 0;
    while (T->EntNext(A, &e, &e) == ZEB_RTNORM) {
        if (++count > 100000)
            return T->RetInt(A, -1);
    }
    return Ints(&count, 1);
}

static double Real(const Args* args, int i)
{
    if (i >= args->count)
        return 0;
    return args->at[i]->restype == ZEB_RTREAL ? args->at[i]->resval.rreal : Int(args, i);
}

static int Circle(Args* args)
{
    double centre[3] = {5, 5, 0};
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTDXF0, W("CIRCLE"), 8, Str(args, 0), 62, Int(args, 1), 6, Str(args, 2),
                                             10, centre, 40, Real(args, 3), 0);
    int result = list ? T->EntMakeW(A, list) : ZEB_RTNOMEM;
    T->RelRbW(A, list);
    return Code(result);
}

static int Command(Args* args)
{
    const zeb_wchar* texts[5] = {NULL, NULL, NULL, NULL, NULL};
    int answers[2];
    int i;
    for (i = 0; i < args->count && i < 5; ++i)
        texts[i] = Str(args, i);
    switch (args->count) {
    case 1: answers[0] = T->CommandW(A, ZEB_RTSTR, texts[0], 0); break;
    case 2: answers[0] = T->CommandW(A, ZEB_RTSTR, texts[0], ZEB_RTSTR, texts[1], 0); break;
    case 3: answers[0] = T->CommandW(A, ZEB_RTSTR, texts[0], ZEB_RTSTR, texts[1], ZEB_RTSTR, texts[2], 0); break;
    default:
        answers[0] = T->CommandW(A, ZEB_RTSTR, texts[0], ZEB_RTSTR, texts[1], ZEB_RTSTR, texts[2], ZEB_RTSTR,
                                 texts[3], 0);
        break;
    }
    answers[1] = Errno();
    return Ints(answers, 2);
}

static int Names(Args* args)
{
    const zeb_wchar* given = Str(args, 0);
    zeb_wchar* wide = NULL;
    char* narrow = NULL;
    char ascii[64];
    zeb_wchar widened[64];
    struct zeb_resbufW* list;
    int i;
    for (i = 0; given && given[i] && i < 63; ++i)
        ascii[i] = (char)given[i];
    ascii[i] = 0;
    if (T->GetCommandNameW(A, given, &wide) != ZEB_RTNORM || T->GetCommandNameA(A, ascii, &narrow) != ZEB_RTNORM) {
        T->FreeStringW(A, wide);
        return T->RetNil(A);
    }
    /* The narrow name widened for the answer. */
    for (i = 0; narrow[i] && i < 63; ++i)
        widened[i] = (zeb_wchar)(unsigned char)narrow[i];
    widened[i] = 0;
    list = T->BuildListW(A, ZEB_RTSTR, wide, ZEB_RTSTR, widened, 0);
    T->FreeStringW(A, wide);
    T->FreeStringA(A, narrow);
    return Answer(list);
}

static int Step(int mode)
{
    ZebName name;
    struct zeb_resbufW *list, *rb;
    int i;
    if (T->EntWalk(A, mode, &name) != ZEB_RTNORM)
        return T->RetNil(A);
    list = T->EntGetW(A, &name);
    for (rb = list; rb && rb->restype != 5; rb = rb->rbnext)
        ;
    if (!rb) {
        T->RelRbW(A, list);
        return T->RetNil(A);
    }
    i = T->RetStrW(A, rb->resval.rstring);
    T->RelRbW(A, list);
    return i;
}

/* The entity of the handle, kept: once it is erased its handle finds
 * nothing, and the kept name is used. */
static ZebName g_kept;

static int ByHandle(Args* args, int (*operation)(ZebApi, const ZebName*))
{
    ZebName name;
    if (T->HandEntW(A, Str(args, 0), &name) == ZEB_RTNORM)
        g_kept = name;
    return Code(operation(A, &g_kept));
}

static int Odd(void)
{
    const double from[3] = {0, 0, 0}, to[3] = {6, 6, 0}, next[3] = {9, 0, 0};
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTSTR, W("_LINE"), ZEB_RT3DPOINT, from, ZEB_RT3DPOINT, to,
                                             ZEB_RT3DPOINT, next, ZEB_RTSTR, W(""), 0);
    struct zeb_resbufW* odd;
    int result;
    if (!list)
        return T->RetInt(A, 0);
    odd = list->rbnext->rbnext->rbnext;
    odd->restype = 5099;
    result = T->CmdW(A, list);
    odd->restype = ZEB_RT3DPOINT;
    T->RelRbW(A, list);
    return T->RetInt(A, result);
}

/* The result code and ERRNO of the last request, for (ZEBG-LAST). */
static int g_last[2];

static int Kept(int result)
{
    g_last[0] = result;
    g_last[1] = Errno();
    return T->RetNil(A);
}

/* The i-th argument narrowed to ASCII, in one of eight buffers. */
static const char* Narrow(const Args* args, int i)
{
    static char buffers[8][64];
    const zeb_wchar* wide = Str(args, i);
    char* out = buffers[i % 8];
    int n = 0;
    for (; wide && wide[n] && n < 63; ++n)
        out[n] = (char)wide[n];
    out[n] = 0;
    return out;
}

static int IsForm(const Args* args, const char* form)
{
    return strcmp(Narrow(args, 0), form) == 0;
}

static int Point(Args* args)
{
    const double at[3] = {Real(args, 0), Real(args, 1), 0};
    if (Str(args, 2) && Str(args, 2)[0] == 'A')
        return Kept(T->CommandA(A, ZEB_RT3DPOINT, at, 0));
    return Kept(T->CommandW(A, ZEB_RT3DPOINT, at, 0));
}

/* Keeps the first count records of a list (of either kind), freeing the rest. */
#define CUT_AFTER(list, count, release)                                                                              \
    do {                                                                                                               \
        int kept_ = 1;                                                                                                 \
        __typeof__(list) at_ = (list);                                                                                 \
        for (; at_ && kept_ < (count); ++kept_)                                                                        \
            at_ = at_->rbnext;                                                                                         \
        if (at_) {                                                                                                     \
            release(A, at_->rbnext);                                                                                   \
            at_->rbnext = NULL;                                                                                        \
        }                                                                                                              \
    } while (0)

/* Up to four texts after the form, through the form's operation. */
static int Send(Args* args)
{
    const int count = args->count - 1 < 4 ? args->count - 1 : 4;
    const char* narrow[4] = {"", "", "", ""};
    const zeb_wchar* wide[4] = {W(""), W(""), W(""), W("")};
    int i, result = ZEB_RTERROR;
    for (i = 0; i < count; ++i) {
        narrow[i] = Narrow(args, i + 1);
        wide[i] = Str(args, i + 1);
    }
    if (IsForm(args, "A") || IsForm(args, "W")) {
        const int a = IsForm(args, "A");
        switch (count) {
        case 1: result = a ? T->CommandA(A, ZEB_RTSTR, narrow[0], 0) : T->CommandW(A, ZEB_RTSTR, wide[0], 0); break;
        case 2:
            result = a ? T->CommandA(A, ZEB_RTSTR, narrow[0], ZEB_RTSTR, narrow[1], 0)
                       : T->CommandW(A, ZEB_RTSTR, wide[0], ZEB_RTSTR, wide[1], 0);
            break;
        case 3:
            result = a ? T->CommandA(A, ZEB_RTSTR, narrow[0], ZEB_RTSTR, narrow[1], ZEB_RTSTR, narrow[2], 0)
                       : T->CommandW(A, ZEB_RTSTR, wide[0], ZEB_RTSTR, wide[1], ZEB_RTSTR, wide[2], 0);
            break;
        default:
            result = a ? T->CommandA(A, ZEB_RTSTR, narrow[0], ZEB_RTSTR, narrow[1], ZEB_RTSTR, narrow[2], ZEB_RTSTR,
                                     narrow[3], 0)
                       : T->CommandW(A, ZEB_RTSTR, wide[0], ZEB_RTSTR, wide[1], ZEB_RTSTR, wide[2], ZEB_RTSTR,
                                     wide[3], 0);
            break;
        }
    } else if (IsForm(args, "CA")) {
        struct zeb_resbufA* list = T->BuildListA(A, ZEB_RTSTR, narrow[0], ZEB_RTSTR, narrow[1], ZEB_RTSTR, narrow[2],
                                                ZEB_RTSTR, narrow[3], 0);
        CUT_AFTER(list, count, T->RelRbA);
        result = T->CmdA(A, list);
        T->RelRbA(A, list);
    } else {
        struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTSTR, wide[0], ZEB_RTSTR, wide[1], ZEB_RTSTR, wide[2],
                                                ZEB_RTSTR, wide[3], 0);
        CUT_AFTER(list, count, T->RelRbW);
        result = T->CmdW(A, list);
        T->RelRbW(A, list);
    }
    return Kept(result);
}

static int Unbalanced(void)
{
    const double from[3] = {0, 0, 0}, to[3] = {3, 3, 0};
    return Kept(T->CommandW(A, ZEB_RTSTR, W("_LINE"), ZEB_RTLB, ZEB_RT3DPOINT, from, ZEB_RT3DPOINT, to,
                            ZEB_RTSTR, W(""), 0));
}

static int Unknown(Args* args)
{
    if (IsForm(args, "A"))
        return Kept(T->CommandA(A, ZEB_RTSTR, "_LINE", 5099, 0));
    return Kept(T->CommandW(A, ZEB_RTSTR, W("_LINE"), 5099, 0));
}

static int Flat(Args* args)
{
    const double from[2] = {Real(args, 0), Real(args, 1)}, to[2] = {Real(args, 2), Real(args, 3)};
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTSTR, W("_LINE"), ZEB_RTPOINT, from, ZEB_RTPOINT, to,
                                             ZEB_RTSTR, W(""), 0);
    int answers[2];
    if (!list)
        return T->RetNil(A);
    answers[0] = T->CmdW(A, list);
    answers[1] = list->rbnext->restype;
    T->RelRbW(A, list);
    return Ints(answers, 2);
}

static int SwitchA(Args* args)
{
    const char* name = Narrow(args, 0);
    return Code(Int(args, 1) ? T->RedefineCommandA(A, name) : T->UndefineCommandA(A, name));
}

static int CircleAt(Args* args)
{
    const double centre[3] = {Real(args, 0), Real(args, 1), 0};
    const double radius = Real(args, 2);
    struct zeb_resbufW* list;
    int result;
    if (!(Str(args, 3) && Str(args, 3)[0] == 'C'))
        return Kept(T->CommandW(A, ZEB_RTSTR, W("_CIRCLE"), ZEB_RT3DPOINT, centre, ZEB_RTREAL, radius, 0));
    list = T->BuildListW(A, ZEB_RTSTR, W("_CIRCLE"), ZEB_RT3DPOINT, centre, ZEB_RTREAL, radius, 0);
    result = T->CmdW(A, list);
    T->RelRbW(A, list);
    return Kept(result);
}

static int Run(long code, Args* args)
{
    switch (code) {
    case FN_LOOP: return Loop();
    case FN_WALK: return Walk();
    case FN_CIRCLE: return Circle(args);
    case FN_COMMAND: return Command(args);
    case FN_UNDEFINE: return Code(T->UndefineCommandW(A, Str(args, 0)));
    case FN_REDEFINE: return Code(T->RedefineCommandW(A, Str(args, 0)));
    case FN_NAMES: return Names(args);
    case FN_MODE: return Code(T->SetCommandMode(A, Int(args, 0)));
    case FN_STEP: return Step(Int(args, 0));
    case FN_UPDATE: return ByHandle(args, T->EntUpd);
    case FN_ENTITY: return ByHandle(args, T->IsEntityNameOrErased);
    case FN_ODD: return Odd();
    case FN_POINT: return Point(args);
    case FN_SEND: return Send(args);
    case FN_EMPTY: return Kept(T->CommandW(A, 0));
    case FN_UNBALANCED: return Unbalanced();
    case FN_UNKNOWN: return Unknown(args);
    case FN_CANCEL: return Kept(T->CmdW(A, NULL));
    case FN_FLAT: return Flat(args);
    case FN_LAST: return Ints(g_last, 2);
    case FN_SWITCH_A: return SwitchA(args);
    case FN_CIRCLE_AT: return CircleAt(args);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
