/*
 * Loads add-on libraries into the process, keeps one record per loaded file and carries messages
 * to their entry function. A name is first resolved to a canonical path, and that path is the key
 * by which an already loaded module is recognised; only a new path goes on to the trust check, the
 * library load and the version check. Two process-wide lists hold the state: the owned records in
 * load order, and a stack of the modules whose entry is running now. Every message passes through
 * one call function that keeps the stack, and unloading consults the stack before it takes code
 * away.
 */
#include "api/CZEBModules.h"

#include "api/CZEBWrapper.h"
#include "api/ZebScreen.h"
#include "api/ZebImageTrackers.h"
#include "ui/CHmAddedPalettes.h"
#include "api/ZebScreenSlots.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmModuleTrust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <vector>

// Defined here, where QLibrary is a complete type: the header only declares it, and the unique_ptr
// could not delete it there.
CZEBModule::~CZEBModule() = default;

namespace CZEBModules {

namespace {

// Each record has its own allocation, so the raw CZEBModule pointers handed out stay valid when
// the vector grows or another module is erased.
std::vector<std::unique_ptr<CZEBModule>>& Loaded()
{
    static std::vector<std::unique_ptr<CZEBModule>> modules;
    return modules;
}

// A stack and not a single pointer, because an entry may cause another call before it returns; the
// innermost module is at the back.
std::vector<const CZEBModule*>& RunningStack()
{
    static std::vector<const CZEBModule*> stack;
    return stack;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CZEBWrapper", text);
}

// Qt answers an empty string for a file that does not exist, which Resolve uses as its test for a
// missing file.
QString Canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Only the file's immediate folder counts: with /opt/mods listed, /opt/mods/a.so passes and
// /opt/mods/sub/a.so does not. The listed folders must be canonical already, since the comparison
// is by text.
bool InFolder(const QString& file, const QStringList& folders)
{
    const QString folder = QFileInfo(file).dir().canonicalPath();
    return std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return f == folder; });
}

CZEBModule* FindLoaded(const QString& path)
{
    for (const auto& module : Loaded())
        if (module->path == path)
            return module.get();
    return nullptr;
}

// The folders named by a list, canonical, each once, added to the end of folders.
void AddFolders(QStringList& folders, const QString& list, QChar separator)
{
    for (const QString& entry : list.split(separator, Qt::SkipEmptyParts)) {
        const QString folder = QDir(entry.trimmed()).canonicalPath();
        // A folder that does not exist has an empty canonical path and drops out here.
        if (!folder.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
}

QLatin1String TrustedFoldersVariable()
{
    return QLatin1String(HmModuleTrust::FoldersVariable());
}

} // namespace

QStringList TrustedFolders()
{
    return HmModuleTrust::TrustedFolders();
}

// Trusted folders come first, so a bare name present in both kinds of folder resolves to the
// trusted copy.
QStringList Folders()
{
    QStringList folders = TrustedFolders();
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    AddFolders(folders, variables ? variables->GetString(OdString("XLOADPATH")).qstring() : QString(),
               QLatin1Char(';'));
    return folders;
}

// An absolute path is checked against the folders, a bare name is searched for in them. The
// message is written only on failure.
QString Resolve(const QString& name, QString& message)
{
    const QStringList folders = Folders();
    if (QFileInfo(name).isAbsolute()) {
        const QString path = Canonical(name);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            message = Tr("Module \"%1\" not found.").arg(name);
            return QString();
        }
        // A path is taken only inside the module folders, links resolved.
        if (!InFolder(path, folders)) {
            message = Tr("Module \"%1\" lies outside the module folders (the program's folder, %2 and XLOADPATH): "
                         "not loaded.")
                          .arg(name, TrustedFoldersVariable());
            return QString();
        }
        return path;
    }
    // A separator would let a bare name step out of the folder it is joined to.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..")) {
        message = Tr("\"%1\" is no module name: give a bare name or a path in a module folder.").arg(name);
        return QString();
    }
    for (const QString& folder : folders) {
        // For "foo" this tries foo, foo.so and libfoo.so in one folder before it moves to the
        // next.
        for (const QString& candidate : {name, name + QStringLiteral(".so"), QStringLiteral("lib") + name + QStringLiteral(".so")}) {
            const QString path = Canonical(QDir(folder).absoluteFilePath(candidate));
            // The folder test runs on the resolved path, so a link that leads out of the module
            // folders is passed over and the search goes on.
            if (!path.isEmpty() && QFileInfo(path).isFile() && InFolder(path, folders))
                return path;
        }
    }
    message = Tr("Module \"%1\" not found in the module folders: %2").arg(name, folders.join(QLatin1Char(';')));
    return QString();
}

int Call(const CZEBModule* module, int message, CZEBWrapper& wrapper, long data)
{
    RunningStack().push_back(module);
    int result = ZEB_RTERROR;
    try {
        // An exception from the module must not skip the pop below, or the module would count as
        // running for good and could not be unloaded.
        result = module->entry(message, &CZEBWrapper::Table(), wrapper.Handle(), data);
    } catch (...) {
        result = ZEB_RTERROR;
    }
    RunningStack().pop_back();
    return result;
}

