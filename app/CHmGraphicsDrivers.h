#pragma once

// The graphics-driver check at start-up. A blacklist file names drivers by
// patterns over the driver's description, and the start-up warns about an
// unstable one and works round known back-buffer and Intel problems.
//
// Blacklist file: UTF-8 text, one entry a line, "#" starts a comment line.
// An entry is a kind and a pattern separated by blanks:
//   unstable   <pattern>   the driver is known to crash or draw wrongly
//   backbuffer <pattern>   the back buffer cannot be trusted (single buffering)
//   intel      <pattern>   the Intel drawing work-round is needed
// The pattern is a wildcard pattern (* and ?), compared without regard to
// case with the whole description "vendor; renderer; version".
//
// The description comes from OpenGL through a short-lived offscreen context.
// Without a blacklist file no context is made; where no context can be made
// (no display, no OpenGL) the driver is unknown and matches nothing.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct CHmGraphicsDriverInfo
{
    QString vendor;
    QString renderer;
    QString version;

    bool IsEmpty() const { return vendor.isEmpty() && renderer.isEmpty() && version.isEmpty(); }
    QString Text() const;
};

// The driver of the default OpenGL context; empty when none can be made.
CHmGraphicsDriverInfo QueryGraphicsDriverInfo();

class CHmDriverBlacklist
{
public:
    CHmDriverBlacklist(CHmGraphicsDriverInfo driver, const QString& blacklistText);

    // The file beside the program; empty text when there is none.
    static QString DefaultBlacklistPath();
    static QString ReadBlacklist(const QString& path);

    bool IsDriverBlackListed() const { return m_unstable; }
    bool IsBackBufferProblem() const { return m_backBuffer; }
    bool IsIntelProblem() const { return m_intel; }
    QString GetBlackListedDriverInfo() const { return m_driver.Text(); }
    // Lines that are no entry, as "line N: text".
    const QStringList& Errors() const { return m_errors; }

    // Writes the driver's description and what matched, replacing the file;
    // false when the driver is unknown or the file cannot be written.
    bool WriteGLInfoFile(const QString& path) const;

private:
    CHmGraphicsDriverInfo m_driver;
    bool m_unstable = false;
    bool m_backBuffer = false;
    bool m_intel = false;
    QStringList m_errors;
};

// What the start-up check needs of the running program.
class CHmDriverCheckSite
{
public:
    virtual ~CHmDriverCheckSite() = default;
    // The System preference CheckBackBufferIssues.
    virtual bool GetCheckFlag() = 0;
    virtual void ClearCheckFlag() = 0;
    // Shows the warning (rich text) with Ignore and Abort; true for Abort.
    virtual bool AskAbort(const QString& title, const QString& message) = 0;
    virtual void RequestExit() = 0;
    virtual int32_t GetVariable(const char* name) = 0;
    virtual void SetVariable(const char* name, int32_t value) = 0;
};

// The warning for an unstable driver; the driver text is escaped, and the
// help address is added when there is one.
QString DriverWarningText(const QString& driverInfo, const QString& supportUrl);

// The start-up steps for a driver: warn about an unstable one (ending the
// start when the user aborts while the check is on), switch to single
// buffering for a back-buffer problem while the check is on, and turn the
// Intel work-round on (DEVOPTIONS bit 8) when needed.
void RunGraphicsDriverCheck(const CHmDriverBlacklist& blacklist, CHmDriverCheckSite& site,
                            const QString& supportUrl = QString());
