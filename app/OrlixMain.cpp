#include "app/OrlixMain.h"

#include "ui/CHmMainWindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsHeadless()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform == "offscreen" || platform == "minimal";
}

} // namespace

int OrlixMain(int argc, char* argv[])
{
    QApplication::setApplicationName(QStringLiteral("Orlix"));
    QApplication::setOrganizationName(QStringLiteral("Orlix"));
    QApplication::setApplicationVersion(QStringLiteral(ORLIX_VERSION));

    QApplication application(argc, argv);
    if (IsHeadless())
        std::fprintf(stderr, "Orlix: no display, running on the %s platform\n",
                     qgetenv("QT_QPA_PLATFORM").constData());

    CHmMainWindow mainWindow;
    mainWindow.show();

    // A headless run has nobody to close the window: ORLIX_QUIT_AFTER_START
    // closes it once the event loop has started.
    if (qEnvironmentVariableIsSet("ORLIX_QUIT_AFTER_START"))
        QTimer::singleShot(0, &mainWindow, &QWidget::close);

    const int result = application.exec();
    std::fprintf(stderr, "Orlix: exited with code %d\n", result);
    return result;
}
