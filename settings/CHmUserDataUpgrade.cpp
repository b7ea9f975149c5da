/*
 * Carries a user's changes from an older version's folder into a newer one's by a three-way merge:
 * the user's file measured against its reference copy gives a difference, and that is laid over
 * the newly shipped file. UpgradeFolders drives the run and starts with the fixed profile, because
 * that step reads the two current profile names the profile step needs. Profiles pass through a
 * short-lived patch file, aliases are merged in memory, and customization and workspace files are
 * handed to the hooks object. UpgradeFolders returns nothing, and a step that fails does not stop
 * the ones after it.
 */
#include "settings/CHmUserDataUpgrade.h"

#include "drawing/HmRegularFile.h"
#include "drawing/HmUserFile.h"

#include "settings/CHmProfileImpl.h"
#include "settings/CHmProfilePaths.h"
#include "settings/CHmUserFolders.h"
#include "settings/CHmXmlSettingsFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

const QString kProfileFile = QStringLiteral("profile.xml");
const QString kProfileCopyFile = QStringLiteral("profile_copy.xml");
const QString kFixedFile = QStringLiteral("profile_fixed.xml");
const QString kFixedCopyFile = QStringLiteral("profile_fixed_copy.xml");
const QString kPatchFile = QStringLiteral("patch.xml");

// The prefix becomes the first part of a patch key, so "files/help_file" is stored as
// "changed/files/help_file". The slash belongs to the constant, so cutting off the constant's
// length gives back the key path.
const QString kAdded = QStringLiteral("added/");
const QString kChanged = QStringLiteral("changed/");
const QString kRemoved = QStringLiteral("removed/");

QString Join(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// Sub-folders by name, ignoring case. Linked folders are passed over, so a
// link back up the tree cannot make the walk endless.
QStringList SubFolders(const QString& folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                  QDir::Name | QDir::IgnoreCase);
}

QStringList XmlFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files,
                                  QDir::Name | QDir::IgnoreCase);
}

// The file beside this one with another ending in place of its last suffix.
QString Sibling(const QString& folder, const QString& fileName, const QString& ending)
{
    // Only the last suffix is replaced: "tools.main.xml" with ".bak" gives "tools.main.bak".
    return Join(folder, QFileInfo(fileName).completeBaseName() + ending);
}

// Gives an empty map when the file cannot be opened, so callers cannot tell a missing file from
// one without settings.
QSettings::SettingsMap ReadSettingsMap(const QString& path)
{
    QSettings::SettingsMap map;
    QFile file;
    if (HmRegularFile::Open(file, path, QIODevice::ReadOnly))
        ReadXmlSettingsFile(file, map);
    return map;
}

bool WriteSettingsMap(const QString& path, const QSettings::SettingsMap& map)
{
    QSaveFile file;
    // The order matters: QSaveFile replaces the target only at commit(), so a failed open or write
    // leaves the former file as it was.
    return HmUserFile::OpenForSave(file, path) && WriteXmlSettingsFile(file, map) && file.commit();
}

// A settings map addressed as the settings store addresses keys: without
// regard to case, keeping the spelling a key first had.
class KeyMap
{
public:
    explicit KeyMap(QSettings::SettingsMap map) : m_map(std::move(map))
    {
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it)
            m_spelling.insert(it.key().toLower(), it.key());
    }

    const QSettings::SettingsMap& Map() const { return m_map; }
    bool Contains(const QString& key) const { return m_spelling.contains(key.toLower()); }
    QVariant Value(const QString& key) const
    {
        return m_map.value(m_spelling.value(key.toLower()));
    }
    void Set(const QString& key, const QVariant& value)
    {
        // A known key keeps its stored spelling: setting "Files/Path" where "files/path" exists
        // overwrites that entry instead of adding a second one.
        const QString spelling = m_spelling.value(key.toLower(), key);
        m_spelling.insert(key.toLower(), spelling);
        m_map.insert(spelling, value);
    }
    void Remove(const QString& key)
    {
        const auto found = m_spelling.find(key.toLower());
        if (found == m_spelling.end())
            return;
        // The map entry goes first, since its spelling is read through the iterator that the erase
        // then invalidates.
        m_map.remove(found.value());
        m_spelling.erase(found);
    }

