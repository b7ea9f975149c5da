/* A test add-on module, built against orlix_addon.h alone.
 *
 * (ZEBTEST-LIST) answers (42 "orlix" 1.5 (1.0 2.0 0.0)); the command
 * ZEBTEST-LINE draws a line from 0,0 to 40,30 through CommandW;
 * (ZEBTEST-EVAL "text") answers the value of the LISP text through
 * EvalLispW; (ZEBTEST-APPENDED) answers how many appended entities its
 * database hook heard of. (ZEBTEST-INVOKE "fn" args...) calls the LISP
 * function fn through InvokeW and answers its value; (ZEBTEST-PUTSYM "name"
 * value) sets the symbol through PutSymW and answers what GetSymW reads back;
 * (ZEBTEST-APPS) answers GetLoadedAppsW's file names of modules;
 * (ZEBTEST-UNDOABLE) opens the call's undo record and sets USERI1 and USERR1;
 * (ZEBTEST-SELECTED) answers how many entities its select hook heard of;
 * (ZEBTEST-IMAGE "file") registers the image and answers its type, or -1;
 * (ZEBTEST-MOUSEHOOK mask) takes the clicks of the mask's buttons and answers
 * the mask kept; (ZEBTEST-CLICKS) answers how many clicks it took and the
 * world point of the last. (ZEBTEST-STARTLINE) hands CommandW a LINE with
 * its first point only and answers CommandW's result; (ZEBTEST-ERASE set)
 * hands CommandW an ERASE of the selection set and answers its result.
 * With ZEB_TEST_NEWER the module claims a newer table than any program
 * offers. */
#include <orlix_addon.h>

#include <string.h>

#ifdef ZEB_TEST_NEWER
ZEB_ADDON_EXPORT uint32_t zeb_addon_version(void)
{
    return ZEB_ADDON_VERSION + 1;
}
#else
ZEB_ADDON_MODULE_VERSION
#endif


static const ZebAddOnTable* g_table;
static ZebApi g_api;
static int g_appended;
static int g_selected;
static int g_clicks;
static double g_clicked[2];

static int HeardOf(const ZebName* name)
{
    (void)name;
    if (g_table->GetHookCount(g_api) == 4)
        ++g_appended;
    return ZEB_RTNORM;
}

static int Selected(const ZebName* name)
{
    (void)name;
    ++g_selected;
    return ZEB_RTNORM;
}

static int Clicked(int event, const double world[3], const double eye[3])
{
    (void)event;
    (void)eye;
    ++g_clicks;
    g_clicked[0] = world[0];
    g_clicked[1] = world[1];
    return ZEB_RTNORM;
}

static const zeb_wchar* Wide(const char* text, zeb_wchar* buffer, size_t size)
{
    size_t i = 0;
    for (; text[i] && i + 1 < size; ++i)
        buffer[i] = (zeb_wchar)(unsigned char)text[i];
    buffer[i] = 0;
    return buffer;
}

/* A list the module built, as the function's LISP list; the module frees it. */
static int ReturnList(const ZebAddOnTable* t, ZebApi api, struct zeb_resbufW* list)
{
    int result;
    if (!list)
        return ZEB_RTERROR;
    result = t->RetListW(api, list);
    t->RelRbW(api, list);
    return result;
}

static int MakeList(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar word[16];
    const double point[3] = {1.0, 2.0, 0.0};
    return ReturnList(t, api,
                      t->BuildListW(api, ZEB_RTSHORT, 42, ZEB_RTSTR, Wide("orlix", word, 16), ZEB_RTREAL, 1.5,
                                    ZEB_RT3DPOINT, point, 0));
}

