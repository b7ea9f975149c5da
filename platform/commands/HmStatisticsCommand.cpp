/*
 * Shows or empties the performance counters kept by the one CHmIncrementalTimerManager. The
 * command reads two keyword prompts, then checks that monitoring is on, and then either resets the
 * counters or hands the text built by CountersText to HmTellUser. It holds no state of its own.
 */
#include "commands/HmStatisticsCommand.h"
#include "commands/HmCommandSite.h"

#include "commands/HmCommandModules.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmStatisticsCommand", text);
}

// One line per counter, in the order they were first counted.
QString CountersText(const CHmIncrementalTimerManager& timers)
{
    QStringList lines;
    // translate fills %n with the number of calls, and the two arg calls fill %1 and %2, so a line
    // might read "Load: 12.500 ms in 3 call(s)".
    for (const CHmIncrementalTimerManager::Entry& entry : timers.Entries())
        lines << QCoreApplication::translate("HmStatisticsCommand", "%1: %2 ms in %n call(s)", nullptr, int(entry.count))
                     .arg(entry.label)
                     .arg(entry.TotalMilliseconds(), 0, 'f', 3);
    return lines.isEmpty() ? Tr("No performance counter has counted anything yet.") : lines.join(QLatin1Char('\n'));
}

void Statistics(OdEdCommandContext* context)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        throw OdError(eNotInitializedYet);
    // The answer is dropped since Counters is the only option; the prompt still has to read the
    // word that a script or the shortcut sends.
    io->getKeyword(OdString(Tr("Enter an option [Counters] <Counters>: ")), OdString(u"Counters"), 0);
    const int action =
        io->getKeyword(OdString(Tr("Enter a counters option [Show/Reset] <Show>: ")), OdString(u"Show Reset"), 0);
    CHmIncrementalTimerManager& timers = CHmIncrementalTimerManager::Instance();
    if (!timers.IsEnabled()) {
        HmCommandPut(io, OdString(Tr("Performance monitoring is off: start the program with the switch -perfmon.")));
        return;
    }
    // 1 is the index of Reset; Enter gives the default 0, which is Show.
    if (action == 1) {
        timers.Reset();
        HmCommandPut(io, OdString(Tr("The performance counters were reset.")));
        return;
    }
    HmTellUser(CountersText(timers), Tr("Statistics"), CHmSystemServices::kMbIconInformation);
}

} // namespace

void RegisterHmStatisticsCommand(OdEdCommandStack* stack)
{
    static const CHmCommandEntry commands[] = {
        {u"_STATISTICS", u"STATISTICS", OdEdCommand::kNoActionRecord, &Statistics},
    };
    HmAddCommands(stack, commands);
}
