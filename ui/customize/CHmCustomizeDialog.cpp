/*
 * Shows the menus, tool bars, shortcut keys and workspaces in a tree and edits the chosen one on a
 * page beside it. Edits go straight to m_session, which answers with a refusal text or an empty
 * string; when the structure changes, the tree is built anew and the selection is found again.
 * m_nodes ties the tree items to the objects behind them, and m_filling marks the times when the
 * code, not the user, changes the widgets. Apply and OK save the session, while Cancel and the
 * destructor revert it.
 */
#include "ui/customize/CHmCustomizeDialog.h"

#include "command/CHmCommandContextImpl.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The values are indexes into m_pages, so they must follow the order in which the constructor adds
// the pages: label 0, command 1, shortcut 2, workspace 3.
enum Page { kEmptyPage, kCommandPage, kShortcutPage, kWorkspacePage };

// A menu title as the user reads it: without marks and accelerator ampersands.
QString PlainLabel(const QString& name)
{
    QString label = HmSplitMenuLabel(name, nullptr, nullptr);
    // Drops an ampersand that is not followed by another. "&File" becomes "File"; in "Cut &&
    // Paste" the first one stays and the second goes, leaving "Cut & Paste".
    label.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return label;
}

// Where an item stands in the tree, by the texts from the top.
QString TreePath(const QTreeWidgetItem* item)
{
    // Fill makes new tree items, so open branches are recognised by their texts: a menu called
    // File gives the lines group title, Menus and File. Siblings with equal texts share a path and
    // are opened together.
    QString path;
    for (; item; item = item->parent())
        path.prepend(item->text(0) + QLatin1Char('\n'));
    return path;
}

QString GroupTitle(const CHmUIGroupImpl& group)
{
    return group.GetName().isEmpty() ? group.GetId() : group.GetName();
}

QString ShortcutText(const CHmUIAcceleratorImpl& shortcut)
{
    const CHmUIItemDefinitionImpl* definition = shortcut.GetDefinition().get();
    return shortcut.key.toString(QKeySequence::NativeText) + QStringLiteral("   ") +
           (definition ? definition->GetName() : shortcut.GetName());
}

// A key field that Tab and Shift+Tab leave, as they leave every other
// field: the dialog can be gone through from the keyboard, and Tab alone is
// no key to give a command.
class KeyField : public QKeySequenceEdit
{
public:
    using QKeySequenceEdit::QKeySequenceEdit;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // With Ctrl, Alt or Meta held, Tab still goes to the base class as a key to record.
            // Shift is not in the mask, because Shift+Tab has to move the focus too.
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier. Both go
                // backwards; only Tab without Shift goes forwards.
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QKeySequenceEdit::event(event);
    }
};

void CustomizeCommand(OdEdCommandContext*)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    CHmUIImpl* ui = HmLiveUI::Manager();
    // Typing the command is subject to the same conditions as HmCustomize::CanShowDialog, and
    // needs a manager as well, since the dialog takes it by reference. Otherwise a line is printed
    // and nothing opens.
    if (!window || !ui || !HmCustomize::CanShowDialog()) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmString(QCoreApplication::translate(
                "CHmCustomizeDialog", "The Customize Interface dialog needs the main window.")));
        return;
    }
    CHmCustomizeDialog dialog(*ui, window);
    dialog.exec();
}

} // namespace

