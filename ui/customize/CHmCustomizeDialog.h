#pragma once

// The Customize Interface dialog of the "_CUSTOMIZE" command: the loaded
// customization groups as a tree (commands, menus, tool bars, shortcut
// keys) and the workspaces, the selected command's name, macro, description
// and icons (image files the user chooses), the selected shortcut's key, and
// the menus, tool bars and status bar the selected workspace shows. Move Up
// and Move Down reorder menu entries and tool-bar buttons. OK and Apply write
// the changed groups and workspaces to their files and rebuild the live
// menus, tool bars and shortcuts; Cancel undoes every change made since the
// last Apply.

#include "ui/customize/CHmCustomizeSession.h"

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class CHmUIImpl;
class CHmUIWorkspaceImpl;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CHmCustomizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CHmCustomizeDialog(CHmUIImpl& ui, QWidget* parent = nullptr);
    ~CHmCustomizeDialog() override;

    QTreeWidget* GetTree() const { return m_tree; }
    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetMacroEdit() const { return m_macro; }
    QLineEdit* GetDescriptionEdit() const { return m_description; }
    QLabel* GetSmallIconLabel() const { return m_smallIcon; }
    QLabel* GetLargeIconLabel() const { return m_largeIcon; }
    QKeySequenceEdit* GetNewKeyEdit() const { return m_newKey; }
    QKeySequenceEdit* GetShortcutKeyEdit() const { return m_shortcutKey; }
    QLabel* GetShortcutCommandLabel() const { return m_shortcutCommand; }
    QComboBox* GetToolbarChoice() const { return m_toolbars; }
    QComboBox* GetMenuChoice() const { return m_menus; }
    // The last refusal or failure, empty after an edit that went through.
    QLabel* GetMessageLabel() const { return m_message; }

    // Selects a group's command (the group's first command of that id) or
    // its shortcut of a key in the tree; false when there is none.
    bool SelectDefinition(const CHmUIGroupImpl* group, const QString& id);
    bool SelectShortcut(const CHmUIGroupImpl* group, const QKeySequence& key);

public slots:
    // Takes the fields, writes the changed groups and rebuilds the live
    // interface; false, with the reason shown, when anything was refused
    // or could not be written.
    bool Apply();
    void accept() override;
    void reject() override;

    void NewCommand();
    void AssignShortcut();
    void ChangeShortcut();
    void RemoveShortcut();
    void AddToToolbar();
    void AddToMenu();
    void RemoveEntry();
    void DeleteCommand();
    void MoveEntryUp() { MoveEntry(-1); }
    void MoveEntryDown() { MoveEntry(1); }
    // Asks for an image file and makes it the command's icon.
    void ChooseIcon(bool large);

private slots:
    void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void OnFieldEdited();
    void OnWorkspaceItemChanged(QListWidgetItem* item);
    void OnStatusBarToggled(bool shown);

private:
    enum class Kind { Other, Definition, Shortcut, Workspace };
    struct Node
    {
        Kind kind = Kind::Other;
        CHmUIGroupImpl* group = nullptr;
        CHmUIDefinitionPtr definition;
        std::shared_ptr<CHmUIAcceleratorImpl> shortcut;
        // A menu entry or a tool-bar button: takes it out of what holds it.
        std::function<QString(CHmCustomizeSession&)> removeEntry;
        // Moves it among its neighbours; entry: the item itself.
        std::function<QString(CHmCustomizeSession&, int)> moveEntry;
        const void* entry = nullptr;
        CHmUIWorkspaceImpl* workspace = nullptr;
    };

    void Fill();
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, const Node& node);
    // Menu entries or tool-bar buttons with what they hold.
    // owner: the menu or tool bar that holds the items; null for the group's own.
    template <class Item>
    void AddItems(QTreeWidgetItem* parent, CHmUIGroupImpl* group, CHmUIItemList<Item>& items,
                  const std::shared_ptr<Item>& owner);
    const Node* Current() const;
    void ShowNode(const Node* node);
    bool SelectWhere(const std::function<bool(const Node&)>& match);
    // The command fields into the model; false with the reason shown.
    bool CommitFields();
    bool TakeFields(const CHmUIDefinitionPtr& definition);
    CHmUIDefinitionPtr CommittedDefinition();
    // The selected shortcut key; null with the reason shown.
    std::shared_ptr<CHmUIAcceleratorImpl> CurrentShortcut();
    // Shows the outcome of an edit; true when it went through.
    bool Report(const QString& refusal);
    void RefillKeeping(const CHmUIDefinitionPtr& definition, const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut);
    void RebuildLive();
    void MoveEntry(int step);
    void ShowWorkspace(CHmUIWorkspaceImpl& workspace);

    CHmCustomizeSession m_session;
    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_macro = nullptr;
    QLineEdit* m_description = nullptr;
    QLabel* m_smallIcon = nullptr;
    QLabel* m_largeIcon = nullptr;
    QKeySequenceEdit* m_newKey = nullptr;
    QComboBox* m_toolbars = nullptr;
    QComboBox* m_menus = nullptr;
    QKeySequenceEdit* m_shortcutKey = nullptr;
    QLabel* m_shortcutCommand = nullptr;
    QLabel* m_message = nullptr;
    QListWidget* m_workspaceItems = nullptr;
    QCheckBox* m_statusBar = nullptr;
    // The menus and tool bars the workspace list shows, by row.
    std::vector<std::shared_ptr<CHmUIMenuItemImpl>> m_workspaceMenus;
    std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> m_workspaceToolbars;
    std::map<const QTreeWidgetItem*, Node> m_nodes;
    std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> m_toolbarChoices;
    std::vector<std::shared_ptr<CHmUIMenuItemImpl>> m_menuChoices;
    bool m_filling = false;
};

namespace HmCustomize {

// Adds the "_CUSTOMIZE" command to the command stack (once).
void RegisterCommand();
// Whether the dialog may be shown now: the main window is shown and no
// script runs in the active drawing.
bool CanShowDialog();

} // namespace HmCustomize
