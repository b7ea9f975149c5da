/*
 * Looks at, changes and opens files by the exact bytes of their names, and refuses to open what is
 * not a regular file. The path functions reject names with a NUL, then pass HmFileName::Encode's
 * bytes to the system call. Open first asks Refusal for a readable reason, then has OpenDescriptor
 * repeat the test on the descriptor itself, since the file may be swapped in between, and last
 * hands the descriptor to QFile. OpenOwnFolder supplies a folder descriptor that OpenDescriptor
 * can open names against.
 */
#include "drawing/HmRegularFile.h"

#include "drawing/HmFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HmRegularFile {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmRegularFile", text);
}

Kind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::kRegular;
    if (S_ISDIR(mode))
        return Kind::kFolder;
    return Kind::kOther;
}

QString Shown(const QString& path)
{
    return HmFileName::Shown(QDir::toNativeSeparators(path));
}

QString RefusalOf(const QString& path, Kind kind)
{
    switch (kind) {
    case Kind::kFolder:
        return Tr("%1 is a folder, not a file.").arg(Shown(path));
    case Kind::kOther:
        return Tr("%1 is not a regular file (it is a named pipe, a device or a socket) and is not used.")
            .arg(Shown(path));
    // Regular and missing both give an empty text, which callers read as no objection.
    default:
        return QString();
    }
}

} // namespace

Kind KindOf(const QString& path)
{
    if (path.isEmpty() || HasNul(path))
        return Kind::kMissing;
    struct stat facts {};
    // A name that Encode cannot express arrives here as an empty string, which stat refuses, so it
    // counts as missing. So does a link whose target is gone.
    if (::stat(HmFileName::Encode(path).constData(), &facts) != 0)
        return Kind::kMissing;
    return KindOfMode(facts.st_mode);
}

bool Exists(const QString& path)
{
    return KindOf(path) != Kind::kMissing;
}

bool IsLink(const QString& path)
{
    struct stat facts {};
    // lstat looks at the link itself, so a dangling link gives true here while Exists gives false.
    return !path.isEmpty() && !HasNul(path) && ::lstat(HmFileName::Encode(path).constData(), &facts) == 0
           && S_ISLNK(facts.st_mode);
}

