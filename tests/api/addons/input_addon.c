/* A test add-on module that asks the user through the interface, built
 * against orlix_addon.h alone. Each function answers a list: the result code
 * of the request, then what the request wrote back.
 *
 * (ZEBIN-KWORD) sets the keywords "Yes No_Y N" and asks for one: (code text).
 * (ZEBIN-POINT) asks for a point from the base point (1 1 0): (code x y z).
 * (ZEBIN-DIST), (ZEBIN-ANGLE), (ZEBIN-REAL): (code value).
 * (ZEBIN-INT): (code value). (ZEBIN-STRING): (code text), blanks allowed.
 * (ZEBIN-SAY "text") shows the text through PromptW, then through PrintfW
 * and PrintfA with "%s" between bars, and answers the three results.
 * (ZEBIN-CVUNIT value "from" "to"): (code result).
 * (ZEBIN-RTOS value unit precision), (ZEBIN-ANGTOS angle unit precision):
 * (code text). (ZEBIN-DISTOF "text" mode), (ZEBIN-ANGTOF "text" unit):
 * (code value).
 * (ZEBIN-TRANS x y z "from" "to" displacement) transforms the point between
 * systems given as texts: "0" to "3" a code, "h:handle" an entity's system,
 * "v:x,y,z" the system of an extrusion vector: (code x y z).
 * (ZEBIN-DRAG refuse) drags every entity: the callback moves them from the
 * origin to the point (or, with refuse 1, answers -5001), and after the drag
 * the module moves every line by the callback's last matrix: (code x y z).
 * (ZEBIN-EXTENTS) answers the extents of every entity as a set, of the
 * drawing, and the code for the set's name once freed:
 * (code minx miny maxx maxy code minx miny maxx maxy code).
 * (ZEBIN-OSNAP x y "modes") snaps the point: (code x y z ERRNO).
 * (ZEBIN-GRVECS) draws a red vector through the middle of the view from
 * left to right with GrVecsW and a green one from bottom to top with
 * GrDraw; (ZEBIN-REDRAW) redraws the view: each answers its code.
 * (ZEBIN-MORE) matches "ABC" against "A*" and "B*", fails with "broken",
 * asks for a real taking any text and reads that text back, reads two raw
 * events (wide and ANSI) and one tracked input: (wc1 wc2 real-code "input"
 * read-code kind "text" read-code kind "text" tracked-kind).
 * (ZEBIN-TEXTBOX "handle") measures the text entity's list as EntGetW gives
 * it: (code lowx lowy highx highy). */
#include "module_entry.h"

#include <stdlib.h>
#include <string.h>

ZEB_ADDON_MODULE_VERSION

enum {
    FN_KWORD = 1, FN_POINT, FN_DIST, FN_ANGLE, FN_REAL, FN_INT, FN_STRING, FN_SAY,
    FN_CVUNIT, FN_RTOS, FN_ANGTOS, FN_DISTOF, FN_ANGTOF, FN_TRANS, FN_DRAG, FN_EXTENTS, FN_OSNAP, FN_GRVECS, FN_REDRAW, FN_MORE, FN_TEXTBOX, FN_GRREAD
};

/* The answer under construction: code first, then values. */
static struct zeb_resbufW* answer;
static struct zeb_resbufW** tail;

static struct zeb_resbufW* Add(int type)
{
    *tail = T->NewRbW(A, type);
    if (!*tail)
        return NULL;
    {
        struct zeb_resbufW* added = *tail;
        tail = &added->rbnext;
        return added;
    }
}

static void Start(int code)
{
    answer = NULL;
    tail = &answer;
    Add(ZEB_RTLONG)->resval.rlong = code;
}

static void Real(double value)
{
    Add(ZEB_RTREAL)->resval.rreal = value;
}

static void Text(const zeb_wchar* text)
{
    *tail = T->BuildListW(A, ZEB_RTSTR, text, 0);
    if (*tail)
        tail = &(*tail)->rbnext;
}

