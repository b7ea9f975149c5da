/*
 * Finds, loads and unloads modules in two layers. The lower one, the base system services, makes a
 * module from a registered in-process factory or from a shared object on disk, and returns it as a
 * raw pointer carrying one reference. The upper one, the linker, lists loaded modules with their
 * use counts, calls initApp after the first load and uninitApp when the last use is given up, then
 * hands its reference back to the services. Names on both layers are compared by the key from
 * odrxModuleKey, so directory, extension and case do not matter.
 */
#include "drawing/OdRxDynamicLinker.h"

#include "drawing/OdError.h"
#include "drawing/OdRxInternal.h"
#include "drawing/OdRxSystemServices.h"

#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <vector>

ODRX_DEFINE_CORE_MEMBERS(OdRxModule)
ODRX_DEFINE_CORE_MEMBERS(OdRxDynamicLinker)

namespace {

struct Registration
{
    OdString name;
    OdRxModuleFactory factory;
};

// In-process modules by key, and the shared objects behind loaded file modules.
// Never destroyed, like the rest of the run-time registries.
struct ModuleRegistry
{
    std::map<QString, Registration> byKey;
    std::map<const OdRxModule*, std::unique_ptr<QLibrary>> libraries;
};

// Built on first use, so modules may register from static initialisers in any order.
ModuleRegistry& registry()
{
    static ModuleRegistry* instance = new ModuleRegistry;
    return *instance;
}

// Asked anew on every call, so the fallback is used only while odrxSystemServices returns null.
OdRxSystemServices* loaderServices()
{
    if (OdRxSystemServices* services = odrxSystemServices())
        return services;
    static OdRxSystemServices* fallback = new OdStaticRxObject<OdBasicSystemServices>();
    return fallback;
}

// A shared object must export its creating function under exactly this unmangled name.
const char kEntryPoint[] = "odrxCreateModuleObject";

} // namespace

// ---- the registry of in-process modules ---------------------------------------

OdString odrxModuleKey(const OdString& moduleName)
{
    // Without a version suffix in the name, "C:\bin\Foo.dll" and "/lib/foo.so" both end up as
    // "foo".
    QString name = moduleName.qString();
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype suffix = name.lastIndexOf(QLatin1String(ODRX_MODULE_VERSION_SUFFIX), -1, Qt::CaseInsensitive);
    // Cutting at the version suffix drops an extension behind it too. The test is for above 0,
    // here and for the dot, so a name that starts with the suffix or with its only dot does not
    // become empty.
    if (suffix > 0) {
        name.truncate(suffix);
    } else {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            name.truncate(dot);
    }
    return name.toCaseFolded();
}

void odrxRegisterModule(const OdString& name, OdRxModuleFactory factory)
{
    const OdString key = odrxModuleKey(name);
    if (key.isEmpty() || !factory)
        throw OdError(eInvalidInput);
    // A second registration under the same key replaces the first.
    registry().byKey[key.qString()] = Registration{name, factory};
}

bool odrxUnregisterModule(const OdString& name)
{
    return registry().byKey.erase(odrxModuleKey(name).qString()) > 0;
}

bool odrxIsModuleRegistered(const OdString& name)
{
    return registry().byKey.count(odrxModuleKey(name).qString()) > 0;
}

// ---- the library's loader (base of the system services) -------------------------

OdRxModule* OdRxSystemServices::loadModule(const OdString& moduleFileName, bool silent)
{
    // Registered modules win over files: a path whose file name matches a registered key reaches
    // the disk only when the factory returns null.
    auto found = registry().byKey.find(odrxModuleKey(moduleFileName).qString());
    if (found != registry().byKey.end()) {
        OdRxModulePtr module = found->second.factory();
        if (!module.isNull()) {
            if (module->moduleName().isEmpty())
                module->setModuleName(found->second.name);
            // The reference passes to the caller, who gives it back through unloadModule.
            return module.detach();
        }
    }

    // Shared objects only by absolute path: a bare name would let the system's
    // search path decide which code runs.
    const QFileInfo file(moduleFileName.qString());
    if (file.isAbsolute() && file.isFile()) {
        auto library = std::make_unique<QLibrary>(file.absoluteFilePath());
        if (!library->load()) {
            if (silent)
                return nullptr;
            throw OdError(eCantOpenFile, OdString(library->errorString()));
        }
        auto create = reinterpret_cast<OdRxCreateModuleObjectFunc>(library->resolve(kEntryPoint));
        OdRxModule* module = create ? create() : nullptr;
        // Covers both a missing entry point and a creating function that returned null.
        if (!module) {
            library->unload();
            if (silent)
                return nullptr;
            throw OdError(eInvalidInput, OdString("Not a module: ") + moduleFileName);
        }
        if (module->moduleName().isEmpty())
            module->setModuleName(file.absoluteFilePath());
        // Remembered so that unloadModule can find the library behind this module.
        registry().libraries[module] = std::move(library);
        return module;
    }

    if (silent)
        return nullptr;
    throw OdError_FileNotFound(moduleFileName);
}

void OdRxSystemServices::unloadModule(OdRxModule* module)
{
    if (!module)
        return;
    // The entry leaves the map before the release, after which the pointer may no longer name a
    // live module.
    std::unique_ptr<QLibrary> library;
    auto it = registry().libraries.find(module);
    if (it != registry().libraries.end()) {
        library = std::move(it->second);
        registry().libraries.erase(it);
    }
    // Read before the release, which may destroy the module. The library is unloaded only after
    // that call, because the module's destructor is code inside it.
    const bool lastReference = module->numRefs() == 1;
    module->release();
    if (library) {
        if (lastReference)
            library->unload();
        else
            (void)library.release(); // objects made by its code are still alive
    }
}

