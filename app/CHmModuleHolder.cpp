#include "app/CHmModuleHolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

CHmModuleHolder::CHmModuleHolder(QString fileName) : m_fileName(std::move(fileName)) {}

CHmModuleHolder::~CHmModuleHolder()
{
    Unload();
}

QString CHmModuleHolder::GetFilePath() const
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_fileName;
}

bool CHmModuleHolder::Load()
{
    if (m_library.isLoaded())
        return true;
    const QString path = GetFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    m_library.setFileName(path);
    return m_library.load();
}

void CHmModuleHolder::Unload()
{
    if (m_library.isLoaded())
        m_library.unload();
}
