// The manager's side of the main window's look: start-up mode with no
// drawing open, drawing mode with one; the tool-bar and palette layout and
// the window's geometry kept in memory and in the profile's settings; the
// clean screen.

#include "ui/customization/CHmUIImpl.h"

#include "kernel/CHmDocumentManager.h"
#include "settings/CHmSettingsImpl.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QDir>
#include <QDockWidget>

namespace {

// Serves twice: as the settings group for the window's own values, and as the first part of the
// group name kept for a single menu file.
const char16_t* const kWindowGroup = u"window";

CHmMainWindowImpl* Window()
{
    return CHmMainWindowImpl::Instance();
}

QList<CHmDockWidgetImpl*> Palettes(const CHmMainWindowImpl& window)
{
    QList<CHmDockWidgetImpl*> palettes;
    window.GetDockWidgets(palettes);
    return palettes;
}

// Takes direct children only, so a tool bar nested inside a palette or another child widget is
// left out; the empty name matches tool bars of any name.
QList<CHmToolBarImpl*> ToolBars(const CHmMainWindowImpl& window)
{
    return window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly);
}

// A missing manager counts as no drawing open, so callers need no null check of their own.
int DocumentCount()
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    return manager ? manager->GetDocumentCount() : 0;
}

void SetDraftingTogglesVisible(CHmMainWindowImpl& window, bool visible)
{
    if (auto* statusBar = dynamic_cast<CHmStatusBarImpl*>(window.GetStatusBar()))
        statusBar->SetToggleButtonsVisible(visible);
}

// Shown or hidden as the window's own state, whether or not the main
// window itself is on screen yet.
bool IsShownInWindow(CHmDockWidgetImpl& palette)
{
    return !palette.GetWidget()->isHidden();
}

// For the menu file "main.cui" this gives "window/main.cui". The name goes in as passed, so
// callers convert its separators first.
CHmString LayoutGroup(const QString& menuFile)
{
    return CHmString(QString::fromUtf16(kWindowGroup) + QLatin1Char('/') + menuFile);
}

} // namespace

// ---- mode switching -------------------------------------------------------------------------

void CHmUIImpl::SetStartupMode(bool startup)
{
    // Mode 0 is start-up and mode 1 is drawing. A request for the mode already in force does
    // nothing; without a main window m_mode is left alone too.
    if (m_mode == (startup ? 0 : 1) || !Window())
        return;
    if (!startup) {
        EnterDrawingLayout(true);
        return;
    }
    // The mode is set before the layout is built, because the tool-bar refresh below counts on it.
    // Without a start-up group the drawing layout is shown although m_mode stays 0.
    m_mode = 0;
    if (m_startupGroup)
        EnterStartupSteps();
    else
        EnterDrawingLayout(false);
}

// Callers must have checked that the main window exists. With setMode false only the look changes
// and m_mode keeps its value, as needed when there is no start-up group to show.
void CHmUIImpl::EnterDrawingLayout(bool setMode)
{
    CHmMainWindowImpl* window = Window();
    if (setMode)
        m_mode = 1;
    // The saved layout goes first and the workspace second, so the workspace's records have the
    // last word on which palettes show. m_mode is already set by now, since RefreshDockableWindows
    // reads it to decide whether a palette's present visibility may be recorded.
    RestoreLayout();
    ShowWorkspaceToolbars();
    SetDraftingTogglesVisible(*window, true);
    // The menus are rebuilt from the event loop: the switch may come from a
    // pick in one of the menus about to be replaced.
    HmLiveUI::ScheduleRebuild();
}

void CHmUIImpl::SwitchWorkspace(CHmUIWorkspaceImpl* workspace)
{
    if (!workspace || workspace == m_currentWorkspace)
        return;
    SetCurrentWorkspace(workspace);
    // In start-up mode only the choice of workspace changes here; its tool bars and palettes come
    // up when EnterDrawingLayout next runs.
    if (m_mode != 1 || !Window())
        return;
    ShowWorkspaceToolbars();
    ScheduleRebuild(false);
}

