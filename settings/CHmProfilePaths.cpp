/*
 * Turns a profile's name into its folder and file paths below the per-user data folder, making
 * missing folders when a file path is asked for. An empty string carries a failed folder lookup or
 * creation up to the caller, so a result has to be tested before use.
 */
#include "settings/CHmProfilePaths.h"

#include "settings/CHmUserFolders.h"

#include <QDir>
#include <QFileInfo>

CHmString GetProfilesFolder(int locationKind, bool create)
{
    const QString base = GetUserDataFolder(true, create, false).qstring();
    if (locationKind != kProfilesLocation || base.isEmpty())
        return base;
    const QString folder = base + QDir::separator() + QStringLiteral("Profiles");
    if (QFileInfo(folder).isDir() || (create && QDir().mkpath(folder)))
        return QDir::toNativeSeparators(folder);
    return CHmString();
}

// Cleaning an already clean name changes nothing, and the start-up scan relies on that to tell
// profile folders from others. Different names can share a folder: "a:b" and "a?b" both give
// "a_b".
CHmString MakeProfileFolderName(const CHmString& displayName)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString name = displayName.qstring();
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    // Stops at the first character that is no dot, so inner dots stay: "../a.b" arrives here as
    // ".._a.b" and leaves as "___a.b".
    for (QChar& c : name) {
        if (c != QLatin1Char('.'))
            break;
        c = QLatin1Char('_');
    }
    return name;
}

CHmString GetProfileFilePath(int locationKind, const CHmString& folderName, bool copy)
{
    const QString profiles = GetProfilesFolder(locationKind, true).qstring();
    if (profiles.isEmpty())
        return CHmString();
    const QString suffix = copy ? QStringLiteral("_copy") : QString();
    if (folderName.isEmpty())
        return QDir::toNativeSeparators(profiles + QLatin1Char('/') + QStringLiteral("profile_fixed")
                                        + suffix + QStringLiteral(".xml"));
    // Stores are opened by folder name; a display name given by mistake still
    // stays inside the Profiles folder.
    const QString folder =
        profiles + QLatin1Char('/') + MakeProfileFolderName(folderName).qstring();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return CHmString();
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + QStringLiteral("profile") + suffix
                                    + QStringLiteral(".xml"));
}
