#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

TEST(StartupSmoke, StartsOffscreenAndExitsCleanlyWhenTheWindowCloses)
{
    QProcess orlix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
    orlix.setProcessEnvironment(environment);
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {});
    ASSERT_TRUE(orlix.waitForStarted(10000));
    ASSERT_TRUE(orlix.waitForFinished(60000)) << "orlix did not exit after its window closed";
    EXPECT_EQ(orlix.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orlix.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("offscreen"))) << errors.toStdString();
    // Without a file the program starts with a new drawing, and every
    // shutdown step succeeds.
    EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: new drawing Drawing1.dxf"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("shutdown step"))) << errors.toStdString();
}
