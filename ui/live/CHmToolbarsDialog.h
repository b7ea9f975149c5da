#pragma once

// The "_TOOLBARS" command's dialog: every tool bar of the main window with
// a check box that shows or hides it. A tool bar made from the
// customization is shown or hidden in the current workspace as well, so the
// choice lasts.

#include <QDialog>

class CHmMainWindowImpl;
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
    CHmMainWindowImpl& m_window;
    QListWidget* m_list = nullptr;
};

namespace HmLiveUI {

// What the live interface adds to the program once the main window exists:
// the option tool bar's keywords, the "_TOOLBARS" and "_CUSTOMIZE" commands
// and the watch on user input that long operations ask about. Safe to call
// again.
void InstallLiveServices();

} // namespace HmLiveUI
