#pragma once

// What the Tool Matrix and the flyout buttons share: the tool-bar icon size,
// the button actions of customization tool-bar items and finding a linked
// tool bar by its uid.

#include "ui/customization/CHmUIItems.h"

#include <QSize>
#include <Qt>

#include <memory>

class CHmUIImpl;
class QAction;
class QObject;
class QToolButton;
class QWidget;

namespace HmToolMatrix {

// Whether the Display preferences ask for large tool-bar buttons.
bool UseLargeButtons();
// The tool-bar icon size the Display preferences ask for; an invalid size
// without them.
QSize PreferredToolbarIconSize();
// The tool-bar icon size of the Display preferences (16 by 16 without them).
QSize ToolbarIconSize();
// The size hint of a tool button at an icon size, as a menu button or plain.
QSize ToolButtonSize(const QSize& iconSize, bool menuButton);

// The action of a button item (type 0): it shows the item's definition and
// runs it when triggered (the definition as it is then). Null for an item
// without a definition or an obsolete one. The name, when there is one, is
// the tool tip.
QAction* NewButtonAction(const std::shared_ptr<CHmUIToolbarItemImpl>& item, bool large, QObject* parent);

// The tool bar that a flyout item links to: first among its own group's tool
// bars, then in every group of the manager in order. Null when none has the uid.
std::shared_ptr<CHmUIToolbarItemImpl> FindLinkedToolbar(const CHmUIToolbarItemImpl& item);

// The manager that holds a group's items: the group's own, else the one the
// system services registered.
CHmUIImpl* ManagerOf(const CHmUIToolbarItemImpl& item);

// Whether a widget was hidden on purpose (not merely not shown yet because
// its window never was): what "visible to its parent" means in the layouts.
bool IsHiddenOnPurpose(const QWidget* widget);

// Shows one of the Tool Matrix's arrow pictures on a button, or the
// button's own arrow when the picture is not there.
void SetArrowImage(QToolButton* button, const char* image, Qt::ArrowType fallback);

// Puts a status tip on the main window's status bar; false without one.
bool ShowStatusTip(const QString& tip);

} // namespace HmToolMatrix
