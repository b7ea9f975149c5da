/*
 * Turns display preferences and customization items into what tool-bar widgets need: icon and
 * button sizes, actions, linked tool bars and arrow pictures. Sizes are read from the preferences
 * at every call, with nothing cached here, so a caller must ask again after a change. An action
 * holds only a weak link to its item and reaches the definition when it runs. Lookups start at the
 * item's own group and widen to its manager.
 */
#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include "kernel/CHmPreferences.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

namespace HmToolMatrix {

bool UseLargeButtons()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    return display && display->GetUseLargeToolbarsButtons();
}

QSize PreferredToolbarIconSize()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    if (!display)
        return QSize();
    const int side = display->GetUseLargeToolbarsButtons() ? display->GetLargeToolbarsIconSize()
                                                           : display->GetSmallToolbarsIconSize();
    return QSize(side, side);
}

QSize ToolbarIconSize()
{
    const QSize preferred = PreferredToolbarIconSize();
    // A default QSize has width -1, so missing preferences and a stored side of 0 both end at 16
    // by 16, while 24 gives 24 by 24.
    return preferred.width() > 0 ? preferred : QSize(16, 16);
}

QSize ToolButtonSize(const QSize& iconSize, bool menuButton)
{
    // The probe is never shown; it lets the current style work out the hint, so a QApplication
    // must exist.
    QToolButton probe;
    probe.setAutoRaise(true);
    probe.setIconSize(iconSize);
    if (menuButton)
        probe.setPopupMode(QToolButton::MenuButtonPopup);
    return probe.sizeHint();
}

QAction* NewButtonAction(const std::shared_ptr<CHmUIToolbarItemImpl>& item, bool large, QObject* parent)
{
    CHmUIItemDefinitionImpl* definition = item ? item->GetDefinition().get() : nullptr;
    // A null item leaves definition null, so the test stops before item is dereferenced.
    if (!definition || item->IsObsolete())
        return nullptr;
    bool disabled = false;
    const QString label = HmSplitMenuLabel(item->GetName(), &disabled, nullptr);
    auto* action = new QAction(label, parent);
    action->setIcon(definition->GetDisplayIcon(large));
    action->setToolTip(label.isEmpty() ? definition->GetName() : label);
    action->setStatusTip(definition->GetDescription());
    HmSetButtonUsable(action, definition, disabled);
    // A strong pointer in the lambda would keep the item alive as long as the action; with this
    // one, a click on a vanished item does nothing.
    std::weak_ptr<CHmUIToolbarItemImpl> weak = item;
    // The command starts once the click is over.
    QObject::connect(
        action, &QAction::triggered, action,
        [weak] {
            if (const auto current = weak.lock())
                HmRunDefinition(current->GetDefinition().get());
        },
        Qt::QueuedConnection);
    return action;
}

CHmUIImpl* ManagerOf(const CHmUIToolbarItemImpl& item)
{
    if (CHmUIGroupImpl* group = item.GetGroup(); group && group->GetManager())
        return group->GetManager();
    return HmLiveUI::Manager();
}

std::shared_ptr<CHmUIToolbarItemImpl> FindLinkedToolbar(const CHmUIToolbarItemImpl& item)
{
    const QString& uid = item.GetLinkedToolbar();
    if (uid.isEmpty())
        return nullptr;
    CHmUIGroupImpl* own = item.GetGroup();
    if (own)
        if (auto found = own->GetToolbars().FindByUid(uid))
            return found;
    if (CHmUIImpl* ui = ManagerOf(item))
        for (CHmUIGroupImpl* group : ui->GroupList(true))
            if (group != own)
                if (auto found = group->GetToolbars().FindByUid(uid))
                    return found;
    return nullptr;
}

bool IsHiddenOnPurpose(const QWidget* widget)
{
    // Qt sets the explicit flag on show() as well as hide(), so both attributes are needed.
    return widget && widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

void SetArrowImage(QToolButton* button, const char* image, Qt::ArrowType fallback)
{
    const QString path = QStringLiteral(":/images/matrixtoolbar/") + QLatin1String(image);
    // An arrow type other than NoArrow is drawn instead of the icon, so each branch resets both
    // and a button can be switched repeatedly.
    if (QFile::exists(path)) {
        button->setArrowType(Qt::NoArrow);
        button->setIcon(QIcon(path));
    } else {
        button->setIcon(QIcon());
        button->setArrowType(fallback);
    }
}

bool ShowStatusTip(const QString& tip)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    return window && window->ShowStatusTip(tip);
}

} // namespace HmToolMatrix