// Shared by SetStartupMode and ReturnToStartup, which set m_mode to 0 beforehand; the main window
// must exist.
void CHmUIImpl::EnterStartupSteps()
{
    CHmMainWindowImpl* window = Window();
    // Must come before EnterStartupLayout, which hides the palettes: saved afterwards, the
    // start-up look would replace the drawing layout that RestoreLayout is to bring back.
    SaveLayout();
    EnterStartupLayout();
    if (auto* commandWindow = dynamic_cast<CHmCommandWindowImpl*>(window->GetCommandWindow()))
        commandWindow->ShowTextWindow(false);
    SetDraftingTogglesVisible(*window, false);
    HmLiveUI::ScheduleRebuild();
}

// Does the start-up half of SetStartupMode without its checks, so callers make sure that the mode
// is not start-up yet and that there is a window.
void CHmUIImpl::ReturnToStartup()
{
    m_mode = 0;
    if (m_startupGroup)
        EnterStartupSteps();
    else
        EnterDrawingLayout(false);
}

void CHmUIImpl::OnDocumentCreateStarted(CHmDocument*)
{
    if (m_mode != 0 || !Window())
        return;
    EnterDrawingLayout(true);
}

void CHmUIImpl::OnDocumentDestroyed()
{
    // Only the loss of the last drawing matters; while others remain open, neither the records nor
    // the mode change.
    if (DocumentCount() > 0)
        return;
    // The palettes' visibility is read before ReturnToStartup hides them; read later, the
    // workspace would remember them as hidden.
    CHmMainWindowImpl* window = Window();
    if (window && m_mode == 1 && m_currentWorkspace) {
        // The workspace remembers which palettes the drawings were shown with.
        for (CHmDockWidgetImpl* palette : Palettes(*window))
            if (CHmUIDockableWindowImpl* record =
                    m_currentWorkspace->GetDockableWindows().FindByObjectName(palette->GetObjectName().qstring()))
                record->visible = IsShownInWindow(*palette);
    }
    if (m_mode == 0 || !window)
        return;
    ReturnToStartup();
}

void CHmUIImpl::OnDocumentCreateCanceled(CHmDocument* document)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // Goes on only if the canceled document is still the manager's current one. It may still be in
    // the manager's list, so the loop below compares pointers instead of testing for a count of
    // zero.
    if (m_mode != 1 || !manager || manager->GetCurrentDocument() != document || !Window())
        return;
    // Another drawing still open keeps the drawing layout.
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
        if (manager->GetDocumentAt(i) != document)
            return;
    ReturnToStartup();
}

// ---- layout in memory -----------------------------------------------------------------------

void CHmUIImpl::SaveLayout()
{
    CHmMainWindowImpl* window = Window();
    if (!window)
        return;
    // The floating tool bars are listed before the visibility test below, so this list is renewed
    // even when the rest of the layout is not.
    m_floatingToolbars.clear();
    for (CHmToolBarImpl* toolBar : ToolBars(*window))
        if (toolBar->isFloating())
            m_floatingToolbars.append(toolBar->objectName());
    // A hidden main window normally has no layout worth keeping, and saving it would overwrite a
    // good one. The exception is top-level mode, where a window that was shown before still counts
    // although it is hidden now.
    const CHmDocumentWindowManager* documents = window->GetDocumentWindowManager();
    const bool topLevel = documents && documents->IsTopLevelMode();
    if (!window->isVisible() && !(topLevel && window->WasShown()))
        return;
    // States are keyed by object name, so a palette without one cannot be saved or found again.
    for (CHmDockWidgetImpl* palette : Palettes(*window))
        if (!palette->GetObjectName().isEmpty())
            m_paletteStates[palette->GetObjectName().qstring()] = palette->SaveState();
    // The clean screen has the tool bars hidden; the layout saved on entering it must survive
    // until it is left.
    if (!m_cleanScreen)
        m_savedLayout = window->saveState(0);
}