// Builds the tree on the left, the pages on the right, then the message line and the buttons. The
// tree's selection signal is connected only when all pages exist, because ShowNode writes into
// their widgets.
CHmCustomizeDialog::CHmCustomizeDialog(CHmUIImpl& ui, QWidget* parent) : QDialog(parent), m_session(ui)
{
    setObjectName(QStringLiteral("CHmCustomizeDialog"));
    setWindowTitle(tr("Customize Interface"));
    resize(820, 560);

    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* treeLabel = new QLabel(tr("Customi&zations:"), left);
    leftLayout->addWidget(treeLabel);
    m_tree = new QTreeWidget(left);
    m_tree->setHeaderHidden(true);
    treeLabel->setBuddy(m_tree);
    leftLayout->addWidget(m_tree);
    auto* newCommand = new QPushButton(tr("New Command"), left);
    newCommand->setObjectName(QStringLiteral("newCommand"));
    leftLayout->addWidget(newCommand);
    connect(newCommand, &QPushButton::clicked, this, &CHmCustomizeDialog::NewCommand);
    auto* moves = new QHBoxLayout;
    auto* moveUp = new QPushButton(tr("Move &Up"), left);
    auto* moveDown = new QPushButton(tr("Move Do&wn"), left);
    moveUp->setToolTip(tr("Moves the chosen menu entry or tool-bar button before the one above it."));
    moveDown->setToolTip(tr("Moves the chosen menu entry or tool-bar button after the one below it."));
    moves->addWidget(moveUp);
    moves->addWidget(moveDown);
    leftLayout->addLayout(moves);
    connect(moveUp, &QPushButton::clicked, this, &CHmCustomizeDialog::MoveEntryUp);
    connect(moveDown, &QPushButton::clicked, this, &CHmCustomizeDialog::MoveEntryDown);

    m_pages = new QStackedWidget(splitter);
    m_pages->addWidget(new QLabel(tr("Choose a command or a shortcut key."), m_pages));

    auto* command = new QWidget(m_pages);
    auto* form = new QFormLayout(command);
    m_name = new QLineEdit(command);
    m_macro = new QLineEdit(command);
    m_description = new QLineEdit(command);
    m_smallIcon = new QLabel(command);
    m_largeIcon = new QLabel(command);
    // A long file name does not widen the dialog; the tip shows it whole.
    for (QLabel* label : {m_smallIcon, m_largeIcon})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Macro:"), m_macro);
    form->addRow(tr("Description:"), m_description);
    // editingFinished comes on Enter and on loss of focus. A click on a button does not move the
    // focus on every platform, so the handlers that depend on the fields call CommitFields
    // themselves.
    for (QLineEdit* edit : {m_name, m_macro, m_description})
        connect(edit, &QLineEdit::editingFinished, this, &CHmCustomizeDialog::OnFieldEdited);
    const auto addRow = [command, form](const QString& label, QWidget* field, const QString& button) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        auto* push = new QPushButton(button, command);
        row->addWidget(push);
        form->addRow(label, row);
        return push;
    };
    // Last in the keyboard's round, after the dialog's own buttons.
    QPushButton* chooseSmall = addRow(tr("Small icon:"), m_smallIcon, tr("Choose &Small Icon..."));
    QPushButton* chooseLarge = addRow(tr("Large icon:"), m_largeIcon, tr("Choose &Large Icon..."));
    connect(chooseSmall, &QPushButton::clicked, this, [this] { ChooseIcon(false); });
    connect(chooseLarge, &QPushButton::clicked, this, [this] { ChooseIcon(true); });
    m_newKey = new KeyField(command);
    connect(addRow(tr("Shortcut key:"), m_newKey, tr("Assign")), &QPushButton::clicked, this,
            &CHmCustomizeDialog::AssignShortcut);
    m_toolbars = new QComboBox(command);
    connect(addRow(tr("Tool bar:"), m_toolbars, tr("Add to Tool Bar")), &QPushButton::clicked, this,
            &CHmCustomizeDialog::AddToToolbar);
    m_menus = new QComboBox(command);
    connect(addRow(tr("Menu:"), m_menus, tr("Add to Menu")), &QPushButton::clicked, this,
            &CHmCustomizeDialog::AddToMenu);
    auto* commandButtons = new QHBoxLayout;
    auto* removeEntry = new QPushButton(tr("Remove Entry"), command);
    removeEntry->setToolTip(tr("Takes the chosen menu entry or tool-bar button out; the command stays."));
    auto* deleteCommand = new QPushButton(tr("Delete Command"), command);
    commandButtons->addWidget(removeEntry);
    commandButtons->addWidget(deleteCommand);
    commandButtons->addStretch(1);
    form->addRow(commandButtons);
    connect(removeEntry, &QPushButton::clicked, this, &CHmCustomizeDialog::RemoveEntry);
    connect(deleteCommand, &QPushButton::clicked, this, &CHmCustomizeDialog::DeleteCommand);
    m_pages->addWidget(command);

    auto* shortcut = new QWidget(m_pages);
    auto* shortcutForm = new QFormLayout(shortcut);
    m_shortcutKey = new KeyField(shortcut);
    m_shortcutCommand = new QLabel(shortcut);
    shortcutForm->addRow(tr("Key:"), m_shortcutKey);
    shortcutForm->addRow(tr("Command:"), m_shortcutCommand);
    auto* shortcutButtons = new QHBoxLayout;
    auto* change = new QPushButton(tr("Change Key"), shortcut);
    auto* remove = new QPushButton(tr("Remove"), shortcut);
    shortcutButtons->addWidget(change);
    shortcutButtons->addWidget(remove);
    shortcutButtons->addStretch(1);
    shortcutForm->addRow(shortcutButtons);
    connect(change, &QPushButton::clicked, this, &CHmCustomizeDialog::ChangeShortcut);
    connect(remove, &QPushButton::clicked, this, &CHmCustomizeDialog::RemoveShortcut);
    m_pages->addWidget(shortcut);

    auto* workspace = new QWidget(m_pages);
    auto* workspaceLayout = new QVBoxLayout(workspace);
    auto* shownLabel = new QLabel(tr("S&hown menus and tool bars:"), workspace);
    workspaceLayout->addWidget(shownLabel);
    m_workspaceItems = new QListWidget(workspace);
    shownLabel->setBuddy(m_workspaceItems);
    workspaceLayout->addWidget(m_workspaceItems, 1);
    m_statusBar = new QCheckBox(tr("Status &bar"), workspace);
    workspaceLayout->addWidget(m_statusBar);
    connect(m_workspaceItems, &QListWidget::itemChanged, this, &CHmCustomizeDialog::OnWorkspaceItemChanged);
    connect(m_statusBar, &QCheckBox::toggled, this, &CHmCustomizeDialog::OnStatusBarToggled);
    m_pages->addWidget(workspace);
    splitter->setStretchFactor(1, 1);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         this);
    // Enter in a field is OK.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHmCustomizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHmCustomizeDialog::reject);
    // The button ignores the result of Apply(): the message line shows a failure and the dialog
    // stays open either way. OK goes through accept(), which does look at it.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CHmCustomizeDialog::Apply);
    layout->addWidget(buttons);
    QWidget* last = buttons->button(QDialogButtonBox::Apply);
    // Each call continues from the widget set by the one before, giving the chain Apply, Move Up,
    // Move Down, small icon, large icon.
    for (QWidget* next : std::initializer_list<QWidget*> {moveUp, moveDown, chooseSmall, chooseLarge}) {
        setTabOrder(last, next);
        last = next;
    }

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CHmCustomizeDialog::OnCurrentChanged);
    Fill();
    // The keys choose in the tree first.
    m_tree->setFocus();
}

