// The icons of command definitions: found by name in the places a user
// keeps icons, with the shipped icons last and a stand-in for an icon that
// cannot be found.

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>

#include <vector>

namespace {

// The stand-in shown for a definition whose icon cannot be found.
const char* const kMissingIconFile = "missing.svg";

CHmUIImpl* ManagerOf(const CHmUIGroupImpl* group)
{
    return group ? group->GetManager() : nullptr;
}

bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QIcon IconOf(const QString& path)
{
    QIcon icon(path);
    // An icon whose file cannot be drawn (not an image) counts as not found.
    return icon.availableSizes().isEmpty() && icon.pixmap(16, 16).isNull() ? QIcon() : icon;
}

} // namespace

void CHmUIImpl::RegisterIconResource(const QString& resource)
{
    if (resource.isEmpty() || m_iconResources.count(resource))
        return;
    QString file = resource;
    if (!IsFile(file) && m_host.customIconFolder) {
        const QString folder = m_host.customIconFolder();
        file = folder.isEmpty() ? QString() : QDir::cleanPath(folder + QLatin1Char('/') + resource);
    }
    // Tried once per name: a resource that is not there is not looked for again.
    m_iconResources[resource] = IsFile(file) && QResource::registerResource(file) ? file : QString();
}

QStringList CHmUIImpl::GetIconFolders() const
{
    QStringList folders;
    if (m_host.customIconFolder) {
        const QString custom = m_host.customIconFolder();
        if (!custom.isEmpty())
            folders.append(custom);
    }
    if (m_host.supportFolders)
        folders.append(m_host.supportFolders());
    return folders;
}

bool CHmUIItemDefinitionImpl::LoadIcon(QIcon& cache, QString& name)
{
    CHmUIImpl* manager = ManagerOf(m_group);
    if (manager)
        manager->RegisterIconResource(m_iconResource);
    if (name.isEmpty())
        return false;
    // The places in order; a name found in a profile folder or beside the
    // group's file is replaced by the full path (the next save writes it);
    // the shipped icons keep the bare name, so the file stays portable.
    struct Candidate
    {
        QString path;
        bool rename;
    };
    std::vector<Candidate> candidates {{name, false}};
    for (const QString& folder : manager ? manager->GetIconFolders() : QStringList())
        candidates.push_back({QDir::cleanPath(folder + QLatin1Char('/') + name), true});
    // A quoted name; or "~name", beside the group's customization file.
    QString reworked = name;
    if (reworked.contains(QLatin1Char('"'))) {
        reworked.remove(QLatin1Char('"'));
    } else if (reworked.startsWith(QLatin1Char('~')) && m_group) {
        const QString file = m_group->GetSourcePath().isEmpty() ? m_group->GetFileName() : m_group->GetSourcePath();
        reworked = QFileInfo(file).absolutePath() + QLatin1Char('/') + reworked.remove(QLatin1Char('~'));
    }
    if (reworked != name)
        candidates.push_back({reworked, true});
    if (manager && !manager->GetShippedIconFolder().isEmpty())
        candidates.push_back({QDir::cleanPath(manager->GetShippedIconFolder() + QLatin1Char('/') + name), false});

    for (const Candidate& candidate : candidates) {
        if (!IsFile(candidate.path))
            continue;
        const QIcon icon = IconOf(candidate.path);
        if (icon.isNull())
            continue;
        cache = icon;
        if (candidate.rename)
            name = candidate.path;
        return true;
    }
    return false;
}

QIcon CHmUIItemDefinitionImpl::GetSmallIcon()
{
    if (m_smallIconCache.isNull())
        LoadIcon(m_smallIconCache, m_smallIconName);
    return m_smallIconCache.isNull() ? m_largeIconCache : m_smallIconCache;
}

QIcon CHmUIItemDefinitionImpl::GetLargeIcon()
{
    if (m_largeIconCache.isNull())
        LoadIcon(m_largeIconCache, m_iconName);
    return m_largeIconCache.isNull() ? m_smallIconCache : m_largeIconCache;
}

QIcon CHmUIItemDefinitionImpl::GetDisplayIcon(bool large)
{
    QIcon icon = large ? GetLargeIcon() : GetSmallIcon();
    if (icon.isNull())
        icon = large ? GetSmallIcon() : GetLargeIcon();
    if (!icon.isNull() || (m_iconName.isEmpty() && m_smallIconName.isEmpty()))
        return icon;
    CHmUIImpl* manager = ManagerOf(m_group);
    const QString folder = manager ? manager->GetShippedIconFolder() : QString();
    const QString missing = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kMissingIconFile);
    return IsFile(missing) ? IconOf(missing) : QIcon();
}
