// Times a script of drawing commands run with the main window's command
// window shown (its history, command line and status bar taking every line
// printed) against the same script printed nowhere, offscreen, in-process.
//
//   commandwindow_bench [lines]
//
// Each is run twice, the first round warming up; prints the second round's
// times and their ratio. The home folder is a temporary one.

#include "BenchApplication.h"
#include "app/CHmMessageBox.h"
#include "app/CHmSystemServicesImpl.h"
#include "commands/HmCommandModules.h"
#include "drawing/OdError.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmCommandExecution.h"
#include "ui/CHmMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A main window whose printed text goes nowhere.
class SilentFrame : public QMainWindow, public CHmMainFrame
{
public:
    SilentFrame() : m_area(new QMdiArea(this)) { setCentralWidget(m_area); }

    QWidget* GetWidget() override { return this; }
    QMdiArea* GetWorkspace() override { return m_area; }
    CHmCommandWindow* GetCommandWindow() override { return nullptr; }
    void SetTitle(const CHmString&) override {}
    void SetWindowShown(bool) override {}
    bool IsWindowShown() const override { return true; }

private:
    QMdiArea* m_area;
};

// Seconds the script took in a new drawing; negative when it did not run.
double RunScript(CHmDocumentManager& manager, const QString& script)
{
    CHmString name;
    CHmString error;
    CHmDocument* document = manager.CreateNewDocument(CHmString(), 0, name, error);
    if (!document)
        return -1.0;
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"_LOADSCRIPT", OdResBuf::kRtString,
                       reinterpret_cast<const OdChar*>(script.utf16()), OdResBuf::kRtNone);
    QCoreApplication::processEvents();
    const double seconds = timer.nsecsElapsed() / 1e9;
    manager.CloseDocument(document);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return HmIsErrorResult(result.get()) ? -1.0 : seconds;
}

bool WriteScript(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < lines; ++i) {
        const QByteArray x = QByteArray::number(i % 1000);
        const QByteArray y = QByteArray::number(i / 1000);
        file.write(i % 2 ? "LINE " + x + "," + y + " @10,5 \n" : "CIRCLE " + x + "," + y + " 3\n");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);

    BenchApplication application;
    try {
        RegisterHmCommandModules();
        auto services = std::make_unique<CHmSystemServicesImpl>(application);
        services->SetMessageBoxPresenter([](const CHmMessageBoxRequest&) { return 1; });
        services->InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        const QString script = home.path() + QStringLiteral("/bench.scr");
        if (!WriteScript(script, lines))
            return 1;
        CHmDocumentManager& manager = *services->GetDocumentManager();
        double silent = -1.0;
        double shown = -1.0;
        // The first round warms the caches up; the second is the one shown.
        for (int round = 0; round < 2; ++round) {
            {
                SilentFrame frame;
                application.frame = &frame;
                silent = RunScript(manager, script);
                application.frame = nullptr;
            }
            {
                CHmMainWindowImpl window;
                window.show();
                shown = RunScript(manager, script);
            }
        }
        services->UninitializeDrawingLibrary();
        if (silent < 0 || shown < 0) {
            std::fprintf(stderr, "the script did not run\n");
            return 1;
        }
        std::printf("script %d lines printed nowhere: %.3f s\n", lines, silent);
        std::printf("script %d lines with the command window shown: %.3f s\n", lines, shown);
        std::printf("speed with the command window: %.0f%% of the speed without\n", 100.0 * silent / shown);
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return 1;
    }
    return 0;
}
