#include "settings/CHmRecentFilesImpl.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"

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
    const QString canonical = HmRegularFile::Canonical(path);
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// A name holding bytes that are not UTF-8 is kept under its key as shown
// (the replacement character: the settings file is UTF-8 text) and, beside
// it, under this key as its bytes in percent form, from which it is read.
QString BytesKey(const QString& fileKey)
{
    return fileKey + QStringLiteral(" Bytes");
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
    if (path.isEmpty() || HmRegularFile::KindOf(path.qstring()) != HmRegularFile::Kind::kRegular)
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
        // The bytes count only while they still are what the entry shows.
        const QString bytes = settings->GetStringValue(group, BytesKey(GetFileKey(position)));
        const QString exact = HmFileName::Decode(QByteArray::fromPercentEncoding(bytes.toLatin1()));
        m_files.append(!bytes.isEmpty() && HmFileName::Shown(exact) == file ? exact : file);
    }
}

void CHmRecentFilesImpl::Save(CHmSettingsImpl* settings) const
{
    if (!settings)
        return;
    const QString group = GetGroupName();
    if (settings->GroupExists(group))
        settings->RemoveGroup(group);
    for (int index = 0; index < m_files.size(); ++index) {
        const QString& file = m_files.at(index);
        settings->SetStringValue(group, GetFileKey(index + 1), HmFileName::Shown(file));
        if (HmFileName::HasUndecodedBytes(file))
            settings->SetStringValue(group, BytesKey(GetFileKey(index + 1)),
                                     QString::fromLatin1(HmFileName::Encode(file).toPercentEncoding("/")));
    }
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
