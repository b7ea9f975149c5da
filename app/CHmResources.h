#pragma once

// The program's names and addresses as the resources give them.

#include <QString>

class CHmResources
{
public:
    QString getProgramNamePretty() const { return QStringLiteral("Orlix"); }
    QString getManufacturer() const { return QStringLiteral("Orlix"); }
    // No web presence is configured; empty addresses are not shown or used.
    QString getURL() const { return QString(); }
    QString getCrashReportEmail() const { return QString(); }
    QString getCrashReportTitle() const { return QStringLiteral("Orlix crash report"); }
    QString getCrashScriptUrl() const { return QString(); }
};
