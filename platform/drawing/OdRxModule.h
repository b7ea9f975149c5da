#pragma once

// A module of the drawing library: a unit of code that registers its classes,
// commands and services when it is loaded (initApp) and removes them when it
// is unloaded (uninitApp). Modules are counted objects; the dynamic linker
// holds the reference that keeps a loaded module alive.
//
// Modules the application loads by name are registered in-process with
// odrxRegisterModule (or ODRX_REGISTER_MODULE). Add-on modules are shared
// objects, loaded by absolute path only, that export
//     extern "C" OdRxModule* odrxCreateModuleObject();
// returning a new module that holds one reference for the loader.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

class OdRxModule : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxModule> cast(const OdRxObject* object);

    virtual void initApp() = 0;
    virtual void uninitApp() = 0;
    // The name the module was loaded under: the registered name of an in-process
    // module, the file path of a shared object.
    virtual OdString moduleName() const { return m_moduleName; }

    // Set by the loader.
    void setModuleName(const OdString& name) { m_moduleName = name; }

private:
    OdString m_moduleName;
};
typedef OdSmartPtr<OdRxModule> OdRxModulePtr;

typedef OdRxModulePtr (*OdRxModuleFactory)();
typedef OdRxModule* (*OdRxCreateModuleObjectFunc)();

// Registers an in-process module under a name. Names are compared without
// regard to case, and without a folder, extension or the library's version
// suffix, so "HMCommands", "HMCommands.tx" and "/opt/app/HMCommands_3.08_9.tx"
// all find the module registered as "HMCommands". A second registration of a
// name replaces the first.
void odrxRegisterModule(const OdString& name, OdRxModuleFactory factory);
// Returns whether the name was registered.
bool odrxUnregisterModule(const OdString& name);
bool odrxIsModuleRegistered(const OdString& name);

// The form of a module name that registrations and loaded modules are matched by.
OdString odrxModuleKey(const OdString& moduleName);

// The version suffix of the library's module file names.
#define ODRX_MODULE_VERSION_SUFFIX "_3.08_9"

// Registers a module class at static initialisation. The object file must be
// linked in (a static library drops unreferenced objects), so use it in the
// executable or call odrxRegisterModule from code that runs.
#define ODRX_REGISTER_MODULE(Name, ModuleClass)                                                    \
    static const bool g_odrxModuleRegistered_##ModuleClass = [] {                                  \
        odrxRegisterModule(OdString(Name),                                                         \
                           [] { return OdRxModulePtr(OdRxObjectImpl<ModuleClass>::createObject()); }); \
        return true;                                                                               \
    }()