void CHmUIImpl::RestoreLayout()
{
    CHmMainWindowImpl* window = Window();
    if (!window)
        return;
    // Nothing saved yet, or the clean screen on, leaves the window's arrangement as it is; the
    // palettes' own states are applied in either case. m_restoring is raised just for the call,
    // during which Qt itself shows, hides and moves tool bars and docks.
    if (!m_savedLayout.isEmpty() && !m_cleanScreen) {
        m_restoring = true;
        // The version number must equal the one given to saveState in SaveLayout, or Qt refuses
        // the data and returns false.
        window->restoreState(m_savedLayout, 0);
        m_restoring = false;
    }
    const QList<CHmDockWidgetImpl*> palettes = Palettes(*window);
    // Applied after the window state, so that a palette's own saved state prevails over what
    // restoreState did to it.
    for (CHmDockWidgetImpl* palette : palettes)
        RestoreDockWidget(palette);
    CHmDockWidgetImpl::ShowPending(palettes);
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::RightToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea})
        window->RearrangeToolBars(area);
}

void CHmUIImpl::SaveMainWindowGeometry()
{
    CHmMainWindowImpl* window = Window();
    // In the clean screen the window is full screen, and its geometry would replace the normal
    // one.
    if (m_cleanScreen || !window)
        return;
    // In start-up mode the layout is not taken, so m_savedLayout keeps the arrangement last saved
    // for drawings.
    if (m_mode == 1 && window->isVisible())
        SaveLayout();
    m_savedGeometry = window->saveGeometry();
}

void CHmUIImpl::RestoreMainWindowGeometry()
{
    CHmMainWindowImpl* window = Window();
    if (!window)
        return;
    // The layout is restored even when no geometry has been saved.
    RestoreLayout();
    if (m_savedGeometry.isEmpty())
        return;
    // A maximized or full-screen window is first set back to normal; restoreGeometry then applies
    // the saved size along with any maximized or full-screen state saved in it.
    window->setWindowState(Qt::WindowNoState);
    window->restoreGeometry(m_savedGeometry);
}

// Returns false for a null or unnamed palette and for one without a saved state; otherwise the
// palette's own result.
bool CHmUIImpl::RestoreDockWidget(CHmDockWidgetImpl* palette)
{
    if (!palette || palette->GetObjectName().isEmpty())
        return false;
    const auto found = m_paletteStates.find(palette->GetObjectName().qstring());
    if (found == m_paletteStates.end())
        return false;
    return palette->RestoreState(found->second);
}

// The passed flag is ignored: the state is read from the palette itself, by the same test used
// when the last drawing closes.
void CHmUIImpl::SyncDockWidgetVisibility(const CHmString& objectName, bool /*visible*/)
{
    CHmMainWindowImpl* window = Window();
    // With no drawing open or in the clean screen, palettes are hidden by the mode and not by
    // choice, so their state must not reach the workspace's record.
    if (!window || !m_currentWorkspace || m_cleanScreen || DocumentCount() == 0)
        return;
    CHmUIDockableWindowImpl* record = m_currentWorkspace->GetDockableWindows().FindByObjectName(objectName.qstring());
    if (!record)
        return;
    for (CHmDockWidgetImpl* palette : Palettes(*window))
        if (palette->GetObjectName() == objectName)
            record->visible = IsShownInWindow(*palette);
}

// ---- tool bars and palettes of a mode -------------------------------------------------------

void CHmUIImpl::EnterStartupLayout()
{
    CHmMainWindowImpl* window = Window();
    if (!window || !m_startupWorkspace)
        return;
    // Exactly the start-up workspace's tool bars (the mode is start-up).
    HmLiveUI::RefreshToolbars(*this, *window);
    for (CHmDockWidgetImpl* palette : Palettes(*window))
        palette->GetWidget()->hide();
}

