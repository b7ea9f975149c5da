/*
 * Builds the command window, the option tool bar and the status bar for a main window and wires
 * them together. A registry keyed by the window lets other code find the parts later, and its
 * entry goes when the window is destroyed. The parts are created first, then registered, then the
 * preferences and settings dialogs are attached, then the shortcuts, and last the current document
 * is handed over. The program's own main window places the parts itself, while a plain one gets
 * docks made here.
 */
#include "ui/commandwindow/HmCommandWindowInstall.h"

#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/CHmOptionToolBar.h"
#include "ui/commandwindow/CHmWindowPreferencesEnvironment.h"
#include "ui/dialogs/CHmSettingsDialogsImpl.h"
#include "ui/statusbar/CHmStatusBarImpl.h"
#include "ui/CHmMainWindow.h"

#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/HmUiServices.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>

#include <map>

namespace {

// Looked up at every print: kept here rather than searched for.
struct InstalledParts
{
    // Guarded pointers: a part destroyed before its window is found as null rather than as a
    // dangling address.
    QPointer<CHmCommandWindowImpl> commandWindow;
    QPointer<CHmStatusBarImpl> statusBar;
};

std::map<const QMainWindow*, InstalledParts>& Installed()
{
    static std::map<const QMainWindow*, InstalledParts> installed;
    return installed;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmMainWindowImpl", text);
}

int OptionsToolbarMode()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    // Without display preferences the mode is 0, which leads to the docked palette.
    return display ? int(display->GetOptionsToolbarMode()) : 0;
}

void InstallOptionToolBar(QMainWindow* window, CHmCommandWindowImpl* commandWindow)
{
    auto* toolBar = new CHmOptionToolBar(window);
    toolBar->setObjectName(QStringLiteral("OptionToolBarContent"));
    // SetupUi is not called in this branch, which is what leaves the bar standalone. The frame has
    // no allowed dock area, so it stays floating, and it starts hidden until ShowKeywords finds
    // options.
    if (OptionsToolbarMode() == 1) {
        auto* frame = new QDockWidget(Tr("Options"), window);
        frame->setObjectName(QStringLiteral("OptionsWidget"));
        frame->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        frame->setAllowedAreas(Qt::NoDockWidgetArea);
        frame->setWidget(toolBar);
        frame->setFloating(true);
        frame->hide();
    } else if (auto* mainWindow = qobject_cast<CHmMainWindowImpl*>(window)) {
        // One of the main window's palettes: listed with them in the
        // right-click menu and kept in place between runs.
        auto* shell = qobject_cast<QDockWidget*>(
            mainWindow->AddDockWidget(toolBar, Qt::TopDockWidgetArea, Qt::TopDockWidgetArea,
                                      CHmString(Tr("Options Toolbar")), CHmString(QStringLiteral("OptionToolBar")), -1,
                                      -1, -1, -1, -1, -1, true));
        // The cast can give null. SetupUi then returns at once and the bar stays standalone, so
        // only the setWidget call needs its own test.
        toolBar->SetupUi(shell);
        if (shell)
            shell->setWidget(toolBar);
    } else {
        auto* shell = new QDockWidget(Tr("Options Toolbar"), window);
        shell->setObjectName(QStringLiteral("OptionToolBar"));
        window->addDockWidget(Qt::TopDockWidgetArea, shell);
        toolBar->SetupUi(shell);
        shell->setWidget(toolBar);
    }
    commandWindow->SetOptionToolBar(toolBar);
}

} // namespace

