#pragma once

// Saving the changed drawings when the program is about to die of a fatal
// error. Each changed drawing is written as a new file beside its own file,
// named "<name>_recover_<yyyy-MM-dd>.<suffix>" (with a counter when that name
// is taken), so the user's own file is never touched and no existing file is
// ever replaced.
//
// CHmSystemServicesImpl::CrashRecoverySaveUnattended runs it once per
// process from the crash callback, on the crash manager's own thread and
// under its watch: saving a drawing allocates, locks and may even crash
// again, so it comes last and may not finish.

#include "drawing/OdRxObject.h"

#include <QDate>
#include <QString>

namespace CHmCrashRecovery {

// The file the recovery copy of a drawing goes to, for a drawing saved on
// the date. The folder is the drawing's own when it exists, else
// fallbackFolder. A never-saved drawing (empty fileName) is named after
// defaultName. A drawing whose format this program does not write (any suffix
// but DXF) is recovered as DXF under the suffix ".dxf". The name is the first
// of "<base>_recover_<date>.<suffix>", "<base>_recover_0_<date>.<suffix>",
// "<base>_recover_1_<date>.<suffix>", ... that names no existing file.
QString RecoveryFileName(const QString& fileName, const QString& defaultName, const QString& fallbackFolder,
                         const QDate& date);

// Whether the drawing has changes that a save would keep: the database's
// modified flag, or its DBMOD variable when the drawing answers for it. False
// for anything that is not a drawing database.
bool IsDrawingModified(OdRxObject* database);

// Writes the drawing as DXF into target through a temporary file in the same
// folder, which takes the target's name only when no file has it by then
// (or, with replace, in place of the plain file of that name, in one step).
// False with the reason in error; nothing is left behind then.
bool WriteRecoveryCopy(OdRxObject* database, const QString& target, QString& error, bool replace = false);

} // namespace CHmCrashRecovery
