#pragma once

#include "TestEnvironment.h"

#include <QString>

// Fixtures of these tests, under tests/data/settings.
inline QString SettingsTestData(const QString& relative)
{
    return OrlixTest::DataPath(QStringLiteral("settings/") + relative);
}