private:
    QSettings::SettingsMap m_map;
    // Lower-case form of a key to the spelling used in m_map. Set and Remove must change both
    // together, or Contains would answer for keys that Value cannot find.
    QHash<QString, QString> m_spelling;
};

bool SameValue(const QVariant& a, const QVariant& b)
{
    // The type is compared as well, because QVariant can find values of different numeric types
    // equal. An int 1 and a double 1.0 therefore count as different.
    return a.metaType() == b.metaType() && a == b;
}

// An unreadable file or a missing key gives an empty name, which UpgradeProfiles takes as no
// current profile.
CHmString CurrentProfileName(const QString& fixedProfileFile)
{
    return KeyMap(ReadSettingsMap(fixedProfileFile))
        .Value(QStringLiteral("variables/CPROFILE"))
        .toString();
}

// Makes the user's changes to oldProfileFile (against the reference copy
// beside it) part of targetFile. The patch passes through a file of the old
// Profiles folder, removed after use.
void PatchProfile(const QString& oldProfileFolder, const QString& oldProfilesFolder,
                  const QString& targetFile)
{
    const QString patch = Join(oldProfilesFolder, kPatchFile);
    // The patch is applied only if it was written in full; otherwise a patch.xml left from an
    // earlier run could be laid over the target.
    if (CreateSettingsPatch(Join(oldProfileFolder, kProfileFile),
                            Join(oldProfileFolder, kProfileCopyFile), patch))
        ApplySettingsPatch(targetFile, patch);
    QFile::remove(patch);
}

// Moves a folder, replacing one of the same name.
void MoveFolder(const QString& from, const QString& to)
{
    // Two names can lead to one folder, for instance where the file system ignores case. Clearing
    // the target would then delete the source before it could be moved.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return;
    QDir(to).removeRecursively();
    QDir().rename(from, to);
}

} // namespace

bool IsNewerVersion(const CHmString& a, const CHmString& b)
{
    // The leading digits of a part, without leading zeros, so that parts of
    // any length compare as numbers: by length first, then digit by digit.
    const auto number = [](const QString& part) {
        // Only ASCII digits are taken, since the comparison below relies on character order
        // matching digit order. "007" gives "7", "3rc1" gives "3", and "0" or a part without
        // leading digits gives an empty text, which is shorter than any other number.
        qsizetype end = 0;
        while (end < part.size() && part[end].isDigit() && part[end].unicode() < 128)
            ++end;
        qsizetype begin = 0;
        while (begin < end && part[begin] == QLatin1Char('0'))
            ++begin;
        return part.mid(begin, end - begin);
    };
    const QStringList partsA = a.qstring().split(QLatin1Char('.'));
    const QStringList partsB = b.qstring().split(QLatin1Char('.'));
    const qsizetype count = std::min(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString x = number(partsA[i]);
        const QString y = number(partsB[i]);
        // Without leading zeros the longer text is the larger number. For "2.10.0" and "2.9.3" the
        // first parts tie, then "10" has two digits against one, so the first version is newer;
        // comparing as plain text would put "9" above "10".
        if (x.size() != y.size())
            return x.size() > y.size();
        const int order = x.compare(y);
        if (order != 0)
            return order > 0;
    }
    // Versions that tie in their shared parts are newer in neither direction, which lets
    // FindNewestVersionFolder keep the folder it already holds.
    return false;
}

bool CreateSettingsPatch(const QString& file, const QString& baseFile, const QString& patchFile)
{
    // Example: the user's file has a=1 and b=5, the base has b=4 and c=7. The key a is not in the
    // base and gives added/a=1, b differs and gives changed/b=5, and c is left over in the base
    // and gives removed/c.
    const KeyMap user(ReadSettingsMap(file));
    KeyMap base(ReadSettingsMap(baseFile));
    QSettings::SettingsMap patch;
    const QSettings::SettingsMap& userMap = user.Map();
    for (auto it = userMap.cbegin(); it != userMap.cend(); ++it) {
        if (!base.Contains(it.key()))
            patch.insert(kAdded + it.key(), it.value());
        else if (!SameValue(base.Value(it.key()), it.value()))
            patch.insert(kChanged + it.key(), it.value());
        // A key met in the user's file leaves the base, so what remains after the loop is what the
        // user deleted. Removing a key the base lacks does nothing, and the loop walks the user's
        // map, so shrinking the base does not disturb it.
        base.Remove(it.key());
    }
    for (auto it = base.Map().cbegin(); it != base.Map().cend(); ++it)
        patch.insert(kRemoved + it.key(), QString());
    return WriteSettingsMap(patchFile, patch);
}