static int DrawLine(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar command[16], enter[2];
    const double from[3] = {0.0, 0.0, 0.0};
    const double to[3] = {40.0, 30.0, 0.0};
    const int result = t->CommandW(api, ZEB_RTSTR, Wide("_LINE", command, 16), ZEB_RT3DPOINT, from,
                                   ZEB_RT3DPOINT, to, ZEB_RTSTR, Wide("", enter, 2), 0);
    if (result != ZEB_RTNORM)
        return result;
    return t->RetVoid(api);
}

static int StartLine(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar command[16];
    const double from[3] = {0.0, 0.0, 0.0};
    const int result = t->CommandW(api, ZEB_RTSTR, Wide("_LINE", command, 16), ZEB_RT3DPOINT, from, 0);
    return t->RetInt(api, (short)(result == ZEB_RTNORM ? 1 : result == ZEB_RTQUEUED ? 2 : 0));
}

static int EraseSet(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar command[16], enter[2];
    struct zeb_resbufW* args = t->GetArgsW(api);
    int result = ZEB_RTERROR;
    if (args && args->restype == ZEB_RTPICKS)
        result = t->CommandW(api, ZEB_RTSTR, Wide("_ERASE", command, 16), ZEB_RTPICKS, &args->resval.rlname,
                             ZEB_RTSTR, Wide("", enter, 2), 0);
    t->RelRbW(api, args);
    return t->RetInt(api, (short)(result == ZEB_RTNORM ? 1 : 0));
}

static int Evaluate(const ZebAddOnTable* t, ZebApi api)
{
    struct zeb_resbufW* args = t->GetArgsW(api);
    struct zeb_resbufW* value = NULL;
    int result;
    if (!args || args->restype != ZEB_RTSTR) {
        t->RelRbW(api, args);
        return ZEB_RTERROR;
    }
    result = t->EvalLispW(api, args->resval.rstring, &value);
    t->RelRbW(api, args);
    if (result != ZEB_RTNORM)
        return t->RetInt(api, (short)(result == ZEB_RTERROR ? -1 : -2));
    result = value ? t->RetValW(api, value) : t->RetNil(api);
    t->RelRbW(api, value);
    return result;
}

/* The value of a list the interface handed out, as the function's result. */
static int Answer(const ZebAddOnTable* t, ZebApi api, int result, struct zeb_resbufW* value)
{
    if (result == ZEB_RTNORM)
        result = value ? t->RetValW(api, value) : t->RetNil(api);
    t->RelRbW(api, value);
    return result;
}

static int Invoke(const ZebAddOnTable* t, ZebApi api)
{
    struct zeb_resbufW* args = t->GetArgsW(api);
    struct zeb_resbufW* value = NULL;
    const int result = t->InvokeW(api, args, &value);
    t->RelRbW(api, args);
    if (result != ZEB_RTNORM)
        return t->RetInt(api, -1);
    return Answer(t, api, result, value);
}

static int PutSym(const ZebAddOnTable* t, ZebApi api)
{
    struct zeb_resbufW* args = t->GetArgsW(api);
    struct zeb_resbufW* value = NULL;
    int result = ZEB_RTERROR;
    if (args && args->restype == ZEB_RTSTR && args->rbnext
        && t->PutSymW(api, args->resval.rstring, args->rbnext) == ZEB_RTNORM)
        result = t->GetSymW(api, args->resval.rstring, &value);
    t->RelRbW(api, args);
    return Answer(t, api, result, value);
}

static int Apps(const ZebAddOnTable* t, ZebApi api)
{
    struct zeb_resbufW* names = NULL;
    const int result = t->GetLoadedAppsW(api, 0x102, &names);
    if (result != ZEB_RTNORM)
        return result;
    /* This module is among them: the list is never empty. */
    return ReturnList(t, api, names);
}

