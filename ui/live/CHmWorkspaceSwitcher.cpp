// The status bar's workspace control: a button at the status bar's right end
// that names the current workspace and lists every workspace; choosing one
// makes it current.

#include "ui/CHmMainWindow.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

const char* const kSwitcherName = "WorkspaceSwitcher";

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmWorkspaceSwitcher", text);
}

// The list is filled when it opens, from the workspaces held then; a choice
// looks its workspace up again by name, for one may be gone meanwhile.
void FillMenu(QMenu* menu)
{
    menu->clear();
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!ui)
        return;
    const CHmUI& manager = *ui;
    const CHmUIWorkspace* current = manager.GetCurrentWorkspace();
    const std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> workspaces = manager.GetWorkspaces();
    for (workspaces->Reset(); !workspaces->IsDone(); workspaces->Next()) {
        const CHmUIWorkspace* workspace = workspaces->Current();
        QAction* action = menu->addAction(workspace->GetName());
        action->setCheckable(true);
        action->setChecked(workspace == current);
        const QString name = workspace->GetName();
        QObject::connect(action, &QAction::triggered, menu, [name] {
            if (CHmUIImpl* manager = HmLiveUI::Manager())
                manager->SwitchWorkspace(manager->FindWorkspace(name));
        });
    }
}

QToolButton* MakeSwitcher(CHmStatusBarImpl& statusBar)
{
    auto* button = new QToolButton(&statusBar);
    button->setObjectName(QLatin1String(kSwitcherName));
    button->setToolTip(Tr("Workspace Switching"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { FillMenu(menu); });
    button->setMenu(menu);
    statusBar.addPermanentWidget(button);
    return button;
}

} // namespace

namespace HmLiveUI {

void RefreshWorkspaceSwitcher(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    auto* statusBar = dynamic_cast<CHmStatusBarImpl*>(window.GetStatusBar());
    if (!statusBar)
        return;
    auto* button = statusBar->findChild<QToolButton*>(QLatin1String(kSwitcherName));
    const CHmUIWorkspaceImpl* current = ui.GetCurrentWorkspace();
    const bool shown = ui.GetMode() == 1 && current;
    if (!button && !shown)
        return;
    if (!button)
        button = MakeSwitcher(*statusBar);
    button->setText(current ? current->GetName() : QString());
    button->setVisible(shown);
}

} // namespace HmLiveUI