CHmCustomizeDialog::~CHmCustomizeDialog()
{
    // Hiding the dialog as it goes takes the focus from a field, whose
    // "editing finished" would otherwise reach this half-destroyed dialog.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->disconnect(this);
    // Closed without OK or Cancel (the window destroyed): nothing half-made stays.
    if (m_session.Revert())
        RebuildLive();
}

// ---- the tree -------------------------------------------------------------------------------

QTreeWidgetItem* CHmCustomizeDialog::AddNode(QTreeWidgetItem* parent, const QString& text, const Node& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    m_nodes[item] = node;
    return item;
}

// Adds a list and, by recursion, the sub-items below it. owner is the item these sub-items belong
// to, null for the top lists of a group, and that difference decides whether an entry can be
// moved.
template <class Item>
void CHmCustomizeDialog::AddItems(QTreeWidgetItem* parent, CHmUIGroupImpl* group, CHmUIItemList<Item>& items,
                                  const std::shared_ptr<Item>& owner)
{
    for (const std::shared_ptr<Item>& item : items.Items()) {
        Node node;
        node.group = group;
        if (item->GetDefinition()) {
            node.kind = Kind::Definition;
            node.definition = item->GetDefinition().ptr();
        }
        // The closures hide whether the entry belongs to a menu or a tool bar, so Node needs no
        // template parameter. They hold the item and its owner by shared pointer, but the group
        // and the list by plain address, so they are good only while those stand; Fill makes new
        // ones.
        node.removeEntry = [group, holder = &items, owner, item](CHmCustomizeSession& session) {
            return session.RemoveEntry(group, *holder, owner, item);
        };
        // Menus and tool bars of their own are placed by the workspaces.
        if (owner)
            node.moveEntry = [group, holder = &items, item](CHmCustomizeSession& session, int step) {
                return session.MoveEntry(group, *holder, item, step);
            };
        // Just an address to compare with, used to find the same entry after a refill, when the
        // tree item and its node are new. One command can stand in several menus, so the
        // definition alone would not tell which entry was chosen.
        node.entry = item.get();
        const QString text = item->IsSeparator() ? QStringLiteral("--") : PlainLabel(item->GetName());
        AddItems(AddNode(parent, text, node), group, item->GetSubItems(), item);
    }
}

