#pragma once

// The program's documents in-process for the benchmarks: a main frame whose
// command window prints nowhere, home redirected before Qt reads it, and
// scripts run through the command processing as a user's would.

#include "BenchApplication.h"

#include "app/CHmMessageBox.h"
#include "app/CHmSystemServicesImpl.h"
#include "commands/HmCommandModules.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QString>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>

// Drops what commands print: the figures are the bench's output. Told to,
// it prints it to standard error instead, to see what the commands did.
class BenchQuietCommandWindow : public CHmCommandWindow
{
public:
    void WriteOutput(const CHmString& text, CHmDocument*) override
    {
        if (echo)
            std::fprintf(stderr, "%s", text.toStdString().c_str());
    }
    bool echo = false;
    CHmDocument* GetDocument() override { return nullptr; }
    QWidget* GetInputWidget() override { return nullptr; }
};

class BenchMainFrame : public QMainWindow, public CHmMainFrame
{
public:
    BenchMainFrame() : m_area(new QMdiArea(this)) { setCentralWidget(m_area); }

    QWidget* GetWidget() override { return this; }
    QMdiArea* GetWorkspace() override { return m_area; }
    CHmCommandWindow* GetCommandWindow() override { return &m_commandWindow; }
    void SetTitle(const CHmString&) override {}
    void SetWindowShown(bool) override {}
    bool IsWindowShown() const override { return true; }
    void EchoCommands(bool echo) { m_commandWindow.echo = echo; }

private:
    QMdiArea* m_area;
    BenchQuietCommandWindow m_commandWindow;
};

// Points home and the XDG folders at the folder, before Qt caches any of them.
inline void BenchUseHome(const QString& home)
{
    const auto redirect = [](const char* variable, const QString& path) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        qputenv(variable, QFile::encodeName(path));
    };
    redirect("HOME", home);
    redirect("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    redirect("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    redirect("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    redirect("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    redirect("XDG_RUNTIME_DIR", home + QStringLiteral("/.run"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home + QStringLiteral("/etc-xdg")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home + QStringLiteral("/usr-share")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the script file in the document as the SCRIPT command would; false
// when the command processing reported an error.
inline bool BenchRunScript(CHmDocument* document, const QString& script)
{
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtString, u"_LOADSCRIPT", OdResBuf::kRtString,
                       reinterpret_cast<const OdChar*>(script.utf16()), OdResBuf::kRtNone);
    return !HmIsErrorResult(result.get());
}

// Runs work with the program's services up and a main frame of the bench's
// (echo: what commands print goes to standard error), then closes every
// document and takes the services down. False when work failed or the
// drawing library threw.
inline bool BenchWithDocuments(BenchApplication& application, bool echo,
                               const std::function<bool(CHmDocumentManager&)>& work)
{
    bool ok = false;
    try {
        RegisterHmCommandModules();
        auto services = std::make_unique<CHmSystemServicesImpl>(application);
        services->SetMessageBoxPresenter([](const CHmMessageBoxRequest& request) {
            std::fprintf(stderr, "message: %s\n", request.text.toStdString().c_str());
            return 1;
        });
        services->InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        {
            BenchMainFrame frame;
            frame.EchoCommands(echo);
            application.frame = &frame;
            CHmDocumentManager& manager = *services->GetDocumentManager();
            ok = work(manager);
            manager.CloseAllDocuments();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            application.frame = nullptr;
        }
        services->UninitializeDrawingLibrary();
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return false;
    }
    return ok;
}
