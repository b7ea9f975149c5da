/*
 * Runs the settings dialogs modally over the main window and copies a dialog's values back to the
 * caller once it is accepted. The Show methods do not ask CanShowDialogs themselves, so that check
 * is left to the caller.
 */
#include "ui/dialogs/CHmSettingsDialogsImpl.h"

#include "command/CHmCommandContextImpl.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "ui/CHmUIServices.h"
#include "ui/dialogs/CHmDlgDraftingOptions.h"
#include "ui/dialogs/CHmDlgLineweight.h"
#include "ui/dialogs/CHmDlgOptions.h"

#include <QMainWindow>

CHmSettingsDialogsImpl::CHmSettingsDialogsImpl(QMainWindow* window) : m_window(window) {}

bool CHmSettingsDialogsImpl::CanShowDialogs() const
{
    if (!m_window || !m_window->isVisible())
        return false;
    // Without a command context dialogs are allowed; with one, a running script or active LISP
    // forbids them.
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(HmUI::ActiveDocument());
    return !context || (!context->IsScriptRunning() && !context->IsLISPActive());
}

bool CHmSettingsDialogsImpl::ShowLineweightSettings(CHmLineweightSettings& settings)
{
    CHmDlgLineweight dialog(settings, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached on acceptance alone, so cancelling leaves the caller's settings as they were.
    settings = dialog.Settings();
    return true;
}

bool CHmSettingsDialogsImpl::ShowDraftingOptions(CHmDraftingSettings& settings, DraftingPage page)
{
    CHmDlgDraftingOptions dialog(settings, page, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Settings();
    return true;
}

bool CHmSettingsDialogsImpl::ShowOptions()
{
    CHmDocument* document = HmUI::ActiveDocument();
    // Without a document, or when its database is of another class, the dialog gets a null
    // database and still opens.
    CHmDlgOptions dialog(HmUI::DisplayPreferences(), m_window,
                         document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void HmInstallSettingsDialogs(QMainWindow* window)
{
    if (!window)
        return;
    auto* dialogs = new CHmSettingsDialogsImpl(window);
    // Nothing else here owns the object; the window's destruction frees it.
    QObject::connect(window, &QObject::destroyed, [dialogs]() { delete dialogs; });
}
