#pragma once

// The program's documents in-process for the benchmarks: a main frame whose
// command window prints nowhere, home redirected before Qt reads it, and
// scripts run through the command processing as a user's would.

#include "drawing/OdResBuf.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmCommandExecution.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QString>

#include <cstdio>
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
