/*
 * Runs the registration switches one after another against one D-Bus service file and checks after
 * each call whether the switch was taken, which code came back and whether the file exists. The
 * calls share that file, so order matters: each case starts from what the one before it left. A
 * last registration then compares the file's whole text.
 */
#include "automation/dbus/HmDBusRegistration.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

TEST(RegistrationTest, SwitchesWriteAndRemoveTheUsersServiceFile)
{
    const QString file = HmServiceFilePath();
    // Fatal on failure, because the cases below write and remove this very path.
    ASSERT_TRUE(file.startsWith(qEnvironmentVariable("XDG_DATA_HOME"))) << file.toStdString();
    ASSERT_TRUE(file.endsWith(QStringLiteral("/dbus-1/services/TRIV_AC_X.CadApplication.service")));

    struct SwitchCase
    {
        QStringList arguments;
        bool handled;
        bool fileAfter;
    };
    const SwitchCase cases[] = {
        {{QStringLiteral("/nologo")}, false, false},
        {{QStringLiteral("/RegServerX")}, false, false},
        {{QStringLiteral("/nologo"), QStringLiteral("-regserver")}, true, true},
        {{QStringLiteral("/UnregServer")}, true, false},
        {{QStringLiteral("/UnregServer")}, true, false},
        {{QStringLiteral("/REGSERVERPERUSER")}, true, true},
        {{QStringLiteral("/home/user/drawing.dxf"), QStringLiteral("-UnregServerPerUser")}, true, false},
    };
    for (const SwitchCase& c : cases) {
        // No case expects 99, so a handled switch passes only if the call itself sets the code to
        // 0.
        int code = 99;
        EXPECT_EQ(c.handled, HmHandleRegistrationSwitches(c.arguments, QStringLiteral("/opt/my cad/orlix"), code))
            << c.arguments.join(' ').toStdString();
        if (c.handled) {
            EXPECT_EQ(0, code) << c.arguments.join(' ').toStdString();
        }
        EXPECT_EQ(c.fileAfter, QFileInfo::exists(file)) << c.arguments.join(' ').toStdString();
    }

    int code = 0;
    ASSERT_TRUE(HmHandleRegistrationSwitches({QStringLiteral("/RegServer")}, QStringLiteral("/opt/my cad/orlix"), code));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("[D-BUS Service]\nName=TRIV_AC_X.CadApplication\nExec=\"/opt/my cad/orlix\" /embedding\n"),
              written.readAll());
}

} // namespace