void CHmCustomizeDialog::Fill()
{
    // Clearing the tree changes the current item and would run OnCurrentChanged while items and
    // nodes are out of step; the flag holds that handler off until the tree is whole.
    m_filling = true;
    // What the user opened stays open.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(TreePath(*it));
    m_tree->clear();
    // The keys point to the tree items deleted just above, so both are cleared together. Pointers
    // got from Current() die here as well: callers copy what they need before they call Fill.
    m_nodes.clear();
    for (CHmUIGroupImpl* group : m_session.GroupList()) {
        Node groupNode;
        groupNode.group = group;
        QTreeWidgetItem* top = AddNode(nullptr, GroupTitle(*group), groupNode);
        QTreeWidgetItem* commands = AddNode(top, tr("Commands"), groupNode);
        for (const auto& definition : group->GetDefinitions().Items()) {
            if (definition->IsTransient())
                continue;
            QTreeWidgetItem* item =
                AddNode(commands, definition->GetName().isEmpty() ? definition->GetId() : definition->GetName(),
                        Node {Kind::Definition, group, definition, nullptr, {}, {}});
            item->setToolTip(0, definition->GetId());
            item->setIcon(0, definition->GetSmallIcon());
        }
        // Commands are sorted to be found by name. Menus and tool bars keep their list order,
        // which is what the Move buttons change.
        commands->sortChildren(0, Qt::AscendingOrder);
        AddItems(AddNode(top, tr("Menus"), groupNode), group, group->GetMenus(),
                 std::shared_ptr<CHmUIMenuItemImpl>());
        AddItems(AddNode(top, tr("Tool Bars"), groupNode), group, group->GetToolbars(),
                 std::shared_ptr<CHmUIToolbarItemImpl>());
        QTreeWidgetItem* keys = AddNode(top, tr("Shortcut Keys"), groupNode);
        for (const auto& shortcut : group->GetAccelerators().Items())
            AddNode(keys, ShortcutText(*shortcut), Node {Kind::Shortcut, group, nullptr, shortcut, {}, {}});
        top->setExpanded(true);
    }
    const std::vector<CHmUIWorkspaceImpl*> workspaces = m_session.GetUI().WorkspaceList();
    if (!workspaces.empty()) {
        QTreeWidgetItem* top = AddNode(nullptr, tr("Workspaces"), Node());
        for (CHmUIWorkspaceImpl* workspace : workspaces) {
            Node node;
            node.kind = Kind::Workspace;
            node.workspace = workspace;
            AddNode(top, workspace->GetName(), node);
        }
    }
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (expanded.contains(TreePath(*it)))
            (*it)->setExpanded(true);
    // Callers choose their node after Fill has returned, with the flag down, so that the selection
    // change made by SelectWhere is acted on by OnCurrentChanged.
    m_filling = false;
    ShowNode(Current());
}

const CHmCustomizeDialog::Node* CHmCustomizeDialog::Current() const
{
    // With nothing chosen currentItem() is null, which is no key, and the answer is null. Any
    // other answer points into m_nodes and lasts until the next Fill.
    const auto found = m_nodes.find(m_tree->currentItem());
    return found == m_nodes.end() ? nullptr : &found->second;
}

