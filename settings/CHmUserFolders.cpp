/*
 * Works out the program's per-user and shipped folders and fills the former from the latter.
 * GetUserDataFolder builds the user path from the data location, the program name and the version;
 * PrepareUserFolder and GetLanguageVariantFolder start from it and pass an empty result on as
 * failure. PrepareUserFolder also brings in GetShippedFolder and CopyFolderTree to give a folder
 * without files the shipped ones. The other functions normalise paths, compare them by the place
 * they lead to, or limit a folder to its owner.
 */
#include "settings/CHmUserFolders.h"

#include "drawing/HmUserFile.h"

#include "kernel/CHmUtils.h"
#include "settings/CHmSettingsHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A version names a folder of its own; anything that would reach another
// folder is no version.
bool IsFolderName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Sub-folders do not count, so a folder holding nothing but other folders is seen as empty. Hidden
// and system files do count.
bool HoldsFiles(const QString& folder)
{
    return !QDir(folder)
                .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

} // namespace

CHmString GetUserDataFolder(bool withProfileFolder, bool create, bool preferPrevious)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString program = GetSettingsHost().GetProgramName().qstring();
    if (dataHome.isEmpty() || !IsFolderName(program))
        return CHmString();
    QString folder = dataHome + QLatin1Char('/') + program;
    if (create && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    // The program folder is returned even if it does not exist. Once the version is added, a path
    // comes back only for a folder that is there or could be made.
    if (!withProfileFolder)
        return Native(folder);

    QString version = GetSettingsHost().GetVersion().qstring();
    if (preferPrevious) {
        const QString previous = GetSettingsHost().GetPreviousUserVersion().qstring();
        // Without a previous version the current one stands, so preferPrevious never causes a
        // failure by itself.
        if (!previous.isEmpty())
            version = previous;
    }
    if (!IsFolderName(version))
        return CHmString();
    folder += QLatin1Char('/') + version;
    if (QFileInfo(folder).isDir() || (create && QDir().mkpath(folder)))
        return Native(folder);
    return CHmString();
}

CHmString GetShippedFolder(const CHmString& relative)
{
    const QString programFolder = CHmUtils::applicationDirPath().qstring();
    const QString installed = QDir::cleanPath(programFolder + QLatin1Char('/') + relative.qstring());
    // With the program in "/opt/app/bin", "../share" means "/opt/app/share". If that is missing,
    // the leading "../" is cut off and "/opt/app/bin/share" is tried.
    if (!QFileInfo(installed).exists() && relative.qstring().startsWith(QLatin1String("../"))) {
        const QString beside =
            QDir::cleanPath(programFolder + QLatin1Char('/') + relative.qstring().mid(3));
        if (QFileInfo(beside).exists())
            return beside;
    }
    // Returned even when neither place exists; CopyFolderTree then finds no source and copies
    // nothing.
    return installed;
}

CHmString PrepareUserFolder(const CHmString& subFolder, const CHmString& shippedFolder,
                            bool copyWhenEmpty, bool preferPrevious)
{
    const QString base = GetUserDataFolder(true, true, preferPrevious).qstring();
    if (base.isEmpty())
        return CHmString();
    const QString result = Native(base + QLatin1Char('/') + subFolder.qstring());
    if (!subFolder.isEmpty() && !QFileInfo(result).isDir())
        QDir().mkpath(result);
    // Copying only into a folder without files keeps later calls from laying shipped files over
    // the user's.
    if (copyWhenEmpty && !HoldsFiles(result))
        CopyFolderTree(GetShippedFolder(shippedFolder), result);
    return result;
}

void CopyFolderTree(const CHmString& source, const CHmString& destination)
{
    const QDir from(source.qstring());
    if (!from.exists())
        return;
    const QString target = destination.qstring();
    // Linked folders are passed over: a link back up the tree would never end.
    const QFileInfoList folders =
        from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        const QString name = folder.fileName();
        // mkdir also fails when the folder is already there, so its result is not used. The
        // canonical path is empty if the folder does not exist, and that sub-tree is then left
        // out.
        QDir(target).mkdir(name);
        const QString made = QFileInfo(target + QLatin1Char('/') + name).canonicalFilePath();
        if (!made.isEmpty())
            CopyFolderTree(folder.canonicalFilePath(), made);
    }
    const QFileInfoList files = from.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString copy = target + QLatin1Char('/') + file.fileName();
        // The owner's read and write rights are added to those the copy has, so a read-only
        // shipped file does not become a user file that cannot be changed.
        if (HmUserFile::Copy(file.filePath(), copy))
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOwner
                                            | QFileDevice::WriteOwner);
    }
}

CHmString GetLanguageVariantFolder(const CHmString& subFolder, int language, bool preferPrevious)
{
    const QString base = GetUserDataFolder(true, true, preferPrevious).qstring();
    if (base.isEmpty())
        return CHmString();
    const QString folder = Native(base + QLatin1Char('/') + subFolder.qstring());
    if (!QFileInfo(folder).isDir())
        return CHmString();
    // Language 2 is the fallback when the requested one has no folder; if neither has, the plain
    // folder is returned.
    for (int candidateLanguage : {language, 2}) {
        const QString candidate = QDir::cleanPath(
            folder + QLatin1Char('/')
            + GetSettingsHost().GetLanguageFolderName(candidateLanguage).qstring());
        if (QFileInfo(candidate).isDir())
            return Native(candidate + QLatin1Char('/'));
    }
    return folder;
}

CHmString MakeAbsolutePath(const CHmString& path)
{
    if (QDir::isAbsolutePath(path.qstring()))
        return Native(path.qstring());
    // A relative path is taken from the program's folder, not from the working directory, which
    // depends on how the program was started.
    return Native(QDir::cleanPath(CHmUtils::applicationDirPath().qstring() + QLatin1Char('/')
                                  + path.qstring()));
}

bool MakePrivateFolder(const CHmString& path)
{
    const QString folder = path.qstring();
    if (folder.isEmpty())
        return false;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return false;
    // On Unix-like systems a folder can be entered only with the execute right, so read and write
    // alone would not do. A folder that already existed is limited in the same way.
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
}

QString WithOneSeparator(const QString& path)
{
    // An empty path stays empty, since a separator alone would name the root folder. "data//" is
    // cut to "data" and gets one separator, while "/" loses its slash and gets one back.
    if (path.isEmpty())
        return path;
    qsizetype end = path.size();
    while (end > 0 && (path[end - 1] == QLatin1Char('/') || path[end - 1] == QLatin1Char('\\')))
        --end;
    return path.left(end) + QDir::separator();
}

QString PathIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // The canonical path resolves links but is empty for something not on disk; the cleaned
    // absolute path then serves, so missing paths can be compared too.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void AppendUniquePath(QStringList& list, const QString& path)
{
    if (path.isEmpty())
        return;
    const QString identity = PathIdentity(path);
    for (const QString& present : list)
        if (PathIdentity(present) == identity)
            return;
    // The path is added as it was given, not in its resolved form, and of two spellings of one
    // place the first stays.
    list.append(path);
}
