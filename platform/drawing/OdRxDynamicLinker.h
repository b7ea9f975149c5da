#pragma once

// The dynamic linker: loads modules by name, keeps them while they are used and
// unloads them. Loading goes through the system services' loadModule, whose
// base implementation finds in-process modules by name and shared objects by
// absolute path (OdRxModule.h).
//
// Each loadModule of a module counts one use; unloadModule gives one up, and
// the last one calls uninitApp and releases the module.

#include "drawing/OdRxModule.h"

#include <memory>

class OdRxDynamicLinker : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxDynamicLinker> cast(const OdRxObject* object);

    OdRxDynamicLinker();
    ~OdRxDynamicLinker() override;

    // The module, loaded and initialised when it was not loaded yet. A module
    // that cannot be found gives null when silent, else OdError_FileNotFound;
    // errors of the loader or of initApp pass to the caller.
    virtual OdRxModulePtr loadModule(const OdString& moduleName, bool silent = true);
    // Loads an application module; the same as loadModule here.
    virtual OdRxModulePtr loadApp(const OdString& appName, bool silent = true);
    // Gives up one use of the module; false when no such module is loaded.
    virtual bool unloadModule(const OdString& moduleName);
    // The loaded module of that name, or null; nothing is loaded.
    virtual OdRxModulePtr getModule(const OdString& moduleName) const;
    virtual OdUInt32 getModuleCount() const;
    // Modules in the order they were loaded; null outside 0..count-1.
    virtual OdRxModulePtr getModuleAt(OdUInt32 index) const;
    // Unloads every module, the last loaded first, whatever its count.
    virtual void unloadAll();

private:
    struct Modules;
    std::unique_ptr<Modules> m_modules;
};
typedef OdSmartPtr<OdRxDynamicLinker> OdRxDynamicLinkerPtr;

// The process's dynamic linker.
OdRxDynamicLinker* odrxDynamicLinker();
