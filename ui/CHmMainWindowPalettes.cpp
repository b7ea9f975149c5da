// The palettes of the main window: adding, finding, listing and removing
// them, and their saved states in the profile's settings.

#include "ui/CHmMainWindow.h"

#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "settings/CHmSettingsImpl.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmDocumentWindowManager.h"
#include "ui/CHmUIServices.h"
#include "ui/CHmWindowPlacement.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// Looks after palettes from their creation to their saved state. AddDockWidget wraps a content
// widget in a shell and lets RestorePaletteState apply what was saved. The object name is the
// identity of a palette: it finds an existing shell again and is the key of its settings value. A
// palette that should show but may not yet is marked pending, and SetWindowShown shows the marked
// ones once the window is up outside start-up mode. Where there is a user-interface manager,
// saving and restoring are handed to it.
const char16_t* const kWindowGroup = u"window";

bool AnyDocumentOpen()
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    return manager && manager->GetDocumentCount() > 0;
}

CHmSettings* ProfileSettings()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetCurrentProfileSettings() : nullptr;
}

// Palettes stay hidden while no drawing is open; the drawing layout shows
// the ones marked to show.
bool InStartupMode()
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    return ui && ui->GetMode() == 0;
}

} // namespace

QWidget* CHmMainWindowImpl::AddDockWidget(QWidget* content, Qt::DockWidgetArea area, Qt::DockWidgetAreas allowed,
                                          const CHmString& title, const CHmString& objectName, int minimumWidth,
                                          int minimumHeight, int maximumWidth, int maximumHeight, int width,
                                          int height, bool showWhenNew)
{
    if (!content)
        return nullptr;
    // An empty name is reported but does not end the call. SavePaletteStates leaves such a palette
    // out when it writes the values itself.
    if (objectName.isEmpty())
        if (CHmSystemServices* services = GetHmSystemServices())
            services->MessageBox(CHmString(tr("Object name is empty for %1 Docking Widget").arg(title.qstring())),
                                 CHmString(QCoreApplication::applicationName()), 48);
    QList<CHmDockWidgetImpl*> palettes;
    GetDockWidgets(palettes);
    for (CHmDockWidgetImpl* palette : palettes)
        if (palette->GetObjectName() == objectName) {
            // A known name reuses its shell with the new content, title and allowed areas. The
            // shell's present size is held; the area, the size arguments and showWhenNew have no
            // effect on this path.
            palette->SetContentWidget(content);
            palette->GetWidget()->setWindowTitle(title.qstring());
            if (auto* dock = qobject_cast<QDockWidget*>(palette->GetWidget()))
                dock->setAllowedAreas(allowed);
            palette->HoldSize(palette->GetWidget()->width(), palette->GetWidget()->height());
            return palette->GetWidget();
        }
    // Docking a palette can make the main window grow. With a document open its geometry is noted
    // here and put back after the palette is in.
    const bool keepGeometry = AnyDocumentOpen();
    const QRect geometry = this->geometry();
    CHmDockWidgetImpl* palette = nullptr;
    // In top-level mode the shell is a tool window that is not docked. The cast to
    // CHmDockWidgetWin further down then gives null, which skips the allowed areas and
    // addDockWidget.
    if (m_documentWindows->IsTopLevelMode()) {
        auto* shell = new CHmDockWidgetMac(this);
        shell->setWindowFlags(Qt::Tool);
        shell->setWindowFlags(shell->windowFlags() | Qt::CustomizeWindowHint);
        palette = shell;
    } else {
        palette = new CHmDockWidgetWin(this);
    }
    QWidget* shell = palette->GetWidget();
    palette->SetObjectName(objectName);
    shell->setWindowTitle(title.qstring());
    // Kept hidden while it is filled and docked; the restored state or the pending mark settles
    // later whether it shows.
    shell->hide();
    content->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // With the Ignored policy the content's size hint no longer steers the shell's size. A minimum
    // or maximum set below still holds.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    palette->SetContentWidget(content);
    auto* dock = qobject_cast<CHmDockWidgetWin*>(shell);
    if (dock)
        dock->setAllowedAreas(allowed);
    // The number of palettes found before this one was made: with three present it gets 3.
    // createPopupMenu orders its entries by this property.
    shell->setProperty("index", int(palettes.size()));
    // Both numbers must be given: 200 by -1 sets no minimum at all. The maximum follows the same
    // rule.
    if (minimumWidth >= 0 && minimumHeight >= 0) {
        palette->SetMinimumSize(minimumWidth, minimumHeight);
        content->setMinimumSize(minimumWidth, minimumHeight);
    }
    if (maximumWidth >= 0 && maximumHeight >= 0) {
        palette->SetMaximumSize(maximumWidth, maximumHeight);
        content->setMaximumSize(maximumWidth, maximumHeight);
    }
    if (dock)
        addDockWidget(area, dock);
    // A restored state wins over showWhenNew and the wanted size, which serve only a palette
    // without one. A -1 stands for the shell's present measure: width 300 with height -1 holds 300
    // by the current height.
    if (!RestorePaletteState(palette)) {
        if (showWhenNew)
            palette->SetShowPending(true);
        if (width != -1 || height != -1)
            palette->HoldSize(width != -1 ? width : shell->width(), height != -1 ? height : shell->height());
    }
    if (keepGeometry)
        setGeometry(geometry);
    // A request for one raise: it is cleared once carried out, and stays set while the shell is
    // hidden.
    if (shell->property("on_top").toInt() == 1 && shell->isVisible()) {
        shell->raise();
        shell->setProperty("on_top", 0);
    }
    // If the main window is not shown yet, or start-up mode is on, the mark stays set for
    // SetWindowShown to act on.
    if (palette->IsShowPending() && m_shown && !InStartupMode()) {
        palette->SetShowPending(false);
        shell->show();
        shell->raise();
    }
    return shell;
}

