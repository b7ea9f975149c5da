/*
 * Puts the sample files of the customization tests on disk, reads results back and records
 * reported messages. When a file cannot be opened, WriteFile() still returns its path and
 * ReadFile() an empty array.
 */
#pragma once

#include "TestEnvironment.h"
#include "ui/customization/CHmUIGroupImpl.h"

#include <QFile>
#include <QStringList>

#include <memory>

namespace CustomizationTest {

inline QString WriteFile(const QString& folder, const QString& name, const QByteArray& content)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects what the customization reports, for the life of the object.
class ReportCatcher
{
public:
    ReportCatcher()
    {
        SetCHmUIReporter([this](const QString& title, const QString& text) { messages.append(title + ": " + text); });
    }
    // The reporter holds this object's address, so it is cleared before messages is destroyed.
    ~ReportCatcher() { SetCHmUIReporter(nullptr); }
    QStringList messages;
};

} // namespace CustomizationTest
