/*
 * Saves the drawing of a database to disk and reports how that went. The database gathers what the
 * save routine needs into one options object: the backup and message choices, the claims on files
 * in use, and callbacks that act on the database itself. The claims pass through a thin adapter
 * that turns the save's strings into the manager's. Only a successful save clears the modified
 * state.
 */
#include "document/CHmDatabaseImpl.h"

#include "document/CHmDatabaseSave.h"
#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmSystemServices.h"

namespace {

// The save's view of the document manager's claims on drawing files.
class CHmManagerSaveClaims : public CHmSaveFileClaims
{
public:
    explicit CHmManagerSaveClaims(CHmFileInUseClaims& claims) : m_claims(claims) {}

    bool IsInUse(const CHmString& fileName) const override { return m_claims.IsInUse(fileName.qstring()); }
    void SetInUse(const CHmString& fileName, bool inUse) override { m_claims.SetInUse(fileName.qstring(), inUse); }
    bool IsInUseElsewhere(const CHmString& fileName) const override
    {
        return m_claims.IsInUseElsewhere(fileName.qstring());
    }

private:
    // Not owned: the manager's claims must outlive the adapter, which exists for one save.
    CHmFileInUseClaims& m_claims;
};

} // namespace

bool CHmDatabaseImpl::SaveWithBackup(CHmFileData* target, bool skipBackup)
{
    return SaveWithBackupResult(target, skipBackup, true).Saved();
}

CHmSaveResult CHmDatabaseImpl::SaveWithBackupResult(CHmFileData* target, bool skipBackup, bool tellUser)
{
    CHmFileData* own = GetHmFileData();
    if (!own)
        return CHmSaveResult();
    CHmSystemServices* services = GetHmSystemServices();
    auto* manager = services ? dynamic_cast<CHmDocumentManagerImpl*>(services->GetDocumentManager()) : nullptr;
    // Without the program's manager nothing is known of claims.
    std::unique_ptr<CHmManagerSaveClaims> claims =
        manager ? std::make_unique<CHmManagerSaveClaims>(manager->GetFileClaims()) : nullptr;

    CHmSaveOptions options;
    options.skipBackup = skipBackup;
    options.tellUser = tellUser;
    // A bare pointer, null without a manager. The owner is declared before the options and so
    // lives until the save has returned.
    options.claims = claims.get();
    options.formatModules = services ? services->GetIO() : nullptr;
    options.freezeEditingTime = [this] { setTDINDWG(getTDINDWG()); };
    options.markTitled = [this] { SetTitled(true); };
    ConnectEditorVeto(options, this);
    CHmSaveResult result = SaveDatabaseWithBackup(*this, *own, target, options);
    // What is on disk now is the drawing: nothing is left to save.
    if (result.Saved())
        HmSetDbmod(*this, 0);
    return result;
}