static int Finish(void)
{
    int result = T->RetListW(A, answer);
    T->RelRbW(A, answer);
    return result;
}

static int Kword(void)
{
    zeb_wchar text[32];
    int code;
    text[0] = 0;
    T->InitGetW(A, 0, W("Yes No_Y N"));
    code = T->GetKwordW(A, W("\nAnswer [Yes/No]: "), text, 32);
    Start(code);
    Text(text);
    return Finish();
}

static int Point(void)
{
    const double base[3] = {1, 1, 0};
    double point[3] = {0, 0, 0};
    int code = T->GetPointW(A, base, W("\nNext point: "), point);
    Start(code);
    Real(point[0]);
    Real(point[1]);
    Real(point[2]);
    return Finish();
}

static int Value(int which)
{
    double value = 0;
    int code;
    switch (which) {
    case FN_DIST: code = T->GetDistW(A, NULL, W("\nDistance: "), &value); break;
    case FN_ANGLE: code = T->GetAngleW(A, NULL, W("\nAngle: "), &value); break;
    default: code = T->GetRealW(A, W("\nNumber: "), &value); break;
    }
    Start(code);
    Real(value);
    return Finish();
}

static int Int(void)
{
    int value = 0;
    int code = T->GetIntW(A, W("\nCount: "), &value);
    Start(code);
    Add(ZEB_RTLONG)->resval.rlong = value;
    return Finish();
}

static int String(void)
{
    zeb_wchar text[64];
    int code;
    text[0] = 0;
    code = T->GetStringW(A, 1, W("\nName: "), text, 64);
    Start(code);
    Text(text);
    return Finish();
}

/* The first argument as a wide and a narrow text. */
static int Say(void)
{
    struct zeb_resbufW* args = T->GetArgsW(A);
    char narrow[128];
    int i = 0;
    if (!args || args->restype != ZEB_RTSTR) {
        T->RelRbW(A, args);
        return T->RetNil(A);
    }
    for (; args->resval.rstring[i] && i + 1 < 128; ++i)
        narrow[i] = (char)args->resval.rstring[i];
    narrow[i] = 0;
    Start(T->PromptW(A, args->resval.rstring));
    Add(ZEB_RTLONG)->resval.rlong = T->PrintfW(A, W("|%ls|"), args->resval.rstring);
    Add(ZEB_RTLONG)->resval.rlong = T->PrintfA(A, "|%s|\n", narrow);
    T->RelRbW(A, args);
    return Finish();
}

/* The arguments as numbers and texts, in order: up to four of each. */
struct Args
{
    struct zeb_resbufW* list;
    double numbers[4];
    const zeb_wchar* texts[3];
    int numberCount, textCount;
};

static struct Args Read(void)
{
    struct Args args;
    struct zeb_resbufW* item;
    memset(&args, 0, sizeof(args));
    args.list = T->GetArgsW(A);
    for (item = args.list; item; item = item->rbnext) {
        if (item->restype == ZEB_RTSTR && args.textCount < 3)
            args.texts[args.textCount++] = item->resval.rstring;
        else if (item->restype == ZEB_RTREAL && args.numberCount < 4)
            args.numbers[args.numberCount++] = item->resval.rreal;
        else if (item->restype == ZEB_RTSHORT && args.numberCount < 4)
            args.numbers[args.numberCount++] = item->resval.rint;
        else if (item->restype == ZEB_RTLONG && args.numberCount < 4)
            args.numbers[args.numberCount++] = item->resval.rlong;
    }
    return args;
}

static int Units(int which)
{
    struct Args args = Read();
    zeb_wchar text[64];
    double value = 0;
    int code;
    text[0] = 0;
    switch (which) {
    case FN_CVUNIT:
        code = T->CvUnitW(A, args.numbers[0], args.texts[0], args.texts[1], &value);
        break;
    case FN_RTOS:
        code = T->RToSW(A, args.numbers[0], (int)args.numbers[1], (int)args.numbers[2], text, 64);
        break;
    case FN_ANGTOS:
        code = T->AngToSW(A, args.numbers[0], (int)args.numbers[1], (int)args.numbers[2], text, 64);
        break;
    case FN_DISTOF: code = T->DistOfW(A, args.texts[0], (int)args.numbers[0], &value); break;
    default: code = T->AngToFW(A, args.texts[0], (int)args.numbers[0], &value); break;
    }
    Start(code);
    if (which == FN_RTOS || which == FN_ANGTOS)
        Text(text);
    else
        Real(value);
    T->RelRbW(A, args.list);
    return Finish();
}