static int Undoable(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar text[64];
    struct zeb_resbufW* value = NULL;
    if (t->StartUndoRecord(api) != ZEB_RTNORM)
        return ZEB_RTERROR;
    if (t->EvalLispW(api, Wide("(setvar \"USERI1\" 7)", text, 64), &value) != ZEB_RTNORM)
        return ZEB_RTERROR;
    t->RelRbW(api, value);
    value = NULL;
    if (t->EvalLispW(api, Wide("(setvar \"USERR1\" 2.5)", text, 64), &value) != ZEB_RTNORM)
        return ZEB_RTERROR;
    t->RelRbW(api, value);
    return t->RetT(api);
}

static int Image(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar library[16], name[16];
    struct zeb_resbufW* args = t->GetArgsW(api);
    int type = -1;
    Wide("zebtest", library, 16);
    Wide("picture", name, 16);
    if (args && args->restype == ZEB_RTSTR
        && t->AddImageLibW(api, library, name, args->resval.rstring, 12) == ZEB_RTNORM)
        type = t->GetImageTypeW(api, library, name);
    t->RelRbW(api, args);
    return t->RetInt(api, (short)type);
}

static int MouseHook(const ZebAddOnTable* t, ZebApi api)
{
    struct zeb_resbufW* args = t->GetArgsW(api);
    int mask = -1;
    if (args && (args->restype == ZEB_RTSHORT || args->restype == ZEB_RTLONG)
        && t->SetMouseHook(api, &Clicked, args->restype == ZEB_RTSHORT ? args->resval.rint : args->resval.rlong)
               == ZEB_RTNORM)
        mask = t->GetMouseHookMode(api);
    t->RelRbW(api, args);
    return t->RetInt(api, (short)mask);
}

static int Clicks(const ZebAddOnTable* t, ZebApi api)
{
    return ReturnList(t, api,
                      t->BuildListW(api, ZEB_RTSHORT, g_clicks, ZEB_RTREAL, g_clicked[0], ZEB_RTREAL, g_clicked[1], 0));
}

static int Appended(const ZebAddOnTable* t, ZebApi api)
{
    return t->RetInt(api, (short)g_appended);
}

static int SelectedCount(const ZebAddOnTable* t, ZebApi api)
{
    return t->RetInt(api, (short)g_selected);
}

/* The module's LISP functions; each is defined with its position + 1 as code. */
static const struct
{
    const char* name;
    int (*run)(const ZebAddOnTable* t, ZebApi api);
} k_functions[] = {
    {"zebtest-list", MakeList},       {"c:zebtest-line", DrawLine},     {"zebtest-eval", Evaluate},
    {"zebtest-appended", Appended},   {"zebtest-invoke", Invoke},       {"zebtest-putsym", PutSym},
    {"zebtest-apps", Apps},           {"zebtest-undoable", Undoable},   {"zebtest-selected", SelectedCount},
    {"zebtest-image", Image},         {"zebtest-mousehook", MouseHook}, {"zebtest-clicks", Clicks},
    {"zebtest-startline", StartLine}, {"zebtest-erase", EraseSet},
};
enum { FUNCTION_COUNT = sizeof(k_functions) / sizeof(k_functions[0]) };

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    zeb_wchar name[32];
    int i;
    /* Older programs have fewer operations: look at nothing past the table. */
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    switch (message) {
    case ZEB_MSG_LOAD:
        g_table = table;
        g_api = api;
        for (i = 0; i < FUNCTION_COUNT; ++i)
            if (table->DefunW(api, Wide(k_functions[i].name, name, 32), i + 1) != ZEB_RTNORM)
                return ZEB_RTERROR;
        if (table->AddDatabaseHookW(api, &HeardOf, NULL) != ZEB_RTNORM)
            return ZEB_RTERROR;
        return table->AddSelectHookW(api, &Selected, NULL);
    case ZEB_MSG_INVOKE:
        if (data < 1 || data > FUNCTION_COUNT)
            return ZEB_RTERROR;
        return k_functions[data - 1].run(table, api);
    case ZEB_MSG_UNLOAD: return ZEB_RTNORM;
    default: return ZEB_RTNORM;
    }
}
