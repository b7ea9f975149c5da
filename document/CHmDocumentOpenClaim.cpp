#include "document/CHmDocumentOpenClaim.h"

#include <QFileInfo>
#include <QLockFile>

namespace {

std::unique_ptr<QLockFile> MakeLock(const QString& fileName)
{
    auto lock = std::make_unique<QLockFile>(CHmFileInUseClaims::LockFileName(fileName));
    // A drawing stays open for days: only a claimer that no longer runs makes
    // a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

CHmFileInUseClaims::CHmFileInUseClaims() = default;
CHmFileInUseClaims::~CHmFileInUseClaims() = default;

QString CHmFileInUseClaims::Key(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString CHmFileInUseClaims::LockFileName(const QString& fileName)
{
    return Key(fileName) + QStringLiteral(".lock");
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
    if (!lock->tryLock(0)) {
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
    if (probe->tryLock(0)) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}