bool CHmCustomizeDialog::SelectWhere(const std::function<bool(const Node&)>& match)
{
    // Commands are listed before the menus and tool bars that use them.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const auto found = m_nodes.find(*it);
        if (found != m_nodes.end() && match(found->second)) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

bool CHmCustomizeDialog::SelectDefinition(const CHmUIGroupImpl* group, const QString& id)
{
    return SelectWhere([group, &id](const Node& node) {
        return node.kind == Kind::Definition && node.group == group && node.definition->GetId() == id;
    });
}

bool CHmCustomizeDialog::SelectShortcut(const CHmUIGroupImpl* group, const QKeySequence& key)
{
    return SelectWhere([group, &key](const Node& node) {
        return node.kind == Kind::Shortcut && node.group == group && node.shortcut->key == key;
    });
}

// The arguments must not refer into m_nodes, which Fill empties; callers hand in copies of their
// own. A shortcut, if given, decides the match. A null definition, as after removing a separator,
// matches no node and leaves nothing chosen.
void CHmCustomizeDialog::RefillKeeping(const CHmUIDefinitionPtr& definition,
                                       const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut)
{
    Fill();
    SelectWhere([&](const Node& node) {
        return shortcut ? node.shortcut == shortcut : node.kind == Kind::Definition && node.definition == definition;
    });
}

// ---- the fields -----------------------------------------------------------------------------

void CHmCustomizeDialog::ShowNode(const Node* node)
{
    // Changing the page can take the focus from a field, whose editingFinished would then commit
    // the old texts to the newly chosen command; the flag keeps OnFieldEdited out.
    m_filling = true;
    if (!node || node->kind == Kind::Other) {
        m_pages->setCurrentIndex(kEmptyPage);
    } else if (node->kind == Kind::Workspace) {
        m_pages->setCurrentIndex(kWorkspacePage);
        ShowWorkspace(*node->workspace);
    } else if (node->kind == Kind::Shortcut) {
        m_pages->setCurrentIndex(kShortcutPage);
        m_shortcutKey->setKeySequence(node->shortcut->key);
        const CHmUIItemDefinitionImpl* definition = node->shortcut->GetDefinition().get();
        // An unresolved shortcut shows the reference it keeps in place of a name and macro.
        m_shortcutCommand->setText(definition ? definition->GetName() + QStringLiteral(" (") +
                                                    definition->GetCommand() + QLatin1Char(')')
                                              : node->shortcut->GetDefinitionReference());
    } else {
        m_pages->setCurrentIndex(kCommandPage);
        CHmUIItemDefinitionImpl& definition = *node->definition;
        m_name->setText(definition.GetName());
        m_macro->setText(definition.GetCommand());
        m_description->setText(definition.GetDescription());
        m_smallIcon->setText(definition.GetSmallIconName());
        m_largeIcon->setText(definition.GetIconName());
        m_smallIcon->setToolTip(definition.GetSmallIconName());
        m_largeIcon->setToolTip(definition.GetIconName());
        m_newKey->clear();
        // Where the command may be added: the tool bars and menus of its group.
        m_toolbars->clear();
        // Each combo box and its vector are filled in step, so a row's index is also the index of
        // its choice; AddToToolbar and AddToMenu rely on this.
        m_toolbarChoices.clear();
        m_menus->clear();
        m_menuChoices.clear();
        if (CHmUIGroupImpl* group = definition.GetGroup()) {
            for (const auto& toolbar : group->GetToolbars().Items()) {
                m_toolbars->addItem(toolbar->GetName());
                m_toolbarChoices.push_back(toolbar);
            }
            // A std::function, because the lambda has to call itself. A top-level menu is listed
            // even when empty, but deeper down an item without sub-items is a plain entry and is
            // skipped. "&File" holding a filled "&Export" gives "File" and "File > Export".
            std::function<void(const CHmUIMenuItemCollectionImpl&, const QString&)> menus =
                [&](const CHmUIMenuItemCollectionImpl& list, const QString& path) {
                    for (const auto& menu : list.Items()) {
                        if (!path.isEmpty() && menu->GetSubItems().GetCount() == 0)
                            continue;
                        const QString title = path + PlainLabel(menu->GetName());
                        m_menus->addItem(title);
                        m_menuChoices.push_back(menu);
                        menus(menu->GetSubItems(), title + QStringLiteral(" > "));
                    }
                };
            menus(group->GetMenus(), QString());
        }
    }
    m_filling = false;
}

void CHmCustomizeDialog::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_filling)
        return;
    // The fields of the command left behind are taken first.
    const auto left = m_nodes.find(previous);
    // The fields still show the previous command, as ShowNode has not run yet. A refused edit
    // leaves its message, but the selection moves on all the same.
    if (left != m_nodes.end() && left->second.kind == Kind::Definition)
        TakeFields(CHmUIDefinitionPtr(left->second.definition));
    const auto found = m_nodes.find(current);
    ShowNode(found == m_nodes.end() ? nullptr : &found->second);
}

void CHmCustomizeDialog::OnFieldEdited()
{
    if (!m_filling)
        CommitFields();
}

bool CHmCustomizeDialog::CommitFields()
{
    const Node* node = Current();
    // No command on show means nothing to take, which counts as success, so callers can ask
    // without looking at the page first.
    if (!node || node->kind != Kind::Definition)
        return true;
    return TakeFields(node->definition);
}

