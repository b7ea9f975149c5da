/*
 * Decides whether a module may be loaded by looking up its folder in a list rebuilt on each call
 * from the program's folder, the environment variable and the folders accepted earlier in the run.
 * A folder not on the list leads to a yes-or-no question. A yes adds it to the session's folders,
 * so the next module from there passes at once; a no returns a message naming the variable to set.
 */
#include "kernel/HmModuleTrust.h"

#include "kernel/CHmSystemServices.h"
#include "kernel/HmMessageBoxTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace HmModuleTrust {

namespace {

constexpr char kFoldersVariable[] = "ORLIX_MODULE_PATH";

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmModuleTrust", text);
}

// Qt's canonicalPath gives an empty string for a folder that does not exist, so such entries drop
// out here.
void AddFolder(QStringList& folders, const QString& folder)
{
    if (!folder.isEmpty() && !folders.contains(folder))
        folders << folder;
}

QStringList& AllowedThisSession()
{
    static QStringList folders;
    return folders;
}

} // namespace

const char* FoldersVariable()
{
    return kFoldersVariable;
}

QStringList UserFolders()
{
    QStringList folders;
    for (const QString& entry : qEnvironmentVariable(kFoldersVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        AddFolder(folders, QDir(entry.trimmed()).canonicalPath());
    return folders;
}

QStringList TrustedFolders()
{
    QStringList folders{QDir(QCoreApplication::applicationDirPath()).canonicalPath()};
    for (const QString& folder : UserFolders() + AllowedThisSession())
        AddFolder(folders, folder);
    return folders;
}

bool MayLoadFrom(const QString& path, QString& message)
{
    // Both sides of the comparison are canonical, so a symbolic link or ".." does not make one
    // folder look like two. The match is exact: a subfolder of a listed folder still leads to the
    // question.
    const QString folder = QFileInfo(path).dir().canonicalPath();
    if (TrustedFolders().contains(folder))
        return true;
    CHmSystemServices* services = GetHmSystemServices();
    const QString question =
        Tr("Load the add-on module \"%1\"?\n\nIts folder %2 is none of your module folders (the program's folder "
           "and those named in %3): a script or a drawing may have named it. Load it only if you know where it "
           "came from.")
            .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(folder), QLatin1String(kFoldersVariable));
    // With no system services installed nobody can be asked, which counts as a no.
    const int answer = services ? services->MessageBox(CHmString(question), CHmString(Tr("Load Add-On Module")),
                                                       CHmSystemServices::kMbYesNo | CHmSystemServices::kMbIconWarning
                                                           | kHmMbDefaultSecond)
                                : CHmSystemServices::kIdNo;
    if (answer == CHmSystemServices::kIdYes) {
        AddFolder(AllowedThisSession(), folder);
        return true;
    }
    message = Tr("Module \"%1\" was not loaded: its folder %2 is none of your module folders; name it in %3 to "
                 "load modules from it without a question.")
                  .arg(path, QDir::toNativeSeparators(folder), QLatin1String(kFoldersVariable));
    return false;
}

} // namespace HmModuleTrust