QString Canonical(const QString& path)
{
    if (path.isEmpty() || HasNul(path))
        return QString();
    // With a null buffer realpath allocates the result, which has to be released with free once
    // Decode has read it.
    char* const resolved = ::realpath(HmFileName::Encode(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString canonical = HmFileName::Decode(resolved);
    std::free(resolved);
    return canonical;
}

bool Rename(const QString& from, const QString& to, QString* why)
{
    if (!HasNul(from) && !HasNul(to)
        && std::rename(HmFileName::Encode(from).constData(), HmFileName::Encode(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool Remove(const QString& path)
{
    // unlink takes away the name itself: for a link, the link goes and its target stays.
    return !path.isEmpty() && !HasNul(path) && ::unlink(HmFileName::Encode(path).constData()) == 0;
}

bool IsWritable(const QString& path)
{
    return !path.isEmpty() && !HasNul(path) && ::access(HmFileName::Encode(path).constData(), W_OK) == 0;
}

bool SizeAndTime(const QString& path, qint64& size, qint64& changed)
{
    size = -1;
    changed = -1;
    struct stat facts {};
    if (path.isEmpty() || HasNul(path) || ::stat(HmFileName::Encode(path).constData(), &facts) != 0)
        return false;
    size = qint64(facts.st_size);
    // Seconds and nanoseconds are joined in one number: 2 s and 5 ns give 2000000005.
    changed = qint64(facts.st_mtim.tv_sec) * 1000000000 + qint64(facts.st_mtim.tv_nsec);
    return true;
}

bool CopyPermissions(const QString& from, const QString& to)
{
    struct stat facts {};
    // The mask 07777 drops the file type bits and keeps the permissions with the set-id and sticky
    // bits.
    return !HasNul(from) && !HasNul(to) && ::stat(HmFileName::Encode(from).constData(), &facts) == 0
           && ::chmod(HmFileName::Encode(to).constData(), facts.st_mode & 07777) == 0;
}

bool HasNul(const QString& path)
{
    return path.contains(QChar(u'\0'));
}

bool ShowsLostBytes(const QString& path)
{
    // A file whose name really contains U+FFFD exists under it and is therefore not reported.
    return path.contains(QChar(QChar::ReplacementCharacter)) && KindOf(path) == Kind::kMissing;
}

QString Refusal(const QString& path)
{
    if (HasNul(path))
        return Tr("The file name holds a NUL character, which no file name can hold.");
    if (ShowsLostBytes(path))
        return Tr("%1: the name holds bytes that are not UTF-8 (each shown as %2), which were lost before the "
                  "name got here, so it names no file. Give the name in a script or on the program's command "
                  "line, or rename the file.")
            .arg(Shown(path), QString(QChar(QChar::ReplacementCharacter)));
    // A missing file passes here; when Open only reads, the open call then fails and supplies the
    // system's reason.
    return RefusalOf(path, KindOf(path));
}

bool Open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (path.isEmpty())
        return refuse(Tr("No file name was given."));
    const QString named = Refusal(path);
    if (!named.isEmpty())
        return refuse(named);

    const bool reads = mode & QIODevice::ReadOnly;
    const bool writes = mode & (QIODevice::WriteOnly | QIODevice::Append);
    // WriteOnly alone ends as O_WRONLY, O_CREAT and O_TRUNC; ReadWrite as O_RDWR and O_CREAT,
    // keeping the contents.
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes) {
        flags |= O_CREAT;
        // QFile's own rule: writing without reading or appending truncates.
        if ((mode & QIODevice::Truncate) || (!(mode & QIODevice::ReadOnly) && !(mode & QIODevice::Append)))
            flags |= O_TRUNC;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
    }
    const QByteArray native = HmFileName::Encode(path);
    // A pipe that took the file's place opens at once without a partner and
    // is then refused; a write to one without a reader fails (ENXIO).
    const int fd = OpenDescriptor(AT_FDCWD, native.constData(), flags);
    if (fd < 0) {
        // EINVAL is OpenDescriptor's mark for a file of the wrong kind. The kind is asked again
        // only to choose the wording, and anything but a folder is reported as kOther, so the
        // reason cannot come out empty.
        if (errno == EINVAL)
            return refuse(RefusalOf(path, KindOf(path) == Kind::kFolder ? Kind::kFolder : Kind::kOther));
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    file.setFileName(path);
    // Truncate is left out because OpenDescriptor has already emptied the file. From a successful
    // open on, the QFile owns the descriptor and closes it; after a failure it must be closed
    // here.
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

int OpenDescriptor(int at, const char* native, int flags, bool ownOnly, int createMode)
{
    // Emptied only once the file is known to be the user's regular file: a
    // device or another's file in its place is left as it was.
    const bool truncate = flags & O_TRUNC;
    flags &= ~O_TRUNC;
    // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::openat(at, native, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, createMode);
    if (fd < 0)
        return -1;
    struct stat facts {};
    // fstat asks about the file already open, not the name, so a swap after the open cannot change
    // the answer.
    const bool usable = ::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)
        && (!ownOnly || (facts.st_uid == ::geteuid() && facts.st_nlink == 1));
    if (!usable || (truncate && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        errno = usable ? errno : EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK was needed only for the open; callers get a descriptor with ordinary blocking
    // behaviour.
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

int OpenOwnFolder(const char* native, bool noLink)
{
    if (!native || !*native)
        return -1;
    // O_NOFOLLOW concerns only the last part of the name; links in the folders above it are still
    // followed.
    const int fd = ::open(native, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noLink ? O_NOFOLLOW : 0));
    if (fd < 0)
        return -1;
    struct stat facts {};
    // Write permission for group or others is enough to refuse: mode 0755 passes, 0775 does not.
    // The caller closes the descriptor returned.
    if (::fstat(fd, &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid()
        || (facts.st_mode & (S_IWGRP | S_IWOTH))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace HmRegularFile
