/*
 * Supplies the fallback behaviour of the site interface, which a derived site replaces one virtual
 * at a time. Most bodies return a fixed neutral value and leave their output parameters untouched,
 * so callers must test the result before using them. The profile queries go through the settings
 * host on each call and keep no copy, so they follow a change of the active profile. The object
 * holds no state of its own.
 */
#include "host/CHmHostAppServicesImplSite.h"

#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "settings/CHmUserFolders.h"

#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmSystemServices.h"
#include "drawing/OdDbHostAppProgressMeter.h"

CHmHostAppServicesSite::~CHmHostAppServicesSite() = default;

OdString CHmHostAppServicesSite::GetProgramName()
{
    return OdString(GetSettingsHost().GetProgramName());
}

OdString CHmHostAppServicesSite::GetManufacturer()
{
    return OdString(u"The Orlix developers");
}

CHmSystemFiles* CHmHostAppServicesSite::GetCurrentProfileFiles()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    return profile ? profile->GetSystemFiles() : nullptr;
}

// On false, name keeps whatever the caller had in it.
bool CHmHostAppServicesSite::GetCurrentProfileName(CHmString& name)
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    if (!profile)
        return false;
    name = profile->GetName();
    return true;
}

CHmString CHmHostAppServicesSite::GetUserDataFolder()
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments and hides the free function.
    return ::GetUserDataFolder(true, false, false);
}

OdDbDatabase* CHmHostAppServicesSite::GetActiveDatabase()
{
    return nullptr;
}

OdInt16 CHmHostAppServicesSite::GetCurrentDocumentNumber()
{
    return -1;
}

bool CHmHostAppServicesSite::HasDocument(OdInt16)
{
    return false;
}

bool CHmHostAppServicesSite::ActivateDocument(OdInt16)
{
    return false;
}

bool CHmHostAppServicesSite::GetRefEditName(OdString&)
{
    return false;
}

bool CHmHostAppServicesSite::SetRefEditName(const OdString&)
{
    return false;
}

bool CHmHostAppServicesSite::GetActiveDeviceSize(int&, int&)
{
    return false;
}

bool CHmHostAppServicesSite::IsActiveViewportMaximized()
{
    return false;
}

// Looks up the active document itself instead of giving a fixed answer, so it can report a real
// state without being overridden. Recording is tested first and wins: a recorder reporting both
// recording and playing gives 1.
OdInt16 CHmHostAppServicesSite::GetActionRecorderState()
{
    CHmDocument* document = HmActiveDocument();
    const CHmActionRecorder* recorder = document ? document->GetHmActionRecorder() : nullptr;
    if (!recorder)
        return 0;
    return recorder->IsRecording() ? 1 : recorder->IsPlaying() ? 2 : 0;
}

bool CHmHostAppServicesSite::IsCleanScreen()
{
    return false;
}

bool CHmHostAppServicesSite::IsPropertiesPaletteShown()
{
    return false;
}

bool CHmHostAppServicesSite::IsCommandLineShown()
{
    return false;
}

bool CHmHostAppServicesSite::FindFile(OdString&, const OdString&, OdRxObject*, int)
{
    return false;
}

bool CHmHostAppServicesSite::GetPassword(const OdString&, bool, OdString&)
{
    return false;
}

// Font substitutions are announced through here; with this empty body the message is dropped, but
// the substitution is still remembered.
void CHmHostAppServicesSite::PrintLine(const OdString&) {}

std::unique_ptr<OdDbHostAppProgressMeter> CHmHostAppServicesSite::CreateProgressMeter()
{
    return nullptr;
}

OdRxClass* CHmHostAppServicesSite::GetDatabaseClass()
{
    return nullptr;
}

OdDbUndoControllerPtr CHmHostAppServicesSite::CreateUndoController()
{
    return OdDbUndoControllerPtr();
}

int CHmHostAppServicesSite::MessageBox(const OdString&, const OdString&, unsigned int)
{
    return 0;
}

bool CHmHostAppServicesSite::GetTryRecovery(bool&)
{
    return false;
}

OdString CHmHostAppServicesSite::GetLegacyFormatExtension()
{
    return OdString(u".qdx");
}

bool CHmHostAppServicesSite::DisplayLegacyFormat()
{
    return false;
}

bool CHmHostAppServicesSite::HasFormatReader(int)
{
    return false;
}

OdDbDatabasePtr CHmHostAppServicesSite::ReadWithFormatModule(int, const OdString&, int&)
{
    return OdDbDatabasePtr();
}

void CHmHostAppServicesSite::SetDatabaseFileData(OdDbDatabase*, const CHmFileData&) {}

bool CHmHostAppServicesSite::FindFileQuietly(OdString& found, const OdString& fileName, OdRxObject* database,
                                             int hint)
{
    // A virtual call, so a site that overrides just FindFile serves quiet searches too. False
    // sends findFileQuietly on to the drawing library's search.
    return FindFile(found, fileName, database, hint);
}

QStringList CHmHostAppServicesSite::GetInstalledFontFamilies()
{
    return QStringList();
}

bool CHmHostAppServicesSite::IsStartHidden()
{
    return false;
}

bool CHmHostAppServicesSite::HasMainWindow()
{
    // Together with IsStartHidden answering false, this makes getSubstituteFont return an empty
    // name before it reaches ChooseFontFile, and without recording it, so the same font is tried
    // again later.
    return false;
}

bool CHmHostAppServicesSite::ChooseFontFile(int, const OdString&, OdString&)
{
    // Once a main window is reported, false here counts as a refusal: getSubstituteFont records an
    // empty substitute for the name.
    return false;
}
