/* A test add-on module that hands the file, folder, configuration, registry,
 * alias, environment, support-path and plot-device operations to LISP, so a
 * script can drive them and print what they answer. Built against
 * orlix_addon.h alone. Texts are ASCII here.
 *
 * Each function takes its arguments as the operation does (nil for a null
 * text) and answers the operation's result code first where it has one:
 *   (zf-copy src dst append)      -> (result size)
 *   (zf-rename old new)           -> result
 *   (zf-size name)                -> (result size)
 *   (zf-time name)                -> (result year month weekday day hour minute second ms)
 *   (zf-delete name)              -> result
 *   (zf-dirp name)                -> result
 *   (zf-dir folder pattern mode)  -> names, or the result code when none
 *   (zf-mktemp pattern folder ext)-> (result name)
 *   (zf-split name)               -> (folder base extension)
 *   (zf-setenv key value)         -> result        (zf-getenv key size) -> (result text)
 *   (zf-cfg-set section key text) -> result        (zf-cfg-get section key default size) -> (result text)
 *   (zf-cfg-setint section key n) -> result        (zf-cfg-getint section key default) -> integer
 *   (zf-reg-write path name text) -> result        (zf-reg-read path name) -> the value's list or nil
 *   (zf-reg-delete path name)     -> result        (zf-reg-keys path) -> names or nil
 *   (zf-alias name size)          -> (result text)
 *   (zf-alias-value key section file size) -> (result text)
 *   (zf-alias-only name size)     -> nothing: only the call, so LISP reads its ERRNO next
 *   (zf-set-alias name value)     -> result
 *   (zf-add-support folder)       -> result        (zf-remove-support folder) -> result
 *   (zf-plot-devices)             -> names or the result code
 *   (zf-media device)             -> names or the result code
 *   (zf-getenv-a key size)        -> (result text), through the ANSI form */
#include "module_calls.h"

#include <string.h>

ZEB_ADDON_MODULE_VERSION

#define TEXT_SIZE 2048

static void Narrow(const zeb_wchar* wide, char* out, size_t size)
{
    size_t i = 0;
    for (; wide && wide[i] && i + 1 < size; ++i)
        out[i] = (char)wide[i];
    out[i] = 0;
}

static int CodeAndNumbers(int result, const int* n, int count)
{
    if (count == 1)
        return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, n[0], 0));
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTLONG, n[0], ZEB_RTLONG, n[1], ZEB_RTLONG, n[2],
                                ZEB_RTLONG, n[3], ZEB_RTLONG, n[4], ZEB_RTLONG, n[5], ZEB_RTLONG, n[6], ZEB_RTLONG,
                                n[7], 0));
}

enum
{
    F_COPY = 1, F_RENAME, F_SIZE, F_TIME, F_DELETE, F_DIRP, F_DIR, F_MKTEMP, F_SPLIT, F_SETENV, F_GETENV,
    F_CFG_SET, F_CFG_GET, F_CFG_SETINT, F_CFG_GETINT, F_REG_WRITE, F_REG_READ, F_REG_DELETE, F_REG_KEYS,
    F_ALIAS, F_ALIAS_VALUE, F_SET_ALIAS, F_ADD_SUPPORT, F_REMOVE_SUPPORT, F_PLOT_DEVICES, F_MEDIA, F_GETENV_A, F_ALIAS_ONLY
};

static const char* const kNames[] = {
    NULL, "zf-copy", "zf-rename", "zf-size", "zf-time", "zf-delete", "zf-dirp", "zf-dir", "zf-mktemp",
    "zf-split", "zf-setenv", "zf-getenv", "zf-cfg-set", "zf-cfg-get", "zf-cfg-setint", "zf-cfg-getint",
    "zf-reg-write", "zf-reg-read", "zf-reg-delete", "zf-reg-keys", "zf-alias", "zf-alias-value",
    "zf-set-alias", "zf-add-support", "zf-remove-support", "zf-plot-devices", "zf-media", "zf-getenv-a", "zf-alias-only"};