std::vector<const CZEBModule*> LoadedInto(ZebApi api)
{
    std::vector<const CZEBModule*> modules;
    for (const auto& module : Loaded())
        if (std::find(module->documents.begin(), module->documents.end(), api) != module->documents.end())
            modules.push_back(module.get());
    return modules;
}

const CZEBModule* Running()
{
    return RunningStack().empty() ? nullptr : RunningStack().back();
}

QStringList LoadedPaths()
{
    QStringList paths;
    for (const auto& module : Loaded())
        paths << module->path;
    return paths;
}

namespace {

// Tells the module of one more document; false (with the reason) when it refuses.
bool LoadInto(CZEBModule& module, CZEBWrapper& wrapper, QString& message)
{
    // A document that has the module already gets no second ZEB_MSG_LOAD.
    if (std::find(module.documents.begin(), module.documents.end(), wrapper.Handle()) != module.documents.end())
        return true;
    if (Call(&module, ZEB_MSG_LOAD, wrapper, 0) != ZEB_RTNORM) {
        message = Tr("Module \"%1\" refused to load.").arg(module.path);
        wrapper.ForgetModule(&module);
        return false;
    }
    // Recorded only after the entry accepted, so a document that was refused gets no
    // ZEB_MSG_UNLOAD later.
    module.documents.push_back(wrapper.Handle());
    return true;
}

} // namespace

CZEBModule* Load(const QString& name, CZEBWrapper& wrapper, QString& message)
{
    const QString path = Resolve(name, message);
    if (path.isEmpty())
        return nullptr;
    // A module already in the process skips the trust question and the version check; it only has
    // to accept this document.
    if (CZEBModule* loaded = FindLoaded(path))
        return LoadInto(*loaded, wrapper, message) ? loaded : nullptr;
    // Asked before the library is opened, because loading alone already runs its static
    // initialisers.
    if (!HmModuleTrust::MayLoadFrom(path, message))
        return nullptr;
    auto module = std::make_unique<CZEBModule>();
    module->path = path;
    module->library = std::make_unique<QLibrary>(path);
    if (!module->library->load()) {
        message = Tr("Module \"%1\" could not be loaded: %2").arg(path, module->library->errorString());
        return nullptr;
    }
    auto version = reinterpret_cast<ZebAddOnVersionFn>(module->library->resolve("zeb_addon_version"));
    module->entry = reinterpret_cast<ZebAddOnEntryFn>(module->library->resolve("zeb_addon_entry"));
    if (!version || !module->entry) {
        message = Tr("\"%1\" is no add-on module: it has no zeb_addon_version or zeb_addon_entry.").arg(path);
        // Unloaded by hand, since destroying a QLibrary leaves the library in the process.
        module->library->unload();
        return nullptr;
    }
    const uint32_t built = version();
    // Modules built for an older or equal version pass.
    if (built > ZEB_ADDON_VERSION) {
        message = Tr("Module \"%1\" was built for version %2 of the add-on interface; this program offers "
                     "version %3: not loaded.")
                      .arg(path)
                      .arg(built)
                      .arg(ZEB_ADDON_VERSION);
        module->library->unload();
        return nullptr;
    }
    Loaded().push_back(std::move(module));
    CZEBModule* loaded = Loaded().back().get();
    if (!LoadInto(*loaded, wrapper, message)) {
        // What refers to the module's code is dropped before the code itself goes.
        CZEBWrapper::ForgetModuleEverywhere(loaded);
        loaded->library->unload();
        Loaded().pop_back();
        return nullptr;
    }
    return loaded;
}

bool Unload(const QString& name, QString& message)
{
    const QString path = Resolve(name, message);
    CZEBModule* module = path.isEmpty() ? nullptr : FindLoaded(path);
    if (!module) {
        // Keeps the reason Resolve gave, if there is one.
        if (message.isEmpty())
            message = Tr("Module \"%1\" is not loaded.").arg(name);
        return false;
    }
    // Its code is on the stack: unloading it now would return into nothing.
    const auto& running = RunningStack();
    // The whole stack is searched, not just its top: a module that is waiting for a nested call to
    // return still has frames there.
    if (std::find(running.begin(), running.end(), module) != running.end()) {
        message = Tr("Module \"%1\" is running and cannot be unloaded now.").arg(path);
        return false;
    }
    // The entry's answer is ignored here, so a module cannot refuse to be unloaded.
    for (ZebApi document : module->documents)
        if (CZEBWrapper* each = CZEBWrapper::FromHandle(document))
            Call(module, ZEB_MSG_UNLOAD, *each, 0);
    // These calls take the record's address as their key, so they come before the library is
    // unloaded and before the record is erased below.
    CZEBWrapper::ForgetModuleEverywhere(module);
    ZebScreen::ModuleUnloaded(module);
    HmAddedPalettes::RemoveAll(module);
    ZebWindowParts::ModuleUnloaded(module);
    ZebImageTrackers::ForgetModule(module);
    module->library->unload();
    auto& loaded = Loaded();
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [&](const auto& m) { return m.get() == module; }),
                 loaded.end());
    return true;
}

} // namespace CZEBModules