/* A system text as a record: a code, an entity or an extrusion vector. */
static struct zeb_resbufW* System(const zeb_wchar* text)
{
    char narrow[64];
    int i = 0;
    struct zeb_resbufW* record;
    for (; text && text[i] && i + 1 < 64; ++i)
        narrow[i] = (char)text[i];
    narrow[i] = 0;
    if (narrow[0] == 'h' && narrow[1] == ':') {
        record = T->NewRbW(A, ZEB_RTENAME);
        if (T->HandEntW(A, W(narrow + 2), &record->resval.rlname) != ZEB_RTNORM)
            memset(&record->resval.rlname, 0, sizeof(record->resval.rlname));
        return record;
    }
    if (narrow[0] == 'v' && narrow[1] == ':') {
        char* next = narrow + 2;
        record = T->NewRbW(A, ZEB_RT3DPOINT);
        for (i = 0; i < 3; ++i) {
            record->resval.rpoint[i] = strtod(next, &next);
            if (*next == ',')
                ++next;
        }
        return record;
    }
    record = T->NewRbW(A, ZEB_RTSHORT);
    record->resval.rint = (short)atoi(narrow);
    return record;
}

static int Trans(void)
{
    struct Args args = Read();
    struct zeb_resbufW* from = System(args.texts[0]);
    struct zeb_resbufW* to = System(args.texts[1]);
    double out[3] = {0, 0, 0};
    int code = T->TransW(A, args.numbers, from, to, (int)args.numbers[3], out);
    Start(code);
    Real(out[0]);
    Real(out[1]);
    Real(out[2]);
    T->RelRbW(A, from);
    T->RelRbW(A, to);
    T->RelRbW(A, args.list);
    return Finish();
}

static double dragMatrix[4][4];
static int dragRefuses;

static int Follow(double point[3], double matrix[4][4])
{
    int i, j;
    matrix[0][3] = point[0];
    matrix[1][3] = point[1];
    matrix[2][3] = point[2];
    for (i = 0; i < 4; ++i)
        for (j = 0; j < 4; ++j)
            dragMatrix[i][j] = matrix[i][j];
    return dragRefuses ? ZEB_RTERROR : ZEB_RTNORM;
}

/* Moves the line's two ends by the translation of the matrix. */
static void MoveLine(const ZebName* line)
{
    struct zeb_resbufW* list = T->EntGetW(A, line);
    struct zeb_resbufW* item;
    int i;
    for (item = list; item; item = item->rbnext)
        if (item->restype == 10 || item->restype == 11)
            for (i = 0; i < 3; ++i)
                item->resval.rpoint[i] += dragMatrix[i][3];
    T->EntModW(A, list);
    T->RelRbW(A, list);
}

static int Drag(void)
{
    struct Args args = Read();
    ZebName set, entity;
    double point[3] = {0, 0, 0};
    int32_t i, count = 0;
    int code = T->SsGetW(A, W("_X"), NULL, NULL, NULL, &set);
    memset(dragMatrix, 0, sizeof(dragMatrix));
    dragRefuses = args.numberCount > 0 && args.numbers[0] != 0;
    if (code == ZEB_RTNORM) {
        code = T->DragGenW(A, &set, W("\nWhere to: "), 0, Follow, point);
        T->SsLength(A, &set, &count);
        if (code == ZEB_RTNORM)
            for (i = 0; i < count; ++i)
                if (T->SsName(A, &set, i, &entity) == ZEB_RTNORM)
                    MoveLine(&entity);
        T->SsFree(A, &set);
    }
    Start(code);
    Real(point[0]);
    Real(point[1]);
    Real(point[2]);
    T->RelRbW(A, args.list);
    return Finish();
}

