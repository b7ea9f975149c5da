/*
 * Carries preference changes to the live parts of one main window and answers questions about its
 * state. Document windows are looked up by index through the document manager, the command window
 * and status bar through the install registry, and the layout through the active document. Nothing
 * found is kept between calls, so a part that is absent or already closed turns the call into a
 * no-op or a neutral answer.
 */
#include "ui/commandwindow/CHmWindowPreferencesEnvironment.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/HmCommandWindowInstall.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include <QMainWindow>

namespace {

CHmDocumentWindowImpl* DocumentWindowAt(int index)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    // The range is tested before the cast to 16 bits; otherwise an index of -1 would wrap to
    // 65535.
    if (!manager || index < 0 || index >= int(manager->GetDocumentCount()))
        return nullptr;
    CHmDocument* document = manager->GetDocumentAt(uint16_t(index));
    // A document whose window is of another type also yields null, which the callers treat as
    // nothing to do.
    return document ? qobject_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget()) : nullptr;
}

} // namespace

CHmWindowPreferencesEnvironment::CHmWindowPreferencesEnvironment(QMainWindow* window) : m_window(window) {}

int CHmWindowPreferencesEnvironment::GetDocumentCount() const
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    return manager ? int(manager->GetDocumentCount()) : 0;
}

void CHmWindowPreferencesEnvironment::SetDocumentScrollBarsVisible(int index, bool visible)
{
    if (CHmDocumentWindowImpl* window = DocumentWindowAt(index))
        window->ShowScrollBars(visible);
}

void CHmWindowPreferencesEnvironment::SetDocumentLayoutTabsVisible(int index, bool visible)
{
    if (CHmDocumentWindowImpl* window = DocumentWindowAt(index))
        window->ShowLayoutTabs(visible);
}

bool CHmWindowPreferencesEnvironment::HasMainWindow() const
{
    return !m_window.isNull();
}

void CHmWindowPreferencesEnvironment::ApplyCommandWindowDisplaySettings()
{
    // The window is held by a guarded pointer, so the registry is not asked about one that is
    // gone.
    if (CHmCommandWindowImpl* commandWindow = m_window ? HmFindCommandWindow(m_window) : nullptr)
        commandWindow->ApplyDisplaySettings();
}

void CHmWindowPreferencesEnvironment::SetModelLayoutButtonVisible(bool visible)
{
    if (CHmStatusBarImpl* statusBar = m_window ? HmFindStatusBar(m_window) : nullptr)
        statusBar->ShowLayoutButtons(visible);
}

void CHmWindowPreferencesEnvironment::RefreshToolbars()
{
    // A plain QMainWindow fails this cast and its tool bars are left alone.
    auto* mainWindow = qobject_cast<CHmMainWindowImpl*>(m_window.data());
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (mainWindow && ui)
        HmLiveUI::RefreshToolbars(*ui, *mainWindow);
}

CHmPreferencesEnvironment::LayoutSpace CHmWindowPreferencesEnvironment::GetCurrentLayoutSpace() const
{
    CHmDocument* document = HmUI::ActiveDocument();
    OdDbDatabase* db = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    if (!db)
        return LayoutSpace::NoDrawing;
    try {
        const OdDbObjectId id = db->currentLayoutId();
        // A null id is not opened. An object that is no layout casts to null, and a failed open
        // throws OdError; all three end as NoDrawing, so the caller gets an answer instead of an
        // exception.
        OdDbLayoutPtr layout = id.isNull() ? OdDbLayoutPtr() : OdDbLayout::cast(id.openObject());
        if (layout.isNull())
            return LayoutSpace::NoDrawing;
        return layout->modelType() ? LayoutSpace::Model : LayoutSpace::Paper;
    } catch (const OdError&) {
        return LayoutSpace::NoDrawing;
    }
}

void HmInstallPreferencesEnvironment(QMainWindow* window)
{
    if (!window)
        return;
    auto* environment = new CHmWindowPreferencesEnvironment(window);
    // The environment has no other owner here: this connection deletes it when the window is
    // destroyed.
    QObject::connect(window, &QObject::destroyed, [environment]() { delete environment; });
}
