/* What the test modules that hand interface operations to LISP share, on top
 * of module_entry.h: the LISP arguments taken for each call, the answers
 * (result codes as 1 for 5100 and 0 for -5001, which LISP prints alike
 * everywhere, texts and lists), and the module's entry, which defines the
 * functions named in order and runs the one called. Texts are ASCII here.
 *
 * A module hands its function names (NULL first) and its Run(code, args) to
 * ModuleEntry from its own entry. A call that must leave ERRNO for LISP to
 * read frees the arguments itself and clears args->list, as any call after
 * it would clear ERRNO. */
#ifndef ORLIX_TEST_MODULE_CALLS_H
#define ORLIX_TEST_MODULE_CALLS_H

#include "module_entry.h"

#define MAX_ARGS 8

typedef struct Args
{
    struct zeb_resbufW* list;
    struct zeb_resbufW* at[MAX_ARGS];
    int count;
} Args;

static inline void TakeArgs(Args* args)
{
    struct zeb_resbufW* rb;
    args->list = T->GetArgsW(A);
    args->count = 0;
    for (rb = args->list; rb && args->count < MAX_ARGS; rb = rb->rbnext)
        args->at[args->count++] = rb;
}

/* The i-th argument as a text; NULL for nil or a missing one. */
static inline const zeb_wchar* Str(const Args* args, int i)
{
    return i < args->count && args->at[i]->restype == ZEB_RTSTR ? args->at[i]->resval.rstring : NULL;
}

static inline int Int(const Args* args, int i)
{
    if (i >= args->count)
        return 0;
    if (args->at[i]->restype == ZEB_RTSHORT)
        return args->at[i]->resval.rint;
    if (args->at[i]->restype == ZEB_RTLONG)
        return args->at[i]->resval.rlong;
    return 0;
}

static inline int Flag(int result)
{
    return result == ZEB_RTNORM ? 1 : result == ZEB_RTERROR ? 0 : result;
}

static inline int Answer(struct zeb_resbufW* list)
{
    int result;
    if (!list)
        return T->RetNil(A);
    result = T->RetListW(A, list);
    T->RelRbW(A, list);
    return result;
}

static inline int Code(int result)
{
    return T->RetInt(A, (short)Flag(result));
}

static inline int CodeAndText(int result, const zeb_wchar* text)
{
    return Answer(T->BuildListW(A, ZEB_RTLONG, Flag(result), ZEB_RTSTR, text, 0));
}

/* A list the operation made, or its code when there is none. */
static inline int ListOrCode(int result, struct zeb_resbufW* list)
{
    return list ? Answer(list) : Code(result);
}

static int (*g_moduleRun)(long, Args*);

static inline int RunWithArgs(long code)
{
    Args args;
    int result;
    TakeArgs(&args);
    result = g_moduleRun(code, &args);
    if (args.list)
        T->RelRbW(A, args.list);
    return result;
}

/* The entry of a module whose functions are named by names[1..count-1] and
 * run by run with their number and arguments. */
static inline int ModuleEntry(int message, const ZebAddOnTable* table, ZebApi api, long data, const char* const* names,
                              size_t count, int (*run)(long, Args*))
{
    g_moduleRun = run;
    return ModuleDispatch(message, table, api, data, names, count, RunWithArgs, NULL);
}

#endif
