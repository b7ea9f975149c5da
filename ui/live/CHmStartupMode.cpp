#include "ui/live/CHmStartupMode.h"

#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

namespace HmStartupMode {

bool RestoreMainWindow(CHmMainWindowImpl& window)
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!ui)
        return false;
    // The tool bars exist before the layout places them.
    HmLiveUI::RefreshToolbars(*ui, window);
    ui->RestoreMainWindowGeometry();
    // The first run keeps no layout: the window then shows maximized.
    return !static_cast<CHmUI*>(ui)->IsSavedLayoutEmpty() || ui->HasSavedGeometry();
}

void EnterFirstMode()
{
    HmLiveUI::SyncMode();
}

} // namespace HmStartupMode
