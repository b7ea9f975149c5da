#pragma once

// This program instance's claim on the drawing files it has open for
// editing, so that another running instance refuses them. A claim is a lock
// file beside the drawing ("plan.dxf" -> "plan.dxf.lock") holding the
// claimer's process; a lock left by a process that no longer runs is stale
// and taken over, so a crash never leaves a file refused for good: so is one
// cut short before it named its process, and one whose process number now
// belongs to a process that began after the lock was written.
//
// Claims count: the same file opened twice in this instance is claimed once
// and released with its last document.

#include <QString>

#include <map>
#include <memory>

class QLockFile;

class CHmFileInUseClaims
{
public:
    enum class Result
    {
        kClaimed,          // this instance holds the file now
        kInUseElsewhere,   // another running process holds it
        kNotClaimable      // no lock file can be made there (a read-only folder)
    };

    CHmFileInUseClaims();
    // Gives up every claim still held.
    ~CHmFileInUseClaims();
    CHmFileInUseClaims(const CHmFileInUseClaims&) = delete;
    CHmFileInUseClaims& operator=(const CHmFileInUseClaims&) = delete;

    Result Claim(const QString& fileName);
    // One claim fewer; the lock file goes with the last. Nothing for a file
    // not claimed.
    void Release(const QString& fileName);
    bool IsClaimed(const QString& fileName) const;
    // The save's view of the claims: whether this instance holds the file,
    // and taking (true) or giving up (false) one claim on it.
    bool IsInUse(const QString& fileName) const { return IsClaimed(fileName); }
    void SetInUse(const QString& fileName, bool inUse);
    // Whether another running process holds the file; a stale lock and this
    // instance's own claim do not count.
    bool IsInUseElsewhere(const QString& fileName) const;
    static QString LockFileName(const QString& fileName);

private:
    struct Held
    {
        std::unique_ptr<QLockFile> lock;
        int count = 0;
    };
    static QString Key(const QString& fileName);

    std::map<QString, Held> m_claims;
};
