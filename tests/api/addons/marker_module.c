/* A native module that only shows it was loaded: on loading it writes a
   file named like itself with ".loaded" added, beside itself. It offers the
   drawing library's module entry but makes no module, so the program takes
   it for a module that failed to start. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>

__attribute__((constructor)) static void marker_loaded(void)
{
    Dl_info info;
    char path[4096];
    FILE* file;
    if (!dladdr((void*)&marker_loaded, &info) || !info.dli_fname)
        return;
    if (snprintf(path, sizeof path, "%s.loaded", info.dli_fname) >= (int)sizeof path)
        return;
    file = fopen(path, "w");
    if (!file)
        return;
    fputs("loaded\n", file);
    fclose(file);
}

__attribute__((visibility("default"))) void* odrxCreateModuleObject(void)
{
    return NULL;
}