bool CHmCustomizeDialog::TakeFields(const CHmUIDefinitionPtr& definition)
{
    const QString before = definition->GetName();
    if (!Report(m_session.EditDefinition(definition, m_name->text(), m_macro->text(), m_description->text())))
        return false;
    if (definition->GetName() == before)
        return true;
    // The tree is relabelled where it stands (refilling it would move what
    // the user is about to click).
    for (const auto& entry : m_nodes) {
        auto* item = const_cast<QTreeWidgetItem*>(entry.first);
        const Node& node = entry.second;
        // Shortcut rows are composed anew. A menu entry with a label of its own does not match the
        // old name and keeps that label. The order under Commands is not renewed until the next
        // Fill.
        if (node.kind == Kind::Shortcut && node.shortcut->GetDefinition().get() == definition.get())
            item->setText(0, ShortcutText(*node.shortcut));
        else if (node.kind == Kind::Definition && node.definition == definition && item->text(0) == before)
            item->setText(0, definition->GetName());
    }
    return true;
}

bool CHmCustomizeDialog::Report(const QString& refusal)
{
    // An empty text means that the session accepted the edit, and setting it also wipes the
    // message of an earlier refusal. The result lets callers use an edit as a condition.
    m_message->setText(refusal);
    return refusal.isEmpty();
}

// ---- edits ----------------------------------------------------------------------------------

void CHmCustomizeDialog::NewCommand()
{
    if (!CommitFields())
        return;
    const Node* node = Current();
    // A workspace row, or no choice at all, has no group; the main group then takes the new
    // command.
    CHmUIGroupImpl* group = node && node->group ? node->group : m_session.GetUI().GetMainGroup();
    if (!group) {
        Report(tr("No customization group is loaded."));
        return;
    }
    const auto& all = group->GetDefinitions().Items();
    QString name;
    // A name already taken is cleared again, which keeps the loop going: with "Command 1" and
    // "Command 2" in the group, the third round gives "Command 3".
    for (int n = 1; name.isEmpty(); ++n) {
        name = tr("Command %1").arg(n);
        if (std::any_of(all.begin(), all.end(), [&name](const CHmUIDefinitionPtr& d) { return d->GetName() == name; }))
            name.clear();
    }
    CHmUIDefinitionPtr made;
    if (!Report(m_session.AddDefinition(*group, name, QStringLiteral("^C^C"), QString(), &made)))
        return;
    RefillKeeping(made, nullptr);
    // With the whole name selected, the first character typed replaces it.
    m_name->setFocus();
    m_name->selectAll();
}

void CHmCustomizeDialog::AssignShortcut()
{
    const QKeySequence key = m_newKey->keySequence();
    const CHmUIDefinitionPtr definition = CommittedDefinition();
    if (definition && Report(m_session.AssignShortcut(*definition->GetGroup(), definition, key)))
        RefillKeeping(definition, nullptr);
}

std::shared_ptr<CHmUIAcceleratorImpl> CHmCustomizeDialog::CurrentShortcut()
{
    const Node* node = Current();
    // Returned as a shared copy, so the shortcut outlives the node that Fill throws away.
    if (node && node->kind == Kind::Shortcut)
        return node->shortcut;
    Report(tr("Choose a shortcut key first."));
    return nullptr;
}

void CHmCustomizeDialog::ChangeShortcut()
{
    const auto shortcut = CurrentShortcut();
    if (shortcut && Report(m_session.ChangeShortcut(shortcut, m_shortcutKey->keySequence())))
        RefillKeeping(nullptr, shortcut);
}

void CHmCustomizeDialog::RemoveShortcut()
{
    const auto shortcut = CurrentShortcut();
    // No row is looked for afterwards, since the shortcut is gone; Fill ends by showing the page
    // of whatever is current, or the empty page.
    if (shortcut && Report(m_session.RemoveShortcut(shortcut)))
        Fill();
}

// The command the fields show, after they were taken; null with the reason shown.
CHmUIDefinitionPtr CHmCustomizeDialog::CommittedDefinition()
{
    if (!CommitFields())
        return nullptr;
    const Node* node = Current();
    if (!node || node->kind != Kind::Definition) {
        Report(tr("Choose a command first."));
        return nullptr;
    }
    return node->definition;
}

void CHmCustomizeDialog::AddToToolbar()
{
    // Chosen before the fields are taken: taking a new name fills the lists again.
    const int index = m_toolbars->currentIndex();
    // An empty combo box has index -1. That gives a null choice here and the request to choose a
    // tool bar below, once the fields have been taken.
    const auto toolbar = index >= 0 && size_t(index) < m_toolbarChoices.size() ? m_toolbarChoices[size_t(index)]
                                                                               : nullptr;
    const CHmUIDefinitionPtr definition = CommittedDefinition();
    if (!definition)
        return;
    if (Report(toolbar ? m_session.AddToToolbar(toolbar, definition) : tr("Choose a tool bar.")))
        RefillKeeping(definition, nullptr);
}