static int Run(long code, Args* a)
{
    zeb_wchar text[TEXT_SIZE];
    zeb_wchar part[3][TEXT_SIZE];
    char narrow[TEXT_SIZE], key[TEXT_SIZE];
    int32_t size = -1;
    int numbers[8] = {0};
    struct zeb_resbufW* list = NULL;
    int result;
    text[0] = 0;
    switch (code) {
    case F_COPY:
        result = T->FileCopyW(A, Str(a, 0), Str(a, 1), Int(a, 2), &size);
        numbers[0] = size;
        return CodeAndNumbers(result, numbers, 1);
    case F_RENAME: return Code(T->FileRenameW(A, Str(a, 0), Str(a, 1)));
    case F_SIZE:
        result = T->FileSizeW(A, Str(a, 0), &size);
        numbers[0] = size;
        return CodeAndNumbers(result, numbers, 1);
    case F_TIME:
        result = T->FileSysTimeW(A, Str(a, 0), &numbers[0], &numbers[1], &numbers[2], &numbers[3], &numbers[4],
                                 &numbers[5], &numbers[6], &numbers[7]);
        return CodeAndNumbers(result, numbers, 8);
    case F_DELETE: return Code(T->FileDeleteW(A, Str(a, 0)));
    case F_DIRP: return Code(T->FileDirectoryPW(A, Str(a, 0)));
    case F_DIR:
        result = T->DirectoryFilesW(A, Str(a, 0), Str(a, 1), Int(a, 2), &list);
        return ListOrCode(result, list);
    case F_MKTEMP:
        result = T->FilenameMktempW(A, Str(a, 0), Str(a, 1), Str(a, 2), text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_SPLIT:
        T->FilenameDirectoryW(A, Str(a, 0), part[0], TEXT_SIZE);
        T->FilenameBaseW(A, Str(a, 0), part[1], TEXT_SIZE);
        T->FilenameExtensionW(A, Str(a, 0), part[2], TEXT_SIZE);
        return Answer(T->BuildListW(A, ZEB_RTSTR, part[0], ZEB_RTSTR, part[1], ZEB_RTSTR, part[2], 0));
    case F_SETENV: return Code(T->SetEnvW(A, Str(a, 0), Str(a, 1)));
    case F_GETENV:
        result = T->GetEnvW(A, Str(a, 0), text, Int(a, 1));
        return CodeAndText(result, text);
    case F_GETENV_A:
        Narrow(Str(a, 0), key, TEXT_SIZE);
        narrow[0] = 0;
        result = T->GetEnvA(A, key, narrow, Int(a, 1));
        Widen(narrow, text, TEXT_SIZE);
        return CodeAndText(result, text);
    case F_CFG_SET: return Code(T->SetCfgStringW(A, Str(a, 0), Str(a, 1), Str(a, 2)));
    case F_CFG_GET:
        result = T->GetCfgStringW(A, Str(a, 0), Str(a, 1), Str(a, 2), text, Int(a, 3));
        return CodeAndText(result, text);
    case F_CFG_SETINT: return Code(T->SetCfgIntW(A, Str(a, 0), Str(a, 1), Int(a, 2)));
    case F_CFG_GETINT: return T->RetInt(A, (short)T->GetCfgIntW(A, Str(a, 0), Str(a, 1), Int(a, 2)));
    case F_REG_WRITE: return Code(T->RegistryWriteW(A, Str(a, 0), Str(a, 1), Str(a, 2)));
    case F_REG_READ: return Answer(T->RegistryReadW(A, Str(a, 0), Str(a, 1)));
    case F_REG_DELETE: return Code(T->RegistryDeleteW(A, Str(a, 0), Str(a, 1)));
    case F_REG_KEYS: return Answer(T->RegistryDescendentsW(A, Str(a, 0), NULL));
    case F_ALIAS:
        result = T->GetPathAliasW(A, Str(a, 0), text, Int(a, 1));
        return CodeAndText(result, text);
    case F_ALIAS_VALUE:
        result = T->GetAliasValueW(A, Str(a, 0), Str(a, 1), Str(a, 2), Int(a, 3), text);
        return CodeAndText(result, text);
    case F_ALIAS_ONLY:
        /* The last call of the module: any other (even freeing the
         * arguments) would clear the ERRNO this one leaves. */
        size = Int(a, 1);
        Widen("", text, TEXT_SIZE);
        for (numbers[0] = 0; Str(a, 0) && Str(a, 0)[numbers[0]] && numbers[0] < TEXT_SIZE - 1; ++numbers[0])
            part[0][numbers[0]] = Str(a, 0)[numbers[0]];
        part[0][numbers[0]] = 0;
        T->RelRbW(A, a->list);
        a->list = NULL;
        T->GetPathAliasW(A, part[0], text, size);
        return ZEB_RTNORM;
    case F_SET_ALIAS: return Code(T->SetPathAliasW(A, Str(a, 0), Str(a, 1)));
    case F_ADD_SUPPORT: return Code(T->AddSupportPathW(A, Str(a, 0)));
    case F_REMOVE_SUPPORT: return Code(T->RemoveSupportPathW(A, Str(a, 0)));
    case F_PLOT_DEVICES:
        result = T->GetPlotDevicesW(A, &list);
        return ListOrCode(result, list);
    case F_MEDIA:
        result = T->GetPlotMediaNamesW(A, Str(a, 0), &list);
        return ListOrCode(result, list);
    default: return ZEB_RTERROR;
    }
}

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long data)
{
    return ModuleEntry(message, table, api, data, kNames, sizeof(kNames) / sizeof(kNames[0]), Run);
}
