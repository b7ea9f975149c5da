#pragma once

// Carrying a user's own changes from an older version's per-user data into
// the folder of the version now running.
//
// The per-user data of each version lives in a folder named after the version
// ("2.1.0") below one base folder, with the sub-folders "Profiles", "UI",
// "Alias" and "Workspace". A new version starts from its own shipped files;
// what the user changed in the older folder is measured against the reference
// copy taken when the file first came into use (a profile's
// "profile_copy.xml", the ".bak" beside a customization, workspace or alias
// file) and that difference, not the old file, is laid over the new file. So
// the user keeps both the new defaults and the own changes.
//
// Everything here works on files only; nothing needs a profile object.

#include "kernel/CHmString.h"

#include <QString>

// Customization and workspace files belong to the user-interface layer, which
// knows how to measure and apply their changes. The upgrade calls it for each
// pair it finds; without an installed hook those files are left alone.
class CHmUserDataUpgradeHooks
{
public:
    virtual ~CHmUserDataUpgradeHooks() = default;
    // Writes what userFile changed against backupFile into patchFile, applies
    // that patch to targetFile and saves it. The caller removes patchFile.
    virtual void MigrateCustomizationFile(const QString& /*userFile*/,
                                          const QString& /*backupFile*/,
                                          const QString& /*patchFile*/,
                                          const QString& /*targetFile*/)
    {
    }
    virtual void MigrateWorkspaceFile(const QString& /*userFile*/, const QString& /*backupFile*/,
                                      const QString& /*patchFile*/, const QString& /*targetFile*/)
    {
    }
};

// True when version text a is newer than b. Both are split at "."; the parts
// at the same positions are read as decimal numbers (up to the first
// character that is no digit, none giving 0) and the first pair that differs
// decides. Parts beyond the shorter list are not looked at, so "1.0.0.1" is
// not newer than "1.0.0".
bool IsNewerVersion(const CHmString& a, const CHmString& b);

// The writes of a settings file's differences from a base file: keys
// "added/<key path>" and "changed/<key path>" with the user's value, and
// "removed/<key path>" with an empty one. Key paths are matched without
// regard to case, as the settings store matches them. A file that cannot be
// read counts as empty. False when the patch cannot be written.
bool CreateSettingsPatch(const QString& file, const QString& baseFile, const QString& patchFile);
// Lays a patch over a settings file: removals first, then additions and
// changes. A help file named in the result is cleared, since it would name
// the older version's help. False when the file cannot be written.
bool ApplySettingsPatch(const QString& file, const QString& patchFile);

class CHmUserDataUpgrade
{
public:
    // baseFolder holds one folder per version. hooks may be null.
    CHmUserDataUpgrade(const QString& baseFolder, CHmUserDataUpgradeHooks* hooks);

    // "Product"/"version" of a shipped version file; empty when the file or
    // the key is missing.
    static CHmString ReadShippedVersion(const QString& versionFile);

    // The newest of the base folder's version folders (names of three
    // dot-separated parts, each beginning with a digit); empty when the base
    // folder holds none.
    CHmString FindNewestVersionFolder() const;
    // Base folder / version / subFolder, cleaned, with a trailing separator.
    QString GetVersionFolderPath(const CHmString& version, const QString& subFolder) const;
    // True when that version's Profiles folder holds the fixed profile's
    // reference copy, the mark of per-user data that can be upgraded.
    bool HasFixedProfileCopy(const CHmString& version) const;

    // Carries the profiles, customization files, command aliases and
    // workspaces of the old version's folder into the new one's. The new
    // version's folders must hold their shipped files already.
    void UpgradeFolders(const CHmString& oldVersion, const CHmString& newVersion);

    // The fixed profile: the user's changes to the old one go into the new
    // one. Hands out the current profile's name of each ("variables"/
    // "CPROFILE"), read before the change.
    static void UpgradeFixedProfile(const QString& oldFolder, const QString& newFolder,
                                    CHmString& oldCurrent, CHmString& newCurrent);
    // The profile folders. The user's current profile is rebuilt from the new
    // version's current profile plus the user's changes, under the user's
    // name. Another profile that the new version ships too gets the user's
    // changes laid over the new file; one it does not ship is copied as it was.
    static void UpgradeProfiles(const QString& oldFolder, const QString& newFolder,
                                const CHmString& oldCurrent, const CHmString& newCurrent);
    // Customization files, in sub-folders too: each file with a backup in the
    // old folder and a namesake in the new one goes through the hook.
    void UpgradeCustomizationFolder(const QString& oldFolder, const QString& newFolder) const;
    // Workspace files of the folder itself: a workspace the user made (none
    // in the new folder) is copied; one with a backup and a namesake goes
    // through the hook.
    void UpgradeWorkspaceFolder(const QString& oldFolder, const QString& newFolder) const;
    // Command-alias files, in sub-folders too, merged where the new folder has
    // the same file and the old one its backup.
    static void UpgradeAliasFolder(const QString& oldFolder, const QString& newFolder);

    // Writes into newFile its own aliases plus those the user added or changed
    // (userFile measured against backupFile). An alias the user removed stays
    // in the new file. Written as UTF-8.
    static void MergeCommandAliasFile(const QString& newFile, const QString& userFile,
                                      const QString& backupFile);

private:
    QString m_baseFolder;
    CHmUserDataUpgradeHooks* m_hooks;
};