void CHmUIImpl::ShowWorkspaceToolbars()
{
    CHmMainWindowImpl* window = Window();
    if (!window || !m_currentWorkspace)
        return;
    HmLiveUI::RefreshToolbars(*this, *window);
    // Run before the loop, so that a named palette new to the workspace has a record. In drawing
    // mode that record holds the visibility the palette has now, and the loop leaves it unchanged.
    RefreshDockableWindows(*m_currentWorkspace);
    for (const CHmUIDockableWindowImpl& record : m_currentWorkspace->GetDockableWindows().Records())
        for (CHmDockWidgetImpl* palette : Palettes(*window))
            if (palette->GetObjectName().qstring() == record.objectName) {
                palette->GetWidget()->setVisible(record.visible);
                // The workspace says where the palette may dock.
                if (auto* dock = qobject_cast<QDockWidget*>(palette->GetWidget()))
                    dock->setAllowedAreas(Qt::DockWidgetAreas(record.availableOrientations & Qt::AllDockWidgetAreas));
            }
}

// Only adds records. One that exists keeps its visibility and docking areas, since those are the
// workspace's own settings.
void CHmUIImpl::RefreshDockableWindows(CHmUIWorkspaceImpl& workspace) const
{
    CHmMainWindowImpl* window = Window();
    if (!window)
        return;
    CHmUIDockableWindowCollectionImpl& records = workspace.GetDockableWindows();
    for (CHmDockWidgetImpl* palette : Palettes(*window)) {
        const QString objectName = palette->GetObjectName().qstring();
        if (objectName.isEmpty() || records.FindByObjectName(objectName))
            continue;
        CHmUIDockableWindowImpl record;
        record.objectName = objectName;
        record.name = palette->GetWidget()->windowTitle();
        const auto* dock = qobject_cast<const QDockWidget*>(palette->GetWidget());
        // The areas are Qt's bits: left 1, right 2, top 4, bottom 8. A palette that may dock left
        // or right gives 3; one that is no QDockWidget gets 15, which is all four.
        record.availableOrientations = dock ? int(dock->allowedAreas() & Qt::AllDockWidgetAreas) : 15;
        // Start-up mode and the clean screen hide every palette: what shows
        // in a drawing is known only in drawing mode.
        if (m_mode == 1 && !m_cleanScreen)
            record.visible = IsShownInWindow(*palette);
        records.Records().push_back(record);
    }
}

// ---- reload ---------------------------------------------------------------------------------

void CHmUIImpl::BeginReload()
{
    m_reactors->Notify([](CHmUIReactor& reactor) { reactor.OnReloadStarting(); });
    // A copy, so it stays valid through ReleaseAll below. The host's answer, if it supplies one,
    // takes precedence over the files now in use.
    const CHmUIStartupFiles files = m_host.startupFiles ? m_host.startupFiles() : m_files;
    // The window keeps its arrangement through the reload: it is kept under
    // the main file about to be read.
    SaveMainWindowGeometry();
    // Saving has to precede ReleaseAll, after which Initialize starts again from the chosen files.
    SaveAll();
    if (auto* settings = dynamic_cast<CHmSettingsImpl*>(GetProfileSettings()))
        WriteToolbarSettings(*settings, files.mainFile);
    ReleaseAll();
    Initialize(files);
}

void CHmUIImpl::EndReload()
{
    // The empty name makes ReadToolbarSettings use m_files.mainFile.
    if (auto* settings = dynamic_cast<CHmSettingsImpl*>(GetProfileSettings()))
        ReadToolbarSettings(*settings, QString());
    RestoreMainWindowGeometry();
    m_reactors->Notify([](CHmUIReactor& reactor) { reactor.OnReloadFinished(); });
    // Comes after the restored layout, which may show tool bars and palettes that do not belong to
    // the present mode.
    if (m_mode == 0)
        EnterStartupLayout();
    else
        ShowWorkspaceToolbars();
}

// ---- settings -------------------------------------------------------------------------------

void CHmUIImpl::WriteLayoutSettings(CHmSettingsImpl& settings)
{
    const CHmString group(kWindowGroup);
    WriteToolbarSettings(settings, QString());
    settings.SetBinaryValue(group, CHmString(u"geometry"), m_savedGeometry);
    QString names;
    // Each state is stored under the palette's name, and the names are joined into one list, such
    // as "A|B|" for palettes A and B. LoadLayoutSettings needs that list to know which keys to
    // read; it drops the empty part after the last bar.
    for (const auto& [name, state] : m_paletteStates) {
        settings.SetBinaryValue(group, CHmString(name), state);
        names += name + QLatin1Char('|');
    }
    if (!m_paletteStates.empty())
        settings.SetStringValue(group, CHmString(u"dockwidgets"), names);
    settings.SetStringValue(group, CHmString(u"toolbars"), m_floatingToolbars.join(QLatin1Char('|')));
}

