#include "document/CHmDocumentImpl.h"

#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "settings/CHmUserFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The profile's "log_file_path" of the group "files"; empty without a profile.
QString ProfileLogFolder()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmSettings* settings = services ? services->GetCurrentProfileSettings() : nullptr;
    if (!settings)
        return QString();
    OdResBufPtr value = settings->GetValue(CHmString(u"files"), CHmString(u"log_file_path"), CHmSettings::kString);
    return value.isNull() || value->restype() != 5005 ? QString() : value->getString().qString();
}

// Where the file goes when the profile names no folder: the per-user data
// folder, never the working folder, which may be anywhere (even read-only).
QString PerUserFolder()
{
    QString folder = GetUserDataFolder(false, true, false).qstring();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

} // namespace

CHmString CHmDocumentImpl::CommandHistoryFilePath()
{
    QString folder = ProfileLogFolder();
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    if (folder.isEmpty())
        folder = PerUserFolder();
    if (!folder.isEmpty())
        folder += QDir::separator();
    return CHmString(QDir::toNativeSeparators(folder + QStringLiteral("history.txt")));
}
