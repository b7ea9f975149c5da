#include "settings/CHmRecentFilesImpl.h"

#include "settings/CHmSettingsImpl.h"

#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmSystemServices.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Paths are the same file when they resolve to the same place: through links
// while the file exists, else by their cleaned absolute form. Letter case
// counts, as it does on the file system.
QString ComparablePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

CHmRecentFilesImpl::CHmRecentFilesImpl()
{
    m_documentListener.owner = this;
    m_editorListener.owner = this;
}

QString CHmRecentFilesImpl::GetGroupName()
{
    return QStringLiteral("Recent Files");
}

QString CHmRecentFilesImpl::GetFileKey(int position)
{
    return QStringLiteral("File ") + QString::number(position);
}

void CHmRecentFilesImpl::Clear()
{
    m_files.clear();
}

void CHmRecentFilesImpl::Add(const CHmString& path)
{
    const QFileInfo info(path.qstring());
    if (path.isEmpty() || !info.isFile())
        return;
    const QString entry = QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath()));
    const QString key = ComparablePath(entry);
    m_files.removeIf([&key](const QString& file) { return ComparablePath(file) == key; });
    while (m_files.size() >= MaximumCount)
        m_files.removeLast();
    m_files.prepend(entry);
}

std::vector<CHmString> CHmRecentFilesImpl::GetFiles() const
{
    return std::vector<CHmString>(m_files.cbegin(), m_files.cend());
}

void CHmRecentFilesImpl::Load(CHmSettingsImpl* settings)
{
    m_files.clear();
    if (!settings)
        return;
    const QString group = GetGroupName();
    for (int position = 1; m_files.size() < MaximumCount; ++position) {
        const QString file = settings->GetStringValue(group, GetFileKey(position));
        if (file.isEmpty())
            break;
        m_files.append(file);
    }
}

void CHmRecentFilesImpl::Save(CHmSettingsImpl* settings) const
{
    if (!settings)
        return;
    const QString group = GetGroupName();
    if (settings->GroupExists(group))
        settings->RemoveGroup(group);
    for (int index = 0; index < m_files.size(); ++index)
        settings->SetStringValue(group, GetFileKey(index + 1), m_files.at(index));
}

void CHmRecentFilesImpl::DocumentCreated(CHmDocument* document)
{
    const CHmDatabase* database = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
    const CHmFileData* facts = database ? database->GetHmFileData() : nullptr;
    if (!facts || facts->IsNewDrawing())
        return;
    Add(CHmString(facts->GetFileName().qString()));
}

void CHmRecentFilesImpl::saveComplete(OdDbDatabase* database, const OdString& fileName)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (manager && manager->FindDocumentByDatabase(database))
        Add(CHmString(fileName.qString()));
}
