/*
 * Lets the user show and hide the main window's tool bars from a check list, and registers the
 * commands of the live interface. ToolbarsCommand builds the dialog afresh on each run, so the
 * rows reflect the tool bars that exist then. Each tick takes effect at once through
 * OnItemChanged, which leaves the Close button nothing to apply. InstallLiveServices hooks this
 * command and the other live services into the program.
 */
#include "ui/live/CHmToolbarsDialog.h"

#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/commandwindow/CHmOptionToolBar.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customize/CHmCustomizeDialog.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/live/CHmTabletMenus.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Holds the row's index into m_toolbars, so a row finds its tool bar without relying on the title.
constexpr int kToolbarRole = Qt::UserRole + 1;

void ToolbarsCommand(OdEdCommandContext*)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window)
        return;
    CHmToolbarsDialog dialog(*window, window);
    dialog.exec();
}

} // namespace

CHmToolbarsDialog::CHmToolbarsDialog(CHmMainWindowImpl& window, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CHmToolbarsDialog"));
    setWindowTitle(tr("Toolbars"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box emits rejected when it is clicked.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);

    QList<CHmToolBarImpl*> toolbars = window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly);
    // The stable sort keeps tool bars with equal titles in the order they were found.
    std::stable_sort(toolbars.begin(), toolbars.end(), [](const CHmToolBarImpl* a, const CHmToolBarImpl* b) {
        return a->windowTitle().localeAwareCompare(b->windowTitle()) < 0;
    });
    for (CHmToolBarImpl* toolbar : toolbars) {
        if (toolbar->windowTitle().isEmpty())
            continue;
        auto* item = new QListWidgetItem(toolbar->windowTitle(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // isHidden tells the tool bar's own setting; isVisible would also be false while the main
        // window isn't on screen.
        item->setCheckState(toolbar->isHidden() ? Qt::Unchecked : Qt::Checked);
        item->setData(kToolbarRole, int(m_toolbars.size()));
        m_toolbars.emplace_back(toolbar);
    }
    // Connected only after the rows are filled, since setting their check state and data emits
    // itemChanged too.
    connect(m_list, &QListWidget::itemChanged, this, &CHmToolbarsDialog::OnItemChanged);
}

void CHmToolbarsDialog::OnItemChanged(QListWidgetItem* item)
{
    const int row = item->data(kToolbarRole).toInt();
    // A rebuild of the interface while the dialog shows may have taken the tool bar.
    CHmToolBarImpl* toolbar = row >= 0 && size_t(row) < m_toolbars.size() ? m_toolbars[size_t(row)].data() : nullptr;
    if (!toolbar)
        return;
    const bool shown = item->checkState() == Qt::Checked;
    // The workspace hears of it and the widget follows the workspace. A bar
    // the workspace already lists or leaves out (the start-up menu's while a
    // drawing is open), or one built for no item, shows as it is told.
    if (CHmToolBarItem* model = toolbar->GetItem())
        model->SetShown(shown);
    // Equal values mean a mismatch: hidden (true) while it should show (true), or visible (false)
    // while it should not (false). The qualified call goes straight to QToolBar's setVisible, past
    // any override in CHmToolBarImpl.
    if (toolbar->isHidden() == shown)
        toolbar->QToolBar::setVisible(shown);
}

namespace HmLiveUI {

void InstallLiveServices()
{
    // The manager is looked up each time keywords are built, not captured, so the builder keeps no
    // pointer to it. Without one it returns false.
    CHmOptionToolBar::SetKeywordBuilder([](QList<QAction*>& actions, QObject* parent) {
        CHmUIImpl* ui = Manager();
        return ui && ui->BuildKeywordMenu(actions, true, parent);
    });
    // A command is added only when its global name isn't on the stack yet, so a repeated call adds
    // no second one.
    OdEdCommandStackPtr stack = odedRegCmds();
    // TBCONFIG, the tool-bar configuration modules ask for, is the same
    // dialog.
    for (const auto& [global, local] : {std::pair{u"_TOOLBARS", u"TOOLBARS"}, std::pair{u"_TBCONFIG", u"TBCONFIG"}})
        if (!stack.isNull() && stack->lookupCmd(OdString(global), OdEdCommandStack::kGlobalName).isNull())
            stack->addCommand(OdEdFunctionCommand::createObject(OdString(u"HMUserInterface"), OdString(global),
                                                                OdString(local), OdEdCommand::kNoDocument,
                                                                &ToolbarsCommand)
                                  .get());
    HmCustomize::RegisterCommand();
    RegisterInterfaceCommands();
    RegisterCustomizationCommands();
    HmTabletMenus::Follow();
}

} // namespace HmLiveUI
