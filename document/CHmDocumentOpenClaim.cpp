#include "document/CHmDocumentOpenClaim.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <unistd.h>

namespace {

std::unique_ptr<QLockFile> MakeLock(const QString& fileName)
{
    auto lock = std::make_unique<QLockFile>(CHmFileInUseClaims::LockFileName(fileName));
    // A drawing stays open for days: only a claimer that no longer runs makes
    // a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

// When the process named by a lock began, in seconds since the epoch; 0
// when it is not known (no such process, no process table to ask).
qint64 ProcessStartSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's name, which may hold blanks and braces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // starttime, the 22nd field of the line, the 20th after the name.
    constexpr int kStartField = 19;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (fields.size() <= kStartField || ticksPerSecond <= 0)
        return 0;
    const qint64 ticks = fields[kStartField].toLongLong();
    for (const QByteArray& entry : system.readAll().split('\n'))
        if (entry.startsWith("btime "))
            return entry.mid(6).trimmed().toLongLong() + ticks / ticksPerSecond;
    return 0;
}

// Whether a lock that QLockFile holds to be live was left by a process that
// ended all the same: a file cut short before it named its process (a crash
// while the lock was made), or one naming a process of this machine that
// began after the lock was written, which reuses an ended process's number
// (this process among them, after a restart that handed it the number).
bool IsLeftByEndedProcess(const QString& lockName)
{
    constexpr qint64 kSlackSeconds = 2;
    const QFileInfo facts(lockName);
    const qint64 written = facts.lastModified().toSecsSinceEpoch();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QFile file(lockName);
    if (!facts.isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        // Being written this very moment, or cut short long ago.
        return now - written > kSlackSeconds;
    const QByteArray host = lines.value(2).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toLocal8Bit())
        return false;
    const qint64 started = ProcessStartSeconds(pid);
    return started != 0 && started > written + kSlackSeconds;
}

// Tries the lock; a lock left by an ended process that QLockFile takes for
// live is removed and tried once more.
bool TryClaim(QLockFile& lock, const QString& lockName)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError || !IsLeftByEndedProcess(lockName))
        return false;
    // Two instances that both find it stale: one removes it, the other then
    // finds the first one's new lock live.
    QLockFile removing(lockName + QStringLiteral(".rmlock"));
    if (!removing.tryLock(0) || !IsLeftByEndedProcess(lockName) || !QFile::remove(lockName))
        return false;
    return lock.tryLock(0);
}

} // namespace

CHmFileInUseClaims::CHmFileInUseClaims() = default;
CHmFileInUseClaims::~CHmFileInUseClaims() = default;

QString CHmFileInUseClaims::Key(const QString& fileName)
{
    const QString canonical = HmRegularFile::Canonical(fileName);
    return canonical.isEmpty() ? QFileInfo(fileName).absoluteFilePath() : canonical;
}

QString CHmFileInUseClaims::LockFileName(const QString& fileName)
{
    // QLockFile reaches only names Qt can write: bytes of the drawing's name
    // that are not UTF-8 are named as shown (the replacement character).
    return HmFileName::Shown(Key(fileName)) + QStringLiteral(".lock");
}

CHmFileInUseClaims::Result CHmFileInUseClaims::Claim(const QString& fileName)
{
    const QString key = Key(fileName);
    auto found = m_claims.find(key);
    if (found != m_claims.end()) {
        ++found->second.count;
        return Result::kClaimed;
    }
    std::unique_ptr<QLockFile> lock = MakeLock(key);
    if (!TryClaim(*lock, LockFileName(key))) {
        if (lock->error() == QLockFile::LockFailedError)
            return Result::kInUseElsewhere;
        return Result::kNotClaimable;
    }
    m_claims[key] = Held{std::move(lock), 1};
    return Result::kClaimed;
}

void CHmFileInUseClaims::Release(const QString& fileName)
{
    const auto found = m_claims.find(Key(fileName));
    if (found == m_claims.end())
        return;
    if (--found->second.count <= 0)
        m_claims.erase(found);
}

void CHmFileInUseClaims::SetInUse(const QString& fileName, bool inUse)
{
    if (inUse)
        Claim(fileName);
    else
        Release(fileName);
}

bool CHmFileInUseClaims::IsClaimed(const QString& fileName) const
{
    return m_claims.count(Key(fileName)) != 0;
}

bool CHmFileInUseClaims::IsInUseElsewhere(const QString& fileName) const
{
    if (IsClaimed(fileName))
        return false;
    std::unique_ptr<QLockFile> probe = MakeLock(fileName);
    if (TryClaim(*probe, LockFileName(fileName))) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}
