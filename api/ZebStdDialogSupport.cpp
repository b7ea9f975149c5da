// What every standard dialog of the add-on interface needs: the window it
// runs over and whether anybody can answer it now.

#include "api/ZebStdDialogSupport.h"

#include "api/CZEBWrapper.h"

#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

namespace ZebStdDialog {

QWidget* MainWindow()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetWidget() : nullptr;
}

// Whether someone can answer a dialog now. Without a main window (tools,
// tests) the dialog is shown all the same.
bool CanAsk(CZEBWrapper& wrapper)
{
    QWidget* main = MainWindow();
    if (!main)
        return true;
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") && main->isVisible())
        return true;
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(QCoreApplication::translate(
                                "CHmAPIImpl", "The dialog cannot be shown without the program's window; it ends as "
                                              "cancelled.")),
                            wrapper.GetDocument());
    return false;
}

} // namespace ZebStdDialog