static void Box(int code, const double* minimum, const double* maximum)
{
    Add(ZEB_RTLONG)->resval.rlong = code;
    Real(minimum[0]);
    Real(minimum[1]);
    Real(maximum[0]);
    Real(maximum[1]);
}

static int Extents(void)
{
    ZebName set;
    double minimum[3] = {0, 0, 0}, maximum[3] = {0, 0, 0};
    int code = T->SsGetW(A, W("_X"), NULL, NULL, NULL, &set);
    answer = NULL;
    tail = &answer;
    Box(code == ZEB_RTNORM ? T->GetExtents(A, &set, minimum, maximum) : code, minimum, maximum);
    Box(T->GetExtents(A, NULL, minimum, maximum), minimum, maximum);
    T->SsFree(A, &set);
    Add(ZEB_RTLONG)->resval.rlong = T->GetExtents(A, &set, minimum, maximum);
    return Finish();
}

static int Osnap(void)
{
    struct Args args = Read();
    double point[3] = {args.numbers[0], args.numbers[1], 0};
    double out[3] = {0, 0, 0};
    int code = T->OsnapW(A, point, args.texts[0], out);
    /* Read at once: every later call clears it. */
    int error = Errno();
    Start(code);
    Real(out[0]);
    Real(out[1]);
    Real(out[2]);
    Add(ZEB_RTLONG)->resval.rlong = error;
    T->RelRbW(A, args.list);
    return Finish();
}

static double Variable(const char* name, int index)
{
    struct zeb_resbufW value;
    memset(&value, 0, sizeof(value));
    T->GetVarW(A, W(name), &value);
    return value.restype == ZEB_RTREAL ? value.resval.rreal : value.resval.rpoint[index];
}