bool ApplySettingsPatch(const QString& file, const QString& patchFile)
{
    KeyMap result(ReadSettingsMap(file));
    // Removals get a pass of their own because the map is ordered by key and "added/" sorts before
    // "removed/": in a single pass a removal would undo an addition to the same key.
    const QSettings::SettingsMap patch = ReadSettingsMap(patchFile);
    for (auto it = patch.cbegin(); it != patch.cend(); ++it)
        if (it.key().startsWith(kRemoved))
            result.Remove(it.key().mid(kRemoved.size()));
    for (auto it = patch.cbegin(); it != patch.cend(); ++it) {
        if (it.key().startsWith(kAdded))
            result.Set(it.key().mid(kAdded.size()), it.value());
        else if (it.key().startsWith(kChanged))
            result.Set(it.key().mid(kChanged.size()), it.value());
    }
    const QString helpFile = QStringLiteral("files/help_file");
    // The test keeps the key from being created in a file that has no such setting.
    if (result.Contains(helpFile))
        result.Set(helpFile, QString());
    return WriteSettingsMap(file, result.Map());
}

CHmUserDataUpgrade::CHmUserDataUpgrade(const QString& baseFolder, CHmUserDataUpgradeHooks* hooks)
    : m_baseFolder(baseFolder), m_hooks(hooks)
{
}

CHmString CHmUserDataUpgrade::ReadShippedVersion(const QString& versionFile)
{
    return KeyMap(ReadSettingsMap(versionFile)).Value(QStringLiteral("Product/version")).toString();
}

