#pragma once

// The application's answers to the drawing library's root hook: exceptions
// the library reports go to a log when DEBUGMODE asks for it (bit 64).
//
// The log is "ivos_exceptions.log" in the per-user data folder, UTF-8, one
// record per line: date and time, "\tFile <source>", "\tLine <line>" when
// known, "\t<message>". It never grows past its cap: a record that would
// pass it starts the file over. A link in the log's place is refused, never
// followed, so the log cannot be made to write elsewhere.

#include "drawing/CHmHookInterfaces.h"

#include <QString>

#include <cstdint>
#include <functional>

class CHmRootExtensionImpl : public CHmRootExtension
{
public:
    static constexpr int32_t kLogExceptionsBit = 64;
    static constexpr qint64 kDefaultLogCap = 1024 * 1024;

    // debugMode gives DEBUGMODE; without it (or before the variables exist)
    // nothing is logged. folder empty: the per-user data folder.
    explicit CHmRootExtensionImpl(std::function<int32_t()> debugMode = {}, QString folder = QString(),
                                  qint64 cap = kDefaultLogCap);

    void LogException(const OdString* message, const OdString* sourceFile, const OdString* line) override;

    void SetDebugModeReader(std::function<int32_t()> debugMode) { m_debugMode = std::move(debugMode); }
    // The log's full name; empty when there is no per-user data folder.
    QString LogFilePath() const;
    static QString LogFileName() { return QStringLiteral("ivos_exceptions.log"); }

private:
    std::function<int32_t()> m_debugMode;
    QString m_folder;
    qint64 m_cap;
};