static int GrVecs(void)
{
    double cx = Variable("VIEWCTR", 0), cy = Variable("VIEWCTR", 1), half = Variable("VIEWSIZE", 0) * 0.4;
    double from[3] = {cx, cy - half, 0}, to[3] = {cx, cy + half, 0};
    struct zeb_resbufW* list = T->BuildListW(A, ZEB_RTSHORT, 1, ZEB_RT3DPOINT, from, ZEB_RT3DPOINT, to, 0);
    int code;
    /* Left to right: the pair turned a quarter round the view's centre. */
    double turn[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    turn[0][3] = cx - cy;
    turn[1][3] = cx + cy;
    code = T->GrVecsW(A, list, (const double(*)[4])turn);
    T->RelRbW(A, list);
    Start(code);
    Add(ZEB_RTLONG)->resval.rlong = T->GrDraw(A, from, to, 3, 0);
    return Finish();
}

static int More(void)
{
    zeb_wchar text[64];
    double value = 0;
    int32_t kind = 0;
    struct zeb_resbufW* event = T->NewRbW(A, ZEB_RTNONE);
    struct zeb_resbufA narrow;
    struct zeb_resbufW* tracked;
    int code;
    Start(T->WcMatchW(A, W("ABC"), W("A*")));
    Add(ZEB_RTLONG)->resval.rlong = T->WcMatchW(A, W("ABC"), W("B*"));
    T->FailW(A, W("broken"));
    T->InitGetW(A, 128, W(""));
    Add(ZEB_RTLONG)->resval.rlong = T->GetRealW(A, W("\nNumber or text: "), &value);
    text[0] = 0;
    T->GetInputW(A, text, 64);
    Text(text);
    code = T->GrReadW(A, 0, &kind, event, 0);
    Add(ZEB_RTLONG)->resval.rlong = code;
    Add(ZEB_RTLONG)->resval.rlong = kind;
    Text(event->restype == ZEB_RTSTR ? event->resval.rstring : W("?"));
    T->RelRbW(A, event);
    memset(&narrow, 0, sizeof(narrow));
    code = T->GrReadA(A, 0, &kind, &narrow, 0);
    Add(ZEB_RTLONG)->resval.rlong = code;
    Add(ZEB_RTLONG)->resval.rlong = kind;
    if (narrow.restype == ZEB_RTSTR && narrow.resval.rstring) {
        int i = 0;
        for (; narrow.resval.rstring[i] && i < 63; ++i)
            text[i] = (zeb_wchar)(unsigned char)narrow.resval.rstring[i];
        text[i] = 0;
        T->FreeStringA(A, narrow.resval.rstring);
    } else {
        text[0] = '?';
        text[1] = 0;
    }
    Text(text);
    tracked = T->TrackInputW(A, W("\nTracked: "), 0);
    Add(ZEB_RTLONG)->resval.rlong = tracked && tracked->restype == ZEB_RTSHORT ? tracked->resval.rint : -1;
    T->RelRbW(A, tracked);
    return Finish();
}

static int TextBox(void)
{
    struct Args args = Read();
    ZebName text;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    int code = args.textCount ? T->HandEntW(A, args.texts[0], &text) : ZEB_RTERROR;
    if (code == ZEB_RTNORM) {
        struct zeb_resbufW* list = T->EntGetW(A, &text);
        code = T->TextBoxW(A, list, low, high);
        T->RelRbW(A, list);
    }
    Start(code);
    Real(low[0]);
    Real(low[1]);
    Real(high[0]);
    Real(high[1]);
    T->RelRbW(A, args.list);
    return Finish();
}

/* One raw read with the flags given: (code kind value...), the value a
   character code, a text or the point's three coordinates. */
static int GrRead(void)
{
    struct Args args = Read();
    int32_t kind = 0;
    struct zeb_resbufW* event = T->NewRbW(A, ZEB_RTNONE);
    int code = T->GrReadW(A, args.numberCount ? (int)args.numbers[0] : 0, &kind, event, 0);
    Start(code);
    Add(ZEB_RTLONG)->resval.rlong = kind;
    if (event->restype == ZEB_RTSHORT)
        Add(ZEB_RTLONG)->resval.rlong = event->resval.rint;
    else if (event->restype == ZEB_RTSTR)
        Text(event->resval.rstring);
    else if (event->restype == ZEB_RT3DPOINT || event->restype == ZEB_RTPOINT) {
        Real(event->resval.rpoint[0]);
        Real(event->resval.rpoint[1]);
        Real(event->resval.rpoint[2]);
    }
    T->RelRbW(A, event);
    T->RelRbW(A, args.list);
    return Finish();
}

static const char* const kNames[] = {
    NULL, "zebin-kword", "zebin-point", "zebin-dist", "zebin-angle", "zebin-real", "zebin-int", "zebin-string",
    "zebin-say", "zebin-cvunit", "zebin-rtos", "zebin-angtos", "zebin-distof", "zebin-angtof", "zebin-trans",
    "zebin-drag", "zebin-extents", "zebin-osnap", "zebin-grvecs", "zebin-redraw", "zebin-more", "zebin-textbox", "zebin-grread"};

static int Call(long code)
{
    switch (code) {
    case FN_KWORD: return Kword();
    case FN_POINT: return Point();
    case FN_DIST:
    case FN_ANGLE:
    case FN_REAL: return Value((int)code);
    case FN_INT: return Int();
    case FN_STRING: return String();
    case FN_SAY: return Say();
    case FN_CVUNIT:
    case FN_RTOS:
    case FN_ANGTOS:
    case FN_DISTOF:
    case FN_ANGTOF: return Units((int)code);
    case FN_TRANS: return Trans();
    case FN_DRAG: return Drag();
    case FN_EXTENTS: return Extents();
    case FN_OSNAP: return Osnap();
    case FN_GRVECS: return GrVecs();
    case FN_MORE: return More();
    case FN_TEXTBOX: return TextBox();
    case FN_GRREAD: return GrRead();
    case FN_REDRAW:
        Start(T->Redraw(A, NULL, 0));
        return Finish();
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleDispatch(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Call, NULL);
}