CHmString CHmUserDataUpgrade::FindNewestVersionFolder() const
{
    if (m_baseFolder.isEmpty())
        return CHmString();
    const QStringList folders =
        QDir(m_baseFolder)
            .entryList({QStringLiteral("[0123456789]*.[0123456789]*.[0123456789]*")},
                       QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Nothing found stays nothing: a made-up "0.0.0" would later be taken for
    // the user's previous version and get a folder of its own.
    CHmString newest;
    for (const QString& folder : folders)
        if (newest.isEmpty() || IsNewerVersion(folder, newest))
            newest = folder;
    return newest;
}

QString CHmUserDataUpgrade::GetVersionFolderPath(const CHmString& version,
                                                 const QString& subFolder) const
{
    // cleanPath drops a trailing slash, so one is added after it. Callers can then append a file
    // name directly, as HasFixedProfileCopy does.
    return QDir::toNativeSeparators(QDir::cleanPath(m_baseFolder + QLatin1Char('/')
                                                    + version.qstring() + QLatin1Char('/')
                                                    + subFolder)
                                    + QLatin1Char('/'));
}

bool CHmUserDataUpgrade::HasFixedProfileCopy(const CHmString& version) const
{
    // An empty version would shorten the path to a "Profiles" folder directly below the base
    // folder, which belongs to no version.
    if (version.isEmpty() || m_baseFolder.isEmpty())
        return false;
    return QFileInfo(GetVersionFolderPath(version, QStringLiteral("Profiles")) + kFixedCopyFile)
        .isFile();
}

void CHmUserDataUpgrade::UpgradeFolders(const CHmString& oldVersion, const CHmString& newVersion)
{
    // FindNewestVersionFolder gives an empty version when it finds no folder; there is then
    // nothing to carry over.
    if (oldVersion.isEmpty() || newVersion.isEmpty())
        return;
    const auto folder = [this](const CHmString& version, const char* sub) {
        return GetVersionFolderPath(version, QString::fromLatin1(sub));
    };
    CHmString oldCurrent;
    CHmString newCurrent;
    // This step must run first: it fills oldCurrent and newCurrent, which the next call needs to
    // pair the two current profiles.
    UpgradeFixedProfile(folder(oldVersion, "Profiles"), folder(newVersion, "Profiles"), oldCurrent,
                        newCurrent);
    UpgradeProfiles(folder(oldVersion, "Profiles"), folder(newVersion, "Profiles"), oldCurrent,
                    newCurrent);
    UpgradeCustomizationFolder(folder(oldVersion, "UI"), folder(newVersion, "UI"));
    UpgradeAliasFolder(folder(oldVersion, "Alias"), folder(newVersion, "Alias"));
    UpgradeWorkspaceFolder(folder(oldVersion, "Workspace"), folder(newVersion, "Workspace"));
}

void CHmUserDataUpgrade::UpgradeFixedProfile(const QString& oldFolder, const QString& newFolder,
                                             CHmString& oldCurrent, CHmString& newCurrent)
{
    const QString oldFixed = Join(oldFolder, kFixedFile);
    const QString newFixed = Join(newFolder, kFixedFile);
    oldCurrent = CurrentProfileName(oldFixed);
    // Both names are read before the patch is applied, because the patch can put the user's
    // CPROFILE into the new file and the new version's own choice would be lost.
    newCurrent = CurrentProfileName(newFixed);
    const QString patch = Join(oldFolder, kPatchFile);
    if (CreateSettingsPatch(oldFixed, Join(oldFolder, kFixedCopyFile), patch))
        ApplySettingsPatch(newFixed, patch);
    QFile::remove(patch);
}

void CHmUserDataUpgrade::UpgradeProfiles(const QString& oldFolder, const QString& newFolder,
                                         const CHmString& oldCurrent, const CHmString& newCurrent)
{
    // Folder names are taken whole: "v1.2" is a profile of its own, not "v1".
    const QStringList folders = SubFolders(oldFolder);
    const QString oldCurrentFolder = MakeProfileFolderName(oldCurrent).qstring();
    const QString newCurrentFolder = MakeProfileFolderName(newCurrent).qstring();

    // The current profile first, while the new version's current profile is
    // still as shipped.
    const bool hasCurrent = !oldCurrent.isEmpty() && folders.contains(oldCurrentFolder);
    // If the loop below ran first, an old profile with the same name as the new current one would
    // have its changes laid over it, and they would end up in the user's current profile too.
    if (hasCurrent) {
        // With the folder "work" current in the old version and "default" in the new one, the
        // changes from the old "work" go into the new "default", which is then renamed to "work".
        // When the new version names no current profile, the old folder name is used from the
        // start and no move follows.
        const QString base =
            Join(newFolder, newCurrent.isEmpty() ? oldCurrentFolder : newCurrentFolder);
        QDir().mkpath(base);
        PatchProfile(Join(oldFolder, oldCurrentFolder), oldFolder, Join(base, kProfileFile));
        if (oldCurrent != newCurrent && !newCurrent.isEmpty())
            MoveFolder(base, Join(newFolder, oldCurrentFolder));
    }

    for (const QString& name : folders) {
        if (hasCurrent && name == oldCurrentFolder)
            continue;
        const QString from = Join(oldFolder, name);
        const QString to = Join(newFolder, name);
        // A profile the new version ships too would otherwise keep the new
        // file and lose the user's changes.
        if (QFileInfo(Join(to, kProfileFile)).isFile()) {
            PatchProfile(from, oldFolder, Join(to, kProfileFile));
            continue;
        }
        // CopyFolderTree makes the sub-folders but not the destination itself, so that has to
        // exist beforehand.
        QDir().mkpath(to);
        CopyFolderTree(from, to);
    }
}

void CHmUserDataUpgrade::UpgradeCustomizationFolder(const QString& oldFolder,
                                                    const QString& newFolder) const
{
    // The walk descends only where the new folder has a sub-folder of the same name, since files
    // below any other have no counterpart to be patched.
    for (const QString& name : SubFolders(oldFolder)) {
        const QString target = Join(newFolder, name);
        if (QFileInfo(target).isDir())
            UpgradeCustomizationFolder(Join(oldFolder, name), target);
    }
    for (const QString& name : XmlFiles(oldFolder)) {
        const QString backup = Sibling(oldFolder, name, QStringLiteral(".bak"));
        const QString target = Join(newFolder, name);
        if (!QFileInfo(backup).isFile() || !QFileInfo(target).isFile())
            continue;
        const QString patch = Sibling(oldFolder, name, QStringLiteral(".patch"));
        if (m_hooks)
            m_hooks->MigrateCustomizationFile(Join(oldFolder, name), backup, patch, target);
        // The patch lies beside the user's file only while the hook works. Removing it does no
        // harm when none was written.
        QFile::remove(patch);
    }
}

void CHmUserDataUpgrade::UpgradeWorkspaceFolder(const QString& oldFolder,
                                                const QString& newFolder) const
{
    for (const QString& name : XmlFiles(oldFolder)) {
        const QString target = Join(newFolder, name);
        // This test comes before the one for a backup, because a workspace missing from the new
        // folder is copied whole and needs no reference to be measured against.
        if (!QFileInfo(target).isFile()) {
            QDir().mkpath(newFolder);
            HmUserFile::Copy(Join(oldFolder, name), target);
            continue;
        }
        const QString backup = Sibling(oldFolder, name, QStringLiteral(".bak"));
        if (!QFileInfo(backup).isFile())
            continue;
        const QString patch = Sibling(oldFolder, name, QStringLiteral(".patch"));
        if (m_hooks)
            m_hooks->MigrateWorkspaceFile(Join(oldFolder, name), backup, patch, target);
        QFile::remove(patch);
    }
}

void CHmUserDataUpgrade::UpgradeAliasFolder(const QString& oldFolder, const QString& newFolder)
{
    for (const QString& name : SubFolders(oldFolder)) {
        const QString target = Join(newFolder, name);
        if (QFileInfo(target).isDir())
            UpgradeAliasFolder(Join(oldFolder, name), target);
    }
    for (const QString& name : XmlFiles(oldFolder)) {
        const QString backup = Sibling(oldFolder, name, QStringLiteral(".bak"));
        const QString target = Join(newFolder, name);
        // A file of the user's own, which the new version does not ship,
        // goes along whole.
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(newFolder);
            QFile::copy(Join(oldFolder, name), target);
            continue;
        }
        // Without a backup the user's aliases cannot be told from the shipped ones, so the new
        // file stays as it is. isFile also rules out a folder bearing the target's name, which the
        // exists test above lets through.
        if (QFileInfo(backup).isFile() && QFileInfo(target).isFile())
            MergeCommandAliasFile(target, Join(oldFolder, name), backup);
    }
}

