/*
 * Passes one event to the loaded modules that derive from CHmModule, then to the registered
 * reactors. The modules are looked up in the dynamic linker again for each event, while the
 * reactors stay in one shared list of unowned pointers. A reactor's destructor takes it off that
 * list, so no pointer to a destroyed reactor stays behind.
 */
#include "kernel/CHmModuleEvents.h"

#include "drawing/OdRxDynamicLinker.h"

#include <algorithm>
#include <vector>

namespace {

// Built on first use, so a reactor can register even during static initialisation.
std::vector<CHmModuleEventReactor*>& Reactors()
{
    static std::vector<CHmModuleEventReactor*> reactors;
    return reactors;
}

} // namespace

void CHmModule::OnModuleEvent(int, OdRxModule*, const CHmEventData*) {}

CHmModuleEventReactor::~CHmModuleEventReactor()
{
    CHmModuleEvents::RemoveReactor(this);
}

void CHmModuleEvents::Fire_Event(int event, OdRxModule* module, const CHmModule::CHmEventData* data)
{
    // Held while they are told: a listener may unload a module.
    std::vector<OdSmartPtr<CHmModule>> modules;
    OdRxDynamicLinker* linker = odrxDynamicLinker();
    for (OdUInt32 i = 0; linker && i < linker->getModuleCount(); ++i) {
        OdRxModulePtr loaded = linker->getModuleAt(i);
        if (auto* own = dynamic_cast<CHmModule*>(loaded.get()))
            modules.emplace_back(own);
    }
    for (const OdSmartPtr<CHmModule>& listener : modules)
        listener->OnModuleEvent(event, module, data);

    const std::vector<CHmModuleEventReactor*> reactors = Reactors();
    // A reactor added while this event is being told is not in the copy and first hears the next
    // one.
    for (CHmModuleEventReactor* reactor : reactors)
        // One removed by an earlier listener is not told.
        if (std::find(Reactors().begin(), Reactors().end(), reactor) != Reactors().end())
            reactor->OnModuleEvent(event, module, data);
}

void CHmModuleEvents::AddReactor(CHmModuleEventReactor* reactor)
{
    if (reactor && std::find(Reactors().begin(), Reactors().end(), reactor) == Reactors().end())
        Reactors().push_back(reactor);
}

void CHmModuleEvents::RemoveReactor(CHmModuleEventReactor* reactor)
{
    Reactors().erase(std::remove(Reactors().begin(), Reactors().end(), reactor), Reactors().end());
}
