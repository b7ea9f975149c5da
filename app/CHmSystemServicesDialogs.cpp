// The dialog folders: a file dialog opens in the folder last used for the
// same kind of file, kept in an application variable per kind, or in a folder
// of the current profile while the variable is empty.

#include "app/CHmSystemServicesImpl.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmSystemFiles.h"
#include "settings/CHmPreferencesImpl.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Saving shares the variable of opening. Null marks a kind without a variable, and SetDialogFolder
// then stores nothing.
const char* VariableOf(int kind)
{
    switch (kind) {
    case CHmSystemServices::kDialogOpen:
    case CHmSystemServices::kDialogSave: return "LASTOPENFOLDER";
    case CHmSystemServices::kDialogAttach: return "LASTATTACHFOLDER";
    case CHmSystemServices::kDialogInsert: return "LASTINSERTFOLDER";
    case CHmSystemServices::kDialogShape: return "LASTSHAPEFOLDER";
    case CHmSystemServices::kDialogScript: return "LASTSCRIPTFOLDER";
    case CHmSystemServices::kDialogLisp: return "LASTLISPFOLDER";
    default: return nullptr;
    }
}

CHmString FirstOf(const std::vector<CHmString>& paths)
{
    return paths.empty() ? CHmString() : paths.front();
}

} // namespace

// A kind out of range, or a save without a request, leaves the folder as the caller passed it.
void CHmSystemServicesImpl::GetDialogFolder(int kind, CHmString& folder, CHmDialogFileRequest* request)
{
    if (kind < kDialogOpen || kind > kDialogSave)
        return;
    CHmProfile* profile = GetActiveProfile();
    CHmSystemFiles* files = profile ? profile->GetSystemFiles() : nullptr;

    if (kind == kDialogSave) {
        if (!request)
            return;
        if (!request->UseLastFolder()) {
            const QFileInfo file(request->GetFullFileName());
            // The folder is created first, so that the dialog has an existing place to open in.
            QDir().mkpath(file.absolutePath());
            folder = file.absolutePath();
            return;
        }
        auto* preferences = profile ? dynamic_cast<CHmPreferencesImpl*>(profile->GetPreferences()) : nullptr;
        const bool useDefaultLocation =
            preferences && preferences->GetSystem()->GetUseDefaultFileLocationSetting() != 0;
        // Saving goes by the folder remembered in this object, not by the application variable.
        // The preference for the default location overrides it; without a profile that preference
        // counts as off.
        if (!m_rememberedOpenFolder.isEmpty() && !useDefaultLocation)
            folder = m_rememberedOpenFolder;
        else
            folder = files ? FirstOf(files->GetDrawingsPaths()) : CHmString();
        return;
    }

    const CHmString value = m_variables ? m_variables->GetString(VariableOf(kind)) : CHmString();
    if (!value.isEmpty()) {
        folder = value;
        return;
    }
    // Without a profile there is no folder to fall back on, so the result is emptied rather than
    // left at the caller's old value.
    if (!files) {
        folder.Empty();
        return;
    }
    switch (kind) {
    case kDialogOpen:
    case kDialogInsert: folder = FirstOf(files->GetDrawingsPaths()); break;
    case kDialogAttach: folder = files->GetXrefPath(); break;
    default: folder = FirstOf(files->GetSupportPaths()); break;
    }
}

// Keeps the folder of the file with a separator at its end: "/work/plan.dwg" gives "/work/". An
// empty file name stores an empty folder, which sends the next GetDialogFolder for opening back to
// the profile's folders.
void CHmSystemServicesImpl::SetDialogFolder(int kind, const CHmString& fileName)
{
    const char* variable = VariableOf(kind);
    if (!variable)
        return;
    QString folder;
    if (!fileName.isEmpty()) {
        folder = QFileInfo(fileName).absolutePath();
        folder += kind == kDialogOpen ? QStringLiteral("/") : QString(QDir::separator());
    }
    // Done before the check for variables, so the save dialog still has its folder when there are
    // none.
    if ((kind == kDialogOpen || kind == kDialogSave) && m_rememberedOpenFolder != folder)
        m_rememberedOpenFolder = folder;
    if (!m_variables)
        return;
    // Written every time: the set path decides whether anything changes.
    m_variables->SetString(variable, QDir::toNativeSeparators(folder));
    if (kind == kDialogSave)
        m_variables->SetString("SAVENAME", fileName);
}