// The shell is not deleted here. It ends without a parent, so Qt will not delete it with the main
// window and the caller has to see to it; GetDockWidgets and FindDockWidget no longer find it.
bool CHmMainWindowImpl::RemoveDockWidget(QWidget* widget)
{
    CHmDockWidgetImpl* palette = FindDockWidget(widget);
    if (!palette)
        return false;
    palette->SetContentWidget(nullptr);
    if (auto* dock = qobject_cast<QDockWidget*>(widget))
        removeDockWidget(dock);
    widget->setParent(nullptr);
    return true;
}

// Replaces whatever the list held. The pointers belong to the main window's object tree and are
// good only as long as the shells live.
void CHmMainWindowImpl::GetDockWidgets(QList<CHmDockWidgetImpl*>& palettes) const
{
    palettes.clear();
    if (m_documentWindows && m_documentWindows->IsTopLevelMode()) {
        for (CHmDockWidgetMac* shell : findChildren<CHmDockWidgetMac*>())
            palettes.append(shell);
    } else {
        for (CHmDockWidgetWin* shell : findChildren<CHmDockWidgetWin*>())
            palettes.append(shell);
    }
}

// Expects the shell itself, not its content: anything but a direct child of the main window gives
// null.
CHmDockWidgetImpl* CHmMainWindowImpl::FindDockWidget(QWidget* widget) const
{
    if (!widget || widget->parent() != this)
        return nullptr;
    if (m_documentWindows->IsTopLevelMode())
        return qobject_cast<CHmDockWidgetMac*>(widget);
    return qobject_cast<CHmDockWidgetWin*>(widget);
}

// 0 is also the value of Qt::NoDockWidgetArea; a tool-window shell gives it too.
int CHmMainWindowImpl::GetDockArea(CHmDockWidgetImpl* palette) const
{
    auto* dock = palette ? qobject_cast<QDockWidget*>(palette->GetWidget()) : nullptr;
    return dock ? int(dockWidgetArea(dock)) : 0;
}

void CHmMainWindowImpl::SavePaletteStates()
{
    // Nothing is written while m_shown is false, so states saved earlier are not replaced by those
    // of palettes that have not been laid out.
    CHmSettings* settings = ProfileSettings();
    if (!settings || !m_shown)
        return;
    // The user-interface manager keeps the whole layout when there is one.
    if (CHmUIImpl* ui = HmLiveUI::Manager()) {
        ui->SaveMainWindowGeometry();
        if (auto* store = dynamic_cast<CHmSettingsImpl*>(settings))
            ui->WriteLayoutSettings(*store);
        return;
    }
    const CHmString group(kWindowGroup);
    QList<CHmDockWidgetImpl*> palettes;
    GetDockWidgets(palettes);
    QString names;
    for (CHmDockWidgetImpl* palette : palettes) {
        if (palette->GetObjectName().isEmpty())
            continue;
        const QByteArray state = palette->SaveState();
        OdResBufPtr value = OdResBuf::newRb(310);
        value->setBinaryChunk(state.constData(), OdUInt32(state.size()));
        settings->SetValue(group, palette->GetObjectName(), value);
        // Each name is followed by a bar, the last one too: palettes A and B give "A|B|".
        names += palette->GetObjectName().qstring() + QLatin1Char('|');
    }
    settings->SetValue(group, CHmString(u"dockwidgets"), OdResBuf::newRb(OdResBuf::kRtString, OdString(names)));
}

bool CHmMainWindowImpl::RestorePaletteState(CHmDockWidgetImpl* palette)
{
    if (CHmUIImpl* ui = HmLiveUI::Manager())
        return ui->RestoreDockWidget(palette);
    CHmSettings* settings = ProfileSettings();
    if (!settings || !palette || palette->GetObjectName().isEmpty())
        return false;
    const CHmString group(kWindowGroup);
    // A value of another type under this name counts as no saved state, and the caller falls back
    // to its defaults.
    if (!settings->Contains(group, palette->GetObjectName())
        || settings->GetValueType(group, palette->GetObjectName()) != CHmSettings::kBytes)
        return false;
    OdResBufPtr value = settings->GetValue(group, palette->GetObjectName(), CHmSettings::kBytes);
    if (value.isNull())
        return false;
    // An empty chunk becomes an empty byte array, without asking the empty array for its data
    // pointer.
    const OdBinaryData bytes = value->getBinaryChunk();
    const QByteArray state(reinterpret_cast<const char*>(bytes.isEmpty() ? nullptr : bytes.asArrayPtr()),
                           int(bytes.size()));
    if (!palette->RestoreState(state))
        return false;
    // Without the user-interface manager no dock layout of the main window
    // was kept: the palette shows as its own state says.
    HmPlacement::PaletteState decoded;
    // Only marks the palette. AddDockWidget shows it at the end of its run, or SetWindowShown does
    // later.
    if (HmPlacement::DecodePaletteState(state, decoded) && decoded.visible && palette->GetWidget()->isHidden())
        palette->SetShowPending(true);
    return true;
}

void CHmMainWindowImpl::SetWindowShown(bool shown)
{
    // Set before the mode is tested, so that palettes added later see the window as shown even if
    // the pending ones must wait now.
    m_shown = shown;
    if (!shown || InStartupMode())
        return;
    QList<CHmDockWidgetImpl*> palettes;
    GetDockWidgets(palettes);
    CHmDockWidgetImpl::ShowPending(palettes);
}
