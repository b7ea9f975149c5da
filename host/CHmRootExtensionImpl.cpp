/*
 * Appends reported exceptions to a size-capped text log, opening and closing the file on each call
 * so that no descriptor is held in between. LogException builds the whole record in memory before
 * it touches the file. A failure on the way ends the call silently.
 */
#include "host/CHmRootExtensionImpl.h"

#include "settings/CHmUserFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CHmRootExtensionImpl::CHmRootExtensionImpl(std::function<int32_t()> debugMode, QString folder, qint64 cap)
    : m_debugMode(std::move(debugMode)), m_folder(std::move(folder)), m_cap(cap)
{
}

QString CHmRootExtensionImpl::LogFilePath() const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = GetUserDataFolder(false, true, false).qstring();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(LogFileName());
}

void CHmRootExtensionImpl::LogException(const OdString* message, const OdString* sourceFile, const OdString* line)
{
    // The reader is asked at each report, so a changed DEBUGMODE counts from the next exception
    // on.
    if (!message || !m_debugMode || !(m_debugMode() & kLogExceptionsBit))
        return;
    const QString path = LogFilePath();
    if (path.isEmpty())
        return;

    QString record = QStringLiteral("%1").arg(QDateTime::currentDateTime().toString(Qt::TextDate));
    if (sourceFile)
        record += QStringLiteral("\tFile %1").arg(sourceFile->qString());
    if (line)
        record += QStringLiteral("\tLine %1").arg(line->qString());
    record += QStringLiteral("\t%1").arg(message->qString());
    record += QLatin1Char('\n');
    const QByteArray bytes = record.toUtf8();

    // Opened without following a link, and only when it is a plain file.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat info;
    // The open descriptor is examined, not the path, so the file tested is the file written.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // With a cap of 1000 and 950 bytes present, a 100-byte record empties the file and becomes its
    // first line.
    if (info.st_size + qint64(bytes.size()) > m_cap) {
        if (::ftruncate(fd, 0) != 0 || qint64(bytes.size()) > m_cap) {
            ::close(fd);
            return;
        }
    }
    qint64 written = 0;
    // A write may take fewer bytes than asked, so the rest is sent again from where it stopped.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}
