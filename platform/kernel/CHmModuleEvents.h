#pragma once

// Events that loaded modules hear: a module was loaded (1), is about to be
// unloaded (2), was initialised (3), and a drawing database was attached to
// (3, with event data) or detached from (4, with event data) its document.
//
// A module that wants them derives from CHmModule; every such module loaded
// in the dynamic linker hears each event, in the order the modules were
// loaded. Parts of the program that are no modules can listen through a
// CHmModuleEventReactor.

#include "drawing/OdRxModule.h"

class CHmModule : public OdRxModule
{
public:
    // What an event is about beyond the module, when anything.
    struct CHmEventData
    {
        OdRxObject* database = nullptr;
        int value = -1;
    };

    // module: the module the event is about (null for database events).
    // data: null for the module events 1, 2 and 3.
    virtual void OnModuleEvent(int event, OdRxModule* module, const CHmEventData* data);
};

class CHmModuleEventReactor
{
public:
    virtual ~CHmModuleEventReactor();
    virtual void OnModuleEvent(int event, OdRxModule* module, const CHmModule::CHmEventData* data) = 0;
};

class CHmModuleEvents
{
public:
    enum Event
    {
        kModuleLoaded = 1,
        kModuleUnloading = 2,
        kModuleInitialised = 3,
        kDatabaseAttached = 3,
        kDatabaseDetached = 4
    };

    // Tells the loaded modules, then the reactors, over snapshots of both, so
    // a listener may load or unload modules and add or remove reactors.
    static void Fire_Event(int event, OdRxModule* module, const CHmModule::CHmEventData* data);

    // Not owned; one added twice is told once.
    static void AddReactor(CHmModuleEventReactor* reactor);
    static void RemoveReactor(CHmModuleEventReactor* reactor);
};
