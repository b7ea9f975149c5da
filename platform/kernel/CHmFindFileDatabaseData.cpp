/*
 * Store and Lookup share one key, so a name finds its path whatever its folder or letter case.
 */
#include "kernel/CHmFindFileDatabaseData.h"

#include <QDir>
#include <QFileInfo>

QString CHmFindFileDatabaseData::NormalizeFileName(const QString& name)
{
    return QFileInfo(QDir::cleanPath(name)).fileName().toUpper();
}

QString CHmFindFileDatabaseData::Lookup(const QString& name) const
{
    auto found = m_paths.find(NormalizeFileName(name));
    return found == m_paths.end() ? QString() : found->second;
}

void CHmFindFileDatabaseData::Store(const QString& name, const QString& fullPath)
{
    // A second Store under the same key, say a/Plan.dwg after b/plan.dwg, replaces the earlier
    // path.
    m_paths[NormalizeFileName(name)] = fullPath;
}

CHmFindFileDataOwner::~CHmFindFileDataOwner() = default;

CHmFindFileDatabaseData* HmFindFileDataOf(OdRxObject* database)
{
    // A null database gives null here too.
    auto* owner = dynamic_cast<CHmFindFileDataOwner*>(database);
    return owner ? owner->GetFindFileData() : nullptr;
}
