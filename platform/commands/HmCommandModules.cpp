/*
 * Registers a fixed list of modules with the drawing library's module registry, each with a
 * function that makes it. One name gets the module that fills the command stack when it is
 * initialised and takes its command group out again at the end; the other names get a module that
 * does nothing. Registration alone therefore adds no command. Command tables pass through one
 * helper, which puts their entries in a single shared group.
 */
#include "commands/HmCommandModules.h"

#include "commands/HmActionCommands.h"
#include "commands/HmDocInitCommand.h"
#include "commands/HmDocumentCommands.h"
#include "commands/HmDrawCommands.h"
#include "commands/HmGripPoints.h"
#include "commands/HmImageCommands.h"
#include "commands/HmInsertCommands.h"
#include "commands/HmPlotCommands.h"
#include "commands/HmPropertyCommands.h"
#include "commands/HmSaveCommands.h"
#include "commands/HmSelectCommands.h"
#include "commands/HmStatisticsCommand.h"
#include "commands/HmTextEditCommand.h"
#include "commands/HmViewCommands.h"
#include "commands/HmSettingsCommands.h"
#include "commands/HmSheetCommands.h"
#ifdef ORLIX_TEST_COMMANDS
#include "commands/HmTestCommands.h"
#endif

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdRxModule.h"
#include "drawing/OdRxObjectImpl.h"

void RegisterHmCoreCommands(OdEdCommandStack* stack);

namespace {

// A module with nothing to register yet.
class CHmEmptyModule : public OdRxModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
};

class CHmCommandsModule : public OdRxModule
{
public:
    void initApp() override
    {
        // Without a command stack nothing is added and no error is raised.
        if (OdEdCommandStackPtr stack = odedRegCmds()) {
            RegisterHmCoreCommands(stack.get());
            RegisterHmDocInitCommand(stack.get());
            RegisterHmSaveCommands(stack.get());
            RegisterHmDrawCommands(stack.get());
            RegisterHmViewCommands(stack.get());
            RegisterHmDocumentCommands(stack.get());
            RegisterHmPropertyCommands(stack.get());
            RegisterHmInsertCommands(stack.get());
            RegisterHmMouseCommands(stack.get());
            RegisterHmActionCommands(stack.get());
            RegisterHmTextEditCommand(stack.get());
            RegisterHmSheetCommands(stack.get());
            RegisterHmSettingsCommands(stack.get());
            RegisterHmPlotCommands(stack.get());
            RegisterHmSelectCommands(stack.get());
#ifdef ORLIX_TEST_COMMANDS
            RegisterHmTestCommands(stack.get());
#endif
            RegisterHmStatisticsCommand(stack.get());
            RegisterHmImageCommands(stack.get());
        }
    }
    void uninitApp() override
    {
        if (OdEdCommandStackPtr stack = odedRegCmds()) {
            // This command has a removal call of its own, made while the shared group is still on
            // the stack.
            UnregisterHmDocInitCommand(stack.get());
            // Takes out together what HmAddCommands put in, since it gives each entry this group.
            // A command added under another group would need its own removal here.
            stack->removeGroup(OdString(HM_COMMANDS_GROUP));
        }
    }
};

// Gives one plain function for each module type, whose address the registry can hold and call when
// it wants the module made.
template <class Module>
OdRxModulePtr MakeModule()
{
    return OdRxModulePtr(OdRxObjectImpl<Module>::createObject());
}

} // namespace

void HmAddCommands(OdEdCommandStack* stack, const CHmCommandEntry* entries, size_t count)
{
    const OdString group(HM_COMMANDS_GROUP);
    for (size_t i = 0; i < count; ++i)
        stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(entries[i].global),
                                                            OdString(entries[i].local), entries[i].flags,
                                                            entries[i].work)
                              .get());
}

const std::vector<OdString>& HmCommandModuleNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<OdString> names = {
        OdString(u"HMGripPoints"), OdString(u"HMProperties"),  OdString(u"HMCurves"),
        OdString(u"TD_DynBlocks"), OdString(u"HMEvalWatcher"), OdString(u"HMCommands"),
        OdString(u"HMDimCommands")};
    return names;
}

void RegisterHmCommandModules()
{
    for (const OdString& name : HmCommandModuleNames()) {
        // The spelling must match the entry in the name list. If only one of the two were changed,
        // the name would get the empty module and loading it would add no commands.
        if (name == OdString(u"HMCommands"))
            odrxRegisterModule(name, &MakeModule<CHmCommandsModule>);
        else
            odrxRegisterModule(name, &MakeModule<CHmEmptyModule>);
    }
}