void CHmUIImpl::LoadLayoutSettings(CHmSettingsImpl& settings)
{
    const CHmString group(kWindowGroup);
    // Without the group the values in memory stand. An empty geometry, layout or palette state
    // read below likewise leaves the present value in place.
    if (!settings.GroupExists(group))
        return;
    ReadToolbarSettings(settings, QString());
    const QByteArray geometry = settings.GetBinaryValue(group, CHmString(u"geometry"));
    if (!geometry.isEmpty())
        m_savedGeometry = geometry;
    const QStringList names =
        settings.GetStringValue(group, CHmString(u"dockwidgets")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const QByteArray state = settings.GetBinaryValue(group, CHmString(name));
        if (!state.isEmpty())
            m_paletteStates[name] = state;
    }
    if (settings.Contains(group, CHmString(u"toolbars")))
        m_floatingToolbars = settings.GetStringValue(group, CHmString(u"toolbars")).split(QLatin1Char('|'));
}

void CHmUIImpl::WriteToolbarSettings(CHmSettingsImpl& settings, const QString& fileName)
{
    // Native separators make one file give one key however its path was written: on Windows
    // "C:/a/main.cui" and "C:\a\main.cui" share a group. ReadToolbarSettings must build the name
    // in the same way.
    const QString menuFile = QDir::toNativeSeparators(fileName.isEmpty() ? m_files.mainFile : fileName);
    if (!menuFile.isEmpty())
        settings.SetBinaryValue(LayoutGroup(menuFile), CHmString(u"layout"), m_savedLayout);
    // Also written without a file name, as the fallback for a main file that has no layout of its
    // own yet.
    settings.SetBinaryValue(CHmString(kWindowGroup), CHmString(u"layout"), m_savedLayout);
}

void CHmUIImpl::ReadToolbarSettings(CHmSettingsImpl& settings, const QString& fileName)
{
    const QString menuFile = QDir::toNativeSeparators(fileName.isEmpty() ? m_files.mainFile : fileName);
    QByteArray layout;
    if (!menuFile.isEmpty())
        layout = settings.GetBinaryValue(LayoutGroup(menuFile), CHmString(u"layout"));
    // A main file read for the first time thus starts with the layout written last, whichever file
    // that was for. If this is empty too, m_savedLayout is kept.
    if (layout.isEmpty())
        layout = settings.GetBinaryValue(CHmString(kWindowGroup), CHmString(u"layout"));
    if (!layout.isEmpty())
        m_savedLayout = layout;
}

// ---- clean screen ---------------------------------------------------------------------------

void CHmUIImpl::SetCleanScreen(bool on)
{
    CHmMainWindowImpl* window = Window();
    if (!window || m_cleanScreen == on)
        return;
    // Only the full-screen bit is changed, so a maximized window (2) becomes 2 | 4 = 6 and returns
    // to 2 when the clean screen ends.
    Qt::WindowStates state = window->windowState();
    if (on) {
        state |= Qt::WindowFullScreen;
        // Has to run before anything is hidden and while the clean-screen flag is still off,
        // because SaveLayout skips the window state once the flag is set.
        SaveLayout();
        for (CHmToolBarImpl* toolBar : ToolBars(*window))
            toolBar->hide();
        // The command window stays as it is, so commands can still be typed.
        for (CHmDockWidgetImpl* palette : Palettes(*window))
            if (palette->GetObjectName().qstring() != QLatin1String("CommandWindow"))
                palette->GetWidget()->hide();
        SetCleanScreenFlag(true);
    } else {
        state &= ~Qt::WindowFullScreen;
        // The flag is cleared first, since RestoreLayout does not apply the saved window state
        // while it is set.
        SetCleanScreenFlag(false);
        RestoreLayout();
    }
    window->setWindowState(state);
}
