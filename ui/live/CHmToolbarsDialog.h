#pragma once

// The "_TOOLBARS" command's dialog: every tool bar of the main window with
// a check box that shows or hides it, one row per tool bar even when two
// share a title. A tool bar made from the
// customization is shown or hidden in the current workspace as well, so the
// choice lasts.

#include <QDialog>
#include <QPointer>

#include <vector>

class CHmMainWindowImpl;
class CHmToolBarImpl;
class QListWidget;
class QListWidgetItem;

class CHmToolbarsDialog : public QDialog
{
    Q_OBJECT

public:
    CHmToolbarsDialog(CHmMainWindowImpl& window, QWidget* parent = nullptr);

    QListWidget* GetList() const { return m_list; }

private slots:
    void OnItemChanged(QListWidgetItem* item);

private:
    QListWidget* m_list = nullptr;
    // The tool bar of each row: titles and names may repeat (the start-up
    // "Standard" beside the drawing's), the widget never does.
    std::vector<QPointer<CHmToolBarImpl>> m_toolbars;
};

namespace HmLiveUI {

// What the live interface adds to the program once the main window exists:
// the option tool bar's keywords, the "_TOOLBARS" and "_CUSTOMIZE" commands
// and the watch on user input that long operations ask about. Safe to call
// again.
void InstallLiveServices();
// CLEANSCREENON, CLEANSCREENOFF and WORKSPACE.
void RegisterInterfaceCommands();
// CUILOAD, CUIUNLOAD and -TOOLBAR.
void RegisterCustomizationCommands();

} // namespace HmLiveUI
