#pragma once

// Add-on modules of the process: found by a bare name in the program's module
// folder, the folders named in the environment variable ORLIX_MODULE_PATH and
// the XLOADPATH folders, loaded by absolute path, refused when they lie
// elsewhere or were built for a newer table, and called through their entry
// with the table.
//
// Only the program's folder and ORLIX_MODULE_PATH's are trusted: the first
// module loaded from any other folder asks the user (HmModuleTrust).

#include "api/include/orlix_addon.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLibrary;
class CZEBWrapper;

struct CZEBModule
{
    QString path;
    std::unique_ptr<QLibrary> library;
    ZebAddOnEntryFn entry = nullptr;
    // The interfaces of the documents the module was loaded into (each told
    // ZEB_MSG_LOAD once); a closed document's handle resolves to nothing.
    std::vector<ZebApi> documents;
    ~CZEBModule();
};

namespace CZEBModules {

// The folders modules may come from: the trusted ones, then XLOADPATH's.
QStringList Folders();
// The folders whose modules load without a question: the program's, then
// ORLIX_MODULE_PATH's, then those the user allowed this session.
QStringList TrustedFolders();
// The absolute path a name stands for, or empty with the reason in message.
QString Resolve(const QString& name, QString& message);
// Loads the module (once for the process) and calls its entry with
// ZEB_MSG_LOAD for the wrapper's document, unless that document has it
// already; null with the reason in message.
CZEBModule* Load(const QString& name, CZEBWrapper& wrapper, QString& message);
// Calls the entry with ZEB_MSG_UNLOAD for each document it was loaded
// into, drops the module's functions and hooks from every document and
// unloads it; false when it was not loaded.
bool Unload(const QString& name, QString& message);
// Sends a message to the module's entry; its answer, -5001 when it throws.
int Call(const CZEBModule* module, int message, CZEBWrapper& wrapper, long data);
// The modules loaded into the document of that interface, in load order.
std::vector<const CZEBModule*> LoadedInto(ZebApi api);
// The module whose entry runs now, or null.
const CZEBModule* Running();
// The absolute paths of the loaded modules, in load order.
QStringList LoadedPaths();

} // namespace CZEBModules
