#pragma once

#include <QFileInfo>
#include <QString>

// Fixtures of these tests, found beside this source file so they are found
// however the test is started.
inline QString SettingsTestData(const QString& relative)
{
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../data/settings/")
           + relative;
}
