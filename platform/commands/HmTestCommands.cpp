#include "commands/HmTestCommands.h"

#include "commands/HmCommandModules.h"
#include "drawing/OdEdCommand.h"

namespace {

// A real fault, not a raised signal: the handling must hold for what a
// faulty command does. The sanitizers are told to let it through, so that
// a sanitized build crashes the same way.
__attribute__((noinline, no_sanitize("address", "undefined"))) void ForceCrash(OdEdCommandContext*)
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

void RegisterHmTestCommands(OdEdCommandStack* stack)
{
    static const CHmCommandEntry entries[] = {
        {u"_FORCECRASH", u"FORCECRASH", 0, &ForceCrash},
    };
    HmAddCommands(stack, entries);
}
