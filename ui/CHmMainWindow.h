#pragma once

// The application's main window: the document windows in the workspace (or
// as top-level frames), the palettes, the tool bars and the menu bar. It is
// the kernel's main frame (CHmMainFrame.h): the parent of dialogs and the
// receiver of the custom events (CHmCustomEvent.h) that run queued requests,
// open the start-up drawing and drawings handed over by a second start,
// close documents, end the run and rebuild the user interface. Its close box
// does not close it: it runs "_EXIT", which asks about every changed drawing
// and ends the run unless the user cancels.
//
// The command window and the status bar attach through SetCommandWindow and
// SetStatusBar; the customization fills the menu bar and makes the tool bars,
// which the window places (PlaceToolBar).

#include "kernel/CHmMainFrame.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class CHmDockWidgetImpl;
class CHmDocumentWindowManager;
class CHmMenuBarImpl;
class CHmToolBarImpl;
class QMdiArea;
class QMenu;

class CHmMainWindowImpl : public QMainWindow, public CHmMainFrame
{
    Q_OBJECT

public:
    // Registers itself with the application object. The document windows are
    // top-level frames when the System preference "TopLevelMode" is on.
    explicit CHmMainWindowImpl(QWidget* parent = nullptr);
    ~CHmMainWindowImpl() override;

    // The main window of the run, or null.
    static CHmMainWindowImpl* Instance();

    // CHmMainFrame
    CHmStatusBar* GetStatusBar() override { return m_statusBar; }
    QMenuBar* GetMenuBar() override;
    uint64_t GetWindowHandle() override { return uint64_t(winId()); }
    QWidget* GetWidget() override { return this; }
    QMdiArea* GetWorkspace() override;
    QWidget* GetCommandLine() override;
    QScrollBar* GetHorizontalScrollBar() override;
    QScrollBar* GetVerticalScrollBar() override;
    CHmString GetCommandLineText() override;
    void PostCommandLineText(const CHmString& text) override;
    void ShowPropertiesWindow(bool show) override;
    void ShowCommandWindow(bool show) override;
    void ShowToolMatrix(bool show) override;
    bool IsCommandWindowFocused() override;
    void ClearCommandHistory() override;
    void ShowTextWindow(bool show) override;
    // AddDockWidget and RemoveDockWidget: see the palettes below.
    int GetCommandWindowState(CHmCommandWindowState& state) override;
    void SetTitle(const CHmString& text) override;
    CHmCommandWindow* GetCommandWindow() override { return m_commandWindow; }
    // Once shown, palettes that are to appear are shown.
    void SetWindowShown(bool shown) override;
    bool IsWindowShown() const override { return m_shown; }

    // ---- places of the command window and the status bar ----
    // The command window's widget goes into the "CommandWindow" palette at
    // the bottom; the status bar becomes the window's (in top-level mode the
    // command-window palette's).
    void SetCommandWindow(CHmCommandWindow* commandWindow, QWidget* widget);
    void SetStatusBar(CHmStatusBar* statusBar, QStatusBar* widget);
    QWidget* GetCommandWindowPalette() const { return m_commandPalette; }

    CHmDocumentWindowManager* GetDocumentWindowManager() const { return m_documentWindows; }
    CHmMenuBarImpl* GetMenuBarWidget() const { return m_menuBar; }
    bool IsLeftButtonDown() const { return m_leftButtonDown; }
    bool WasShown() const { return m_shown; }

    // ---- palettes ----
    // A size of -1 is not given. An existing palette of the same object name
    // gets the new content and title and is returned.
    QWidget* AddDockWidget(QWidget* content, Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed,
                           const CHmString& title, const CHmString& objectName, int minimumWidth,
                           int minimumHeight, int maximumWidth, int maximumHeight, int width, int height,
                           bool showWhenNew) override;
    bool RemoveDockWidget(QWidget* widget) override;
    // The shell of the palette holding that content; null when none does.
    QWidget* FindPaletteOf(QWidget* content) const;
    void GetDockWidgets(QList<CHmDockWidgetImpl*>& palettes) const;
    CHmDockWidgetImpl* FindDockWidget(QWidget* widget) const;
    // The dock area of a docking palette, 0 for any other.
    int GetDockArea(CHmDockWidgetImpl* palette) const;

    // Palette states and the placement of top-level document frames in the
    // current profile's settings (group "window").
    void SavePaletteStates();
    bool RestorePaletteState(CHmDockWidgetImpl* palette);
    void SaveLayout();

    // ---- tool bars ----
    // Places a tool bar made for the customization by its item: orientation
    // 1, 2, 4 or 8 docks it in that area at its row and column, 16 floats it
    // at its position (on a screen), anything else docks it at the top, with
    // a message.
    void PlaceToolBar(CHmToolBarImpl* toolBar);
    // Where a floating tool bar that wants to be at that point is shown: there
    // when it is on a screen, else on the window's screen, with a message.
    QPoint FloatingToolBarPlace(const QString& name, const QPoint& wanted) const;
    // Numbers the tool bars of the area by row and column in layout order.
    void RearrangeToolBars(Qt::ToolBarArea area);
    QList<CHmToolBarImpl*> ToolBarsIn(Qt::ToolBarArea area) const;
    QMenu* createPopupMenu() override;

    // Shows the tip in the status bar; false when there is none.
    bool ShowStatusTip(const QString& tip);

    // The document-window commands of the menu bar's "Window" menu.
    QMenu* GetWindowMenu() const { return m_windowMenu; }

    // Runs the first pending request of the application in the active document.
    void RunPendingExpression();

    // The arguments of a second start's message, each exactly as it was
    // sent; none when the message is not a list of arguments.
    static QStringList SplitHandOverMessage(const QString& message);

public slots:
    // A second start's message: when its arguments name a drawing, the
    // running command is cancelled, the drawing is opened and the window
    // comes to the front.
    void handleMessage(const QString& message, bool& handled);
    // The user activated a document window: its drawing becomes the active one.
    void OnActiveDocumentChanged(QWidget* window);
    void OnFocusChanged(QWidget*, QWidget*) {}
    void OnToolbarConfig();
    void OnCustomize();
    void OnLockFloatingToolbar();
    void OnLockDockingToolbar();

signals:
    void needToShow();
    void resumeOS();
    void suspendOS();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void HandleCustomEvent(QEvent* event);
    void ForwardToTrackers(QEvent* event);
    void BuildWindowMenu();
    void RefreshWindowMenu();
    void AddDocumentEntries();
    bool AcceptDrag(const class QMimeData* data) const;
    void RunLockToggle(int bit);
    void AddToolBarGroupMenus(QMenu& menu);

    CHmDocumentWindowManager* m_documentWindows = nullptr;
    CHmMenuBarImpl* m_menuBar = nullptr;
    QMenu* m_windowMenu = nullptr;
    CHmCommandWindow* m_commandWindow = nullptr;
    CHmStatusBar* m_statusBar = nullptr;
    QPointer<QWidget> m_commandPalette;
    bool m_leftButtonDown = false;
    // Tries of a close that waits for a running command to end; a command
    // that never gives way is left to the exit's own handling.
    static constexpr int kExitAttempts = 100;
    int m_exitAttempts = 0;
    bool m_shown = false;
};