void InstallCommandWindowAndStatusBar(QMainWindow* window)
{
    // A second call for the same window does nothing while its command window lives, so parts and
    // shortcuts are not doubled.
    if (!window || HmFindCommandWindow(window))
        return;
    // The program's main window gives both their places (its "CommandWindow"
    // palette, and in top-level mode the status bar inside that palette); a
    // plain main window gets a dock and its own status bar.
    auto* mainWindow = qobject_cast<CHmMainWindowImpl*>(window);
    CHmCommandWindowImpl* commandWindow = nullptr;
    if (mainWindow) {
        // No parent is given here because the main window takes the widget in the next call; the
        // plain branch parents it to its dock.
        commandWindow = new CHmCommandWindowImpl(nullptr);
        mainWindow->SetCommandWindow(commandWindow, commandWindow);
    } else {
        auto* dock = new QDockWidget(QCoreApplication::translate("CHmCommandWindow", "Command Window"), window);
        dock->setObjectName(QStringLiteral("CommandWindow"));
        commandWindow = new CHmCommandWindowImpl(dock);
        dock->setWidget(commandWindow);
        window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    }
    InstallOptionToolBar(window, commandWindow);

    auto* statusBar = new CHmStatusBarImpl(window);
    if (mainWindow)
        mainWindow->SetStatusBar(statusBar, statusBar);
    else
        window->setStatusBar(statusBar);

    // This has to come before the preferences are installed, since their environment reaches both
    // parts through this registry.
    Installed()[window] = InstalledParts{commandWindow, statusBar};
    // The preference pages reach this window's parts from now on.
    HmInstallPreferencesEnvironment(window);
    // The settings commands open their dialogs over it.
    HmInstallSettingsDialogs(window);
    // Only the address is used here, as the window is already being destroyed. Leaving the entry
    // would let a later window at the same address find it.
    QObject::connect(window, &QObject::destroyed, [window]() { Installed().erase(window); });

    // Ctrl+9 brings a closed command window back, as closing it promises,
    // and closes it again.
    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_9), window);
    // Application-wide, so that the key also works while a floating palette or another of the
    // program's windows has the focus.
    toggle->setContext(Qt::ApplicationShortcut);
    // The command window is the context object: once it is destroyed the connection goes with it,
    // and the captured pointer is not used again.
    QObject::connect(toggle, &QShortcut::activated, commandWindow, [commandWindow, mainWindow]() {
        QWidget* palette = commandWindow->parentWidget();
        if (!palette)
            return;
        // Read before anything changes, because it decides both the action and whether the input
        // line gets the focus afterwards.
        const bool show = !palette->isVisible();
        if (mainWindow) {
            mainWindow->ShowCommandWindow(show);
        } else if (show) {
            palette->show();
            palette->raise();
        } else {
            palette->close();
        }
        if (show)
            commandWindow->GetInputWidget()->setFocus();
    });

    auto* textWindow = new QShortcut(QKeySequence(Qt::Key_F2), window);
    textWindow->setContext(Qt::ApplicationShortcut);
    QObject::connect(textWindow, &QShortcut::activated, commandWindow, [commandWindow, mainWindow]() {
        // F2 toggles as well: the current state is fetched at each press and the opposite
        // requested, so it stays right when the text window was closed by other means.
        CHmCommandWindowState state;
        if (!mainWindow) {
            commandWindow->FillWindowState(state);
            commandWindow->ShowTextWindow(!state.textWindowVisible);
            return;
        }
        mainWindow->GetCommandWindowState(state);
        mainWindow->ShowTextWindow(!state.textWindowVisible);
    });

    // Drawings opened before the window was built show at once.
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocument* active = manager ? manager->GetCurrentDocument() : nullptr;
    // Also called with null when no document is open; the toggle buttons are then hidden and no
    // layout is reported to the status bar.
    commandWindow->SetDocument(active);
    statusBar->SetToggleButtonsVisible(active != nullptr);
    if (active)
        statusBar->OnActiveLayoutChanged(active);
}

CHmCommandWindowImpl* HmFindCommandWindow(const QMainWindow* window)
{
    // Uses find rather than the index operator, which would add an empty entry for each unknown
    // window asked about.
    auto found = Installed().find(window);
    return found == Installed().end() ? nullptr : found->second.commandWindow.data();
}

CHmStatusBarImpl* HmFindStatusBar(const QMainWindow* window)
{
    auto found = Installed().find(window);
    return found == Installed().end() ? nullptr : found->second.statusBar.data();
}
