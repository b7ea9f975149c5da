#pragma once

// Which folders native modules may be loaded from without a question. Only
// the program's folder and those the user names in the environment variable
// ORLIX_MODULE_PATH are trusted: anything that runs (a script, a drawing's
// code, an add-on) can set XLOADPATH or name a module by its path, so the
// first module loaded from any other folder asks the user, and nobody there
// to answer (a batch run, a run without a screen, an automation call) means
// no. A yes trusts the folder until the program ends. Every loader of native
// code (add-on modules, registered applications, format modules) asks here.

#include <QString>
#include <QStringList>

namespace HmModuleTrust {

// "ORLIX_MODULE_PATH".
const char* FoldersVariable();
// The folders the user names in ORLIX_MODULE_PATH, canonical, each once.
QStringList UserFolders();
// The program's folder, then the user's, then those allowed this session.
QStringList TrustedFolders();
// True when the module at path (absolute) may be loaded: its folder is
// trusted or the user says yes. Otherwise false with the reason in message.
bool MayLoadFrom(const QString& path, QString& message);

} // namespace HmModuleTrust