void CHmCustomizeDialog::AddToMenu()
{
    const int index = m_menus->currentIndex();
    const auto menu = index >= 0 && size_t(index) < m_menuChoices.size() ? m_menuChoices[size_t(index)] : nullptr;
    const CHmUIDefinitionPtr definition = CommittedDefinition();
    if (!definition)
        return;
    if (Report(menu ? m_session.AddToMenu(menu, definition) : tr("Choose a menu.")))
        RefillKeeping(definition, nullptr);
}

void CHmCustomizeDialog::RemoveEntry()
{
    if (!CommitFields())
        return;
    const Node* node = Current();
    // Rows under Commands and Shortcut Keys have no such closure, so the entry must be chosen
    // where it stands in a menu or tool bar.
    if (!node || !node->removeEntry) {
        Report(tr("Choose a menu entry or a tool-bar button first."));
        return;
    }
    // Copied first, as the refill destroys the node. The choice then falls on the first row with
    // this definition, normally the command itself under Commands.
    const CHmUIDefinitionPtr definition = node->definition;
    if (Report(node->removeEntry(m_session)))
        RefillKeeping(definition, nullptr);
}

void CHmCustomizeDialog::DeleteCommand()
{
    // The fields are committed first, so a refused edit also stops the deletion. A menu entry
    // stands for its command here: with one chosen, the request is for the command, not just that
    // entry.
    const CHmUIDefinitionPtr definition = CommittedDefinition();
    if (definition && Report(m_session.DeleteDefinition(definition)))
        Fill();
}

void CHmCustomizeDialog::MoveEntry(int step)
{
    if (!CommitFields())
        return;
    const Node* node = Current();
    // Menus and tool bars at the top of a group have no move closure, as AddItems gives one only
    // to items with an owner.
    if (!node || !node->moveEntry) {
        Report(tr("Choose a menu entry or a tool-bar button first."));
        return;
    }
    // Read before Fill discards the node. It is compared and never followed, and it is not null
    // here, since AddItems sets it wherever it sets moveEntry.
    const void* entry = node->entry;
    if (!Report(node->moveEntry(m_session, step)))
        return;
    Fill();
    SelectWhere([entry](const Node& candidate) { return candidate.entry == entry; });
}

void CHmCustomizeDialog::ChooseIcon(bool large)
{
    const CHmUIDefinitionPtr definition = CommittedDefinition();
    CHmSystemServices* services = GetHmSystemServices();
    if (!definition || !services)
        return;
    CHmFileDialogRequest request;
    request.title = CHmString(large ? tr("Choose Large Icon") : tr("Choose Small Icon"));
    request.filter = CHmString(tr("Images (*.png *.svg *.bmp *.ico *.jpg *.jpeg *.xpm);;All files (*)"));
    const QString current = large ? definition->GetIconName() : definition->GetSmallIconName();
    // Only an absolute path names a place to start from; for any other icon name the request's
    // folder is left unset.
    if (QFileInfo(current).isAbsolute())
        request.folder = CHmString(current);
    CHmString chosen;
    if (services->GetFileName(&chosen, request) != 5100)
        return;
    const Node* node = Current();
    // Null for a row under Commands. A menu entry shares its definition with that row, so without
    // the address the choice would jump from the menu to the command.
    const void* entry = node ? node->entry : nullptr;
    if (!Report(m_session.EditIcon(definition, large, chosen.qstring())))
        return;
    // The tree shows the new icon; the entry or command chosen stays chosen.
    Fill();
    SelectWhere([entry, &definition](const Node& candidate) {
        return entry ? candidate.entry == entry
                     : candidate.kind == Kind::Definition && candidate.definition == definition;
    });
}