OdString OdRxSystemServices::findModule(const OdString& moduleFileName)
{
    // Searches in the same order as loadModule but creates and loads nothing; an empty result
    // means not found.
    auto found = registry().byKey.find(odrxModuleKey(moduleFileName).qString());
    if (found != registry().byKey.end())
        return found->second.name;
    const QFileInfo file(moduleFileName.qString());
    if (file.isAbsolute() && file.isFile())
        return file.absoluteFilePath();
    return OdString();
}

// ---- the dynamic linker ------------------------------------------------------------------

struct OdRxDynamicLinker::Modules
{
    struct Loaded
    {
        OdRxModulePtr module; // the loader's reference
        // Keys of the names it was loaded under; loadModule adds one when a new name leads to the
        // same module.
        std::vector<QString> keys;
        int uses = 0;
    };
    std::vector<Loaded> loaded;

    Loaded* find(const OdString& name)
    {
        const QString key = odrxModuleKey(name).qString();
        for (Loaded& entry : loaded) {
            for (const QString& k : entry.keys) {
                if (k == key)
                    return &entry;
            }
            // A module can also be asked for by the name it carries itself, which may differ from
            // the name it was loaded under.
            if (odrxModuleKey(entry.module->moduleName()).qString() == key)
                return &entry;
        }
        return nullptr;
    }
    Loaded* find(const OdRxModule* module)
    {
        for (Loaded& entry : loaded) {
            if (entry.module.get() == module)
                return &entry;
        }
        return nullptr;
    }
    // Takes the entry out of the list and hands over its reference.
    OdRxModulePtr take(const OdRxModule* module)
    {
        for (auto it = loaded.begin(); it != loaded.end(); ++it) {
            if (it->module.get() == module) {
                // Moved rather than copied, so no extra reference stays behind and the services
                // can see a count of 1.
                OdRxModulePtr taken = std::move(it->module);
                loaded.erase(it);
                return taken;
            }
        }
        return OdRxModulePtr();
    }
};

OdRxDynamicLinker* odrxDynamicLinker()
{
    static OdRxDynamicLinker* linker = new OdStaticRxObject<OdRxDynamicLinker>();
    return linker;
}

OdRxDynamicLinker::OdRxDynamicLinker() : m_modules(new Modules) {}

OdRxDynamicLinker::~OdRxDynamicLinker() = default;

OdRxModulePtr OdRxDynamicLinker::loadModule(const OdString& moduleName, bool silent)
{
    const QString key = odrxModuleKey(moduleName).qString();
    if (Modules::Loaded* entry = m_modules->find(moduleName)) {
        ++entry->uses;
        return entry->module;
    }

    OdRxSystemServices* services = loaderServices();
    OdRxModule* module = services->loadModule(moduleName, silent);
    if (!module) {
        if (silent)
            return OdRxModulePtr();
        // For services that return null even when asked not to be silent; the base loader throws
        // by itself.
        throw OdError_FileNotFound(moduleName);
    }
    // The services may answer a second name with a module they loaded before.
    if (Modules::Loaded* entry = m_modules->find(module)) {
        ++entry->uses;
        entry->keys.push_back(key);
        return entry->module;
    }

    OdRxModulePtr held(module, kOdRxObjAttach);
    // Listed before initApp, so a nested load of the same module during initApp finds this entry
    // instead of loading it again.
    m_modules->loaded.push_back(Modules::Loaded{held, {key}, 1});
    try {
        module->initApp();
    } catch (...) {
        // Looked up by pointer because initApp may have changed the list. held drops its reference
        // first, so that the one in taken is the last unless someone else holds the module, and
        // the library can then be unloaded.
        OdRxModulePtr taken = m_modules->take(module);
        held.release();
        services->unloadModule(taken.detach());
        throw;
    }
    return held;
}

OdRxModulePtr OdRxDynamicLinker::loadApp(const OdString& appName, bool silent)
{
    return loadModule(appName, silent);
}

bool OdRxDynamicLinker::unloadModule(const OdString& moduleName)
{
    Modules::Loaded* entry = m_modules->find(moduleName);
    if (!entry)
        return false;
    // After two loads, the first call only lowers uses to 1 and returns true; the second goes on
    // to unload.
    if (--entry->uses > 0)
        return true;
    // entry is invalid once take has erased it, and the module is no longer listed while uninitApp
    // runs.
    OdRxModulePtr module = m_modules->take(entry->module.get());
    try {
        module->uninitApp();
    } catch (...) {
        // A failing uninitApp still gives the module back; the caller then sees the error.
        loaderServices()->unloadModule(module.detach());
        throw;
    }
    loaderServices()->unloadModule(module.detach());
    return true;
}

OdRxModulePtr OdRxDynamicLinker::getModule(const OdString& moduleName) const
{
    Modules::Loaded* entry = m_modules->find(moduleName);
    return entry ? entry->module : OdRxModulePtr();
}

OdUInt32 OdRxDynamicLinker::getModuleCount() const
{
    return OdUInt32(m_modules->loaded.size());
}

OdRxModulePtr OdRxDynamicLinker::getModuleAt(OdUInt32 index) const
{
    if (index >= m_modules->loaded.size())
        return OdRxModulePtr();
    return m_modules->loaded[index].module;
}

void OdRxDynamicLinker::unloadAll()
{
    // The list is read afresh in each round, since uninitApp may itself load or unload modules.
    while (!m_modules->loaded.empty()) {
        Modules::Loaded& last = m_modules->loaded.back();
        OdRxModulePtr module = m_modules->take(last.module.get());
        try {
            module->uninitApp();
        } catch (const OdError&) {
            // One module's failure must not keep the others loaded.
        }
        loaderServices()->unloadModule(module.detach());
    }
}
