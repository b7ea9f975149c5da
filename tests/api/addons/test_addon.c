/* A test add-on module, built against orlix_addon.h alone.
 *
 * (ZEBTEST-LIST) answers (42 "orlix" 1.5 (1.0 2.0 0.0)); the command
 * ZEBTEST-LINE draws a line from 0,0 to 40,30 through CommandW;
 * (ZEBTEST-EVAL "text") answers the value of the LISP text through
 * EvalLispW; (ZEBTEST-APPENDED) answers how many appended entities its
 * database hook heard of. With ZEB_TEST_NEWER the module claims a newer table
 * than any program offers. */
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

enum { FN_LIST = 1, FN_LINE = 2, FN_EVAL = 3, FN_APPENDED = 4 };

static const ZebAddOnTable* g_table;
static ZebApi g_api;
static int g_appended;

static int HeardOf(const ZebName* name)
{
    (void)name;
    if (g_table->GetHookCount(g_api) == 4)
        ++g_appended;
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

static int MakeList(const ZebAddOnTable* t, ZebApi api)
{
    zeb_wchar word[16];
    const double point[3] = {1.0, 2.0, 0.0};
    struct zeb_resbufW* list = t->BuildListW(api, ZEB_RTSHORT, 42, ZEB_RTSTR, Wide("orlix", word, 16), ZEB_RTREAL,
                                             1.5, ZEB_RT3DPOINT, point, 0);
    int result;
    if (!list)
        return ZEB_RTERROR;
    result = t->RetListW(api, list);
    t->RelRbW(api, list);
    return result;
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

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    zeb_wchar name[32];
    /* Older programs have fewer operations: look at nothing past the table. */
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    switch (message) {
    case ZEB_MSG_LOAD:
        g_table = table;
        g_api = api;
        if (table->DefunW(api, Wide("zebtest-list", name, 32), FN_LIST) != ZEB_RTNORM
            || table->DefunW(api, Wide("zebtest-eval", name, 32), FN_EVAL) != ZEB_RTNORM
            || table->DefunW(api, Wide("zebtest-appended", name, 32), FN_APPENDED) != ZEB_RTNORM
            || table->AddDatabaseHookW(api, &HeardOf, NULL) != ZEB_RTNORM)
            return ZEB_RTERROR;
        return table->DefunW(api, Wide("c:zebtest-line", name, 32), FN_LINE);
    case ZEB_MSG_INVOKE:
        if (data == FN_LIST)
            return MakeList(table, api);
        if (data == FN_LINE)
            return DrawLine(table, api);
        if (data == FN_EVAL)
            return Evaluate(table, api);
        if (data == FN_APPENDED)
            return table->RetInt(api, (short)g_appended);
        return ZEB_RTERROR;
    case ZEB_MSG_UNLOAD: return ZEB_RTNORM;
    default: return ZEB_RTNORM;
    }
}