void CHmUserDataUpgrade::MergeCommandAliasFile(const QString& newFile, const QString& userFile,
                                               const QString& backupFile)
{
    CHmNameTable user;
    CHmNameTable backup;
    CHmNameTable merged;
    CHmProfileImpl::LoadCommandAliasFile(QDir::toNativeSeparators(userFile), user);
    CHmProfileImpl::LoadCommandAliasFile(QDir::toNativeSeparators(backupFile), backup);
    // Reading the new file keeps its shipped state as the reference for the
    // next upgrade.
    CHmProfileImpl::LoadCommandAliasFile(QDir::toNativeSeparators(newFile), merged);

    // Added and changed aliases carry the user's command; one the user left
    // as shipped takes the new version's.
    for (const auto& [alias, command] : user) {
        // Example: the backup has x=open and y=close, the user has x=open, y=quit and z=find. x is
        // skipped, so the new version's entry for it stands, while y=quit and z=find go into
        // merged and replace entries of the same name.
        const auto shipped = backup.find(alias);
        if (shipped == backup.end() || shipped->second != command)
            merged[alias] = command;
    }

    // The new file has been read by now, so it can be replaced. It keeps its shipped content until
    // commit(), and an early return or a writer error leaves it that way.
    QSaveFile file;
    if (!HmUserFile::OpenForSave(file, newFile))
        return;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("aliases"));
    for (const auto& [alias, command] : merged) {
        xml.writeStartElement(QStringLiteral("record"));
        xml.writeAttribute(QStringLiteral("alias"), alias.qstring());
        xml.writeAttribute(QStringLiteral("command"), command.qstring());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!xml.hasError())
        file.commit();
}