void CHmCustomizeDialog::ShowWorkspace(CHmUIWorkspaceImpl& workspace)
{
    // Clearing the list and setting check marks would otherwise reach OnWorkspaceItemChanged and
    // OnStatusBarToggled as if the user had done it. The blockers lift when the function ends.
    const QSignalBlocker blockList(m_workspaceItems);
    const QSignalBlocker blockBar(m_statusBar);
    m_workspaceItems->clear();
    m_workspaceMenus.clear();
    m_workspaceToolbars.clear();
    const auto shows = [](auto& roots, const auto& item) {
        // The roots are weak pointers: one whose item is gone locks to null and equals no item of
        // a loaded group.
        return std::any_of(roots.begin(), roots.end(), [&item](const auto& root) { return root.lock() == item; });
    };
    const auto add = [this](const QString& text, bool shown) {
        auto* row = new QListWidgetItem(text, m_workspaceItems);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    };
    // The menus of all groups come first, then the tool bars of all groups. The change handler has
    // just the row number to go by, so this order and the two vectors must stay in step with it.
    for (CHmUIGroupImpl* group : m_session.GroupList())
        for (const auto& menu : group->GetMenus().Items()) {
            add(tr("Menu %1").arg(PlainLabel(menu->GetName())), shows(workspace.GetRootMenuItems(), menu));
            m_workspaceMenus.push_back(menu);
        }
    for (CHmUIGroupImpl* group : m_session.GroupList())
        for (const auto& toolbar : group->GetToolbars().Items()) {
            add(tr("Tool bar %1").arg(toolbar->GetName()), shows(workspace.GetRootToolbarItems(), toolbar));
            m_workspaceToolbars.push_back(toolbar);
        }
    m_statusBar->setChecked(workspace.IsStatusBarVisible());
}

void CHmCustomizeDialog::OnWorkspaceItemChanged(QListWidgetItem* item)
{
    const Node* node = Current();
    if (m_filling || !node || node->kind != Kind::Workspace)
        return;
    // Rows from the number of menus onwards are tool bars: with 5 menus, row 7 is entry 2 of
    // m_workspaceToolbars. There at() throws on a bad index instead of reading past the end.
    const size_t row = size_t(m_workspaceItems->row(item));
    const bool shown = item->checkState() == Qt::Checked;
    const QString refusal =
        row < m_workspaceMenus.size()
            ? m_session.ShowInWorkspace(*node->workspace, m_workspaceMenus[row], shown)
            : m_session.ShowInWorkspace(*node->workspace, m_workspaceToolbars.at(row - m_workspaceMenus.size()), shown);
    Report(refusal);
}

void CHmCustomizeDialog::OnStatusBarToggled(bool shown)
{
    const Node* node = Current();
    if (!m_filling && node && node->kind == Kind::Workspace)
        Report(m_session.ShowStatusBar(*node->workspace, shown));
}

// ---- closing --------------------------------------------------------------------------------

void CHmCustomizeDialog::RebuildLive()
{
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        HmLiveUI::RebuildAll(m_session.GetUI(), *window);
}

bool CHmCustomizeDialog::Apply()
{
    // An edit still standing in a field is taken first; if it is refused, nothing is saved and OK
    // keeps the dialog open.
    if (!CommitFields())
        return false;
    // No changes count as success, so OK can close without writing files or rebuilding the live
    // menus.
    if (!m_session.HasChanges())
        return true;
    QStringList errors;
    if (!m_session.Apply(&errors)) {
        Report(tr("The changes were not saved; the files are as they were.") + QLatin1Char('\n') +
               errors.join(QLatin1Char('\n')));
        return false;
    }
    Report(QString());
    RebuildLive();
    return true;
}

void CHmCustomizeDialog::accept()
{
    if (Apply())
        QDialog::accept();
}

void CHmCustomizeDialog::reject()
{
    // Esc and the window's close button come here too, through QDialog. The fields are not
    // committed first, and the live menus are rebuilt only when Revert returns true.
    if (m_session.Revert())
        RebuildLive();
    QDialog::reject();
}

// ---- the command ----------------------------------------------------------------------------

namespace HmCustomize {

bool CanShowDialog()
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window || !window->isVisible())
        return false;
    // A null context counts as no script running. During a script the answer is no, as a modal
    // dialog would wait for the user.
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(HmUI::ActiveDocument());
    return !context || !context->IsScriptRunning();
}

void RegisterCommand()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    // A second call finds the command by its global name and adds nothing.
    if (!stack.isNull() && stack->lookupCmd(OdString(u"_CUSTOMIZE"), OdEdCommandStack::kGlobalName).isNull())
        stack->addCommand(OdEdFunctionCommand::createObject(OdString(u"HMUserInterface"), OdString(u"_CUSTOMIZE"),
                                                            OdString(u"CUSTOMIZE"), OdEdCommand::kNoDocument,
                                                            &CustomizeCommand)
                              .get());
}

} // namespace HmCustomize
