/*
 * Finds one shared library by full path, loads it and unloads it. GetFilePath decides the location
 * for both Load and IsPresent. The resource module value is kept apart from the library, so it may
 * be set before or after loading and is handed over again after a reload.
 */
#include "app/CHmModuleHolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

CHmModuleHolder::CHmModuleHolder(QString fileName) : m_fileName(std::move(fileName)) {}

CHmModuleHolder::~CHmModuleHolder()
{
    // QLibrary's own destructor leaves the library loaded, so the unload has to be asked for here.
    Unload();
}

QString CHmModuleHolder::GetFilePath() const
{
    const QString installed = QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_fileName;
    if (QFileInfo(installed).isFile())
        return installed;
    // Only the environment names these folders: nothing a script or a
    // drawing can set.
    const QStringList folders = qEnvironmentVariable("ORLIX_MODULE_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder.trimmed()).absoluteFilePath(m_fileName));
        if (candidate.isAbsolute() && candidate.isFile())
            return candidate.absoluteFilePath();
    }
    // Names a path even when no file was found, which is why Load tests IsPresent before using the
    // result.
    return installed;
}

bool CHmModuleHolder::IsPresent() const
{
    return QFileInfo(GetFilePath()).isFile();
}

bool CHmModuleHolder::Load()
{
    if (m_library.isLoaded())
        return true;
    const QString path = GetFilePath();
    if (!IsPresent())
        return false;
    m_library.setFileName(path);
    if (!m_library.load())
        return false;
    if (m_resourceModule != 0)
        SetResourceModule(m_resourceModule);
    return true;
}

void CHmModuleHolder::SetResourceModule(quintptr module)
{
    m_resourceModule = module;
    if (!m_library.isLoaded())
        return;
    using Entry = void (*)(quintptr);
    if (auto entry = reinterpret_cast<Entry>(m_library.resolve("SetResourceModule")))
        entry(module);
}

void CHmModuleHolder::Unload()
{
    if (m_library.isLoaded())
        m_library.unload();
}
