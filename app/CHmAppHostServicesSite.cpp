/*
 * Answers the drawing library's host questions from the application's services: which database and
 * document are current, where files are, what the user's settings say. The document manager,
 * profile and main frame are looked up afresh on each call and may be missing, in which case the
 * answer is null, false or -1. File, font and edit-name lookups leave their out parameter
 * untouched when they return false. Much of the rest only converts strings between the library's
 * type and the program's on the way through.
 */
#include "app/CHmAppHostServicesSite.h"

#include "app/CHmAppServiceHosts.h"
#include "app/CHmMessageBox.h"
#include "app/CHmStartupSwitches.h"
#include "app/CHmSystemServicesImpl.h"
#include "document/CHmIOImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include "document/CHmDatabaseImpl.h"
#include "document/CHmDocumentDatabaseAccess.h"
#include "document/CHmHistoryStacks.h"
#include "document/CHmUndoControllerImpl.h"
#include "kernel/CHmDatabaseHistory.h"
#include "kernel/CHmFileData.h"
#include "host/CHmProgressor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"

namespace {

// The library's meter interface over the status-bar progressor; the status
// bar is looked up through the services' host at every step, so the meter
// works before and after the main window exists.
class StatusBarProgressMeter : public OdDbHostAppProgressMeter
{
public:
    // The progressor finds the status bar through this host at each step, so the host must stay
    // alive as long as the meter does.
    explicit StatusBarProgressMeter(CODASystemServicesHost* host) : m_progressor(host) {}

    void start(const OdString& displayString) override { m_progressor.start(displayString); }
    void stop() override { m_progressor.stop(); }
    void meterProgress() override { m_progressor.meterProgress(); }
    void setLimit(int max) override { m_progressor.setLimit(max); }

private:
    CHmProgressor m_progressor;
};

} // namespace

OdRxClass* CHmAppHostServicesSite::GetDatabaseClass()
{
    // Null until start-up has registered the class: the library's own then.
    return CHmDatabaseImpl::desc();
}

OdDbUndoControllerPtr CHmAppHostServicesSite::CreateUndoController()
{
    // The temporary pointer from createObject still holds the object while the returned pointer
    // takes its own reference, so the object does not go away between the two.
    return OdDbUndoControllerPtr(OdRxObjectImpl<CHmUndoControllerImpl>::createObject().get());
}

void CHmAppHostServicesSite::SetDatabaseFileData(OdDbDatabase* database, const CHmFileData& data)
{
    // A database that HmDatabaseOf does not recognise is left as it is, and the caller is not
    // told.
    if (CHmDatabase* own = HmDatabaseOf(database))
        own->GetHmFileData()->CopyFrom(data);
}

OdDbDatabase* CHmAppHostServicesSite::GetActiveDatabase()
{
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    CHmDocument* document = documents ? documents->GetCurrentDocument() : nullptr;
    // The result holds no reference of its own: it is good only while something else, such as the
    // document, keeps the database.
    return document ? OdDbDatabase::cast(document->GetHmDatabase()).get() : nullptr;
}

namespace {

CHmRefEditHistory* RefEditHistoryOf(OdDbDatabase* database)
{
    // Null at any missing step: no database, no history, or a REFEDIT entry that is absent or of
    // another class. Both edit-name calls then return false.
    CHmDatabaseHistory* history = database ? HmGetDatabaseHistory(*database) : nullptr;
    return history ? dynamic_cast<CHmRefEditHistory*>(history->GetHistory(CHmString(u"REFEDIT"))) : nullptr;
}

} // namespace

bool CHmAppHostServicesSite::GetRefEditName(OdString& name)
{
    CHmRefEditHistory* history = RefEditHistoryOf(GetActiveDatabase());
    if (!history)
        return false;
    name = history->GetString();
    return true;
}

bool CHmAppHostServicesSite::SetRefEditName(const OdString& name)
{
    CHmRefEditHistory* history = RefEditHistoryOf(GetActiveDatabase());
    if (!history)
        return false;
    history->SetString(name);
    return true;
}

OdInt16 CHmAppHostServicesSite::GetCurrentDocumentNumber()
{
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    CHmDocument* document = documents ? documents->GetCurrentDocument() : nullptr;
    return document ? OdInt16(document->GetHmNumber()) : OdInt16(-1);
}

bool CHmAppHostServicesSite::HasDocument(OdInt16 number)
{
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    return documents && documents->FindDocumentByNumber(number);
}

bool CHmAppHostServicesSite::ActivateDocument(OdInt16 number)
{
    CHmDocumentManager* documents = m_services.GetDocumentManager();
    CHmDocument* document = documents ? documents->FindDocumentByNumber(number) : nullptr;
    // An unknown number leaves the current document as it is. A result of true tells only that the
    // document was found and its activation asked for.
    if (!document)
        return false;
    documents->ActivateDocument(document);
    return true;
}

bool CHmAppHostServicesSite::IsCommandLineShown()
{
    CHmMainFrame* frame = m_services.GetMainFrame();
    return frame && frame->GetCommandWindow();
}

namespace {

// An empty path is the one sign of failure looked at here, and found is then left untouched. The
// two callers differ only in report, which is passed straight to the search.
bool SearchSupportFile(CHmSystemServicesImpl& services, OdString& found, const OdString& fileName,
                       OdRxObject* database, int hint, bool report)
{
    CHmString path;
    services.FindFile(path, CHmString(fileName.qString()), report, database, hint);
    if (path.isEmpty())
        return false;
    found = path.toOdString();
    return true;
}

} // namespace

bool CHmAppHostServicesSite::FindFile(OdString& found, const OdString& fileName, OdRxObject* database, int hint)
{
    return SearchSupportFile(m_services, found, fileName, database, hint, true);
}

bool CHmAppHostServicesSite::FindFileQuietly(OdString& found, const OdString& fileName, OdRxObject* database,
                                             int hint)
{
    return SearchSupportFile(m_services, found, fileName, database, hint, false);
}

void CHmAppHostServicesSite::PrintLine(const OdString& text)
{
    // To the command window of the document it shows (the current one),
    // unless that document keeps its commands quiet.
    m_services.PrintLine(CHmString(text.qString()), nullptr);
}

int CHmAppHostServicesSite::MessageBox(const OdString& text, const OdString& caption, unsigned int type)
{
    return m_services.MessageBox(CHmString(text.qString()), CHmString(caption.qString()), static_cast<int>(type));
}

bool CHmAppHostServicesSite::GetTryRecovery(bool& tryRecovery)
{
    // Tells the caller whether tryRecovery was set. False means that no preference was found and
    // the caller has to settle the question itself.
    bool known = false;
    CHmProfile* profile = m_services.GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    if (CHmPreferencesOpenSave* openSave = preferences ? preferences->GetOpenSave() : nullptr) {
        tryRecovery = openSave->GetTryRecovery();
        known = true;
    }
    // Where nobody answers (no display, a batch run) the question would be
    // answered with its default, and the script would then run on a drawing
    // repaired on nobody's word: the recover switch or command says so.
    CHmStartupSwitches* switches = m_services.GetStartupSwitches();
    // Comes after the preference so that it wins: a preference of true in an unattended batch run
    // still ends with tryRecovery false and known true. Both conditions are needed; a batch run
    // with somebody to answer keeps the preference.
    if (switches && switches->IsBatchRun() && HmNobodyAnswersBoxes()) {
        tryRecovery = false;
        known = true;
    }
    return known;
}

QStringList CHmAppHostServicesSite::GetInstalledFontFamilies()
{
    return QFontDatabase::families();
}

bool CHmAppHostServicesSite::HasMainWindow()
{
    return m_services.GetMainFrame() != nullptr;
}

bool CHmAppHostServicesSite::IsCleanScreen()
{
    const CHmUIImpl* ui = CHmUIImpl::From(m_services.GetUI());
    return ui && ui->IsCleanScreen();
}

std::unique_ptr<OdDbHostAppProgressMeter> CHmAppHostServicesSite::CreateProgressMeter()
{
    // Each call gives a new meter, owned by the caller, so two operations do not share one
    // progressor.
    return std::make_unique<StatusBarProgressMeter>(m_services.GetODAServicesHost());
}

// Asks the same IO object that ReadWithFormatModule reads through, so a caller can learn here
// whether a file type has a reader before trying it.
bool CHmAppHostServicesSite::HasFormatReader(int fileType)
{
    return m_services.GetIOImpl().CanRead(fileType);
}

OdDbDatabasePtr CHmAppHostServicesSite::ReadWithFormatModule(int fileType, const OdString& fileName,
                                                             int& qdxVersion)
{
    return m_services.GetIOImpl().ReadFile(fileType, CHmString(fileName.qString()), qdxVersion);
}

bool CHmAppHostServicesSite::IsStartHidden()
{
    // A batch run never waits for a person either. (Without a screen the
    // file dialog itself answers at once.)
    const CHmStartupSwitches* switches = m_services.GetStartupSwitches();
    // Either switch is enough: a batch run counts as hidden even without the hidden switch. Before
    // the switches exist the answer is no.
    return switches && (switches->IsStartHidden() || switches->IsBatchRun());
}

bool CHmAppHostServicesSite::ChooseFontFile(int fontType, const OdString& fontName, OdString& selectedFile)
{
    // Only type 2 is offered TrueType files; types 1, 3 and 4, and any other value, get the
    // shape-font filter.
    CHmFileDialogRequest request;
    // The font name is put in after translation, because the lookup needs the constant text with
    // its %1.
    request.title = CHmString(QCoreApplication::translate("CHmAppHostServicesSite", "Choose a font in place of %1")
                                  .arg(fontName.qString()));
    // Font types: 1 shape font, 2 TrueType, 3 shape file, 4 big font.
    request.filter = CHmString(fontType == 2
                                   ? QCoreApplication::translate("CHmAppHostServicesSite",
                                                                 "TrueType fonts (*.ttf *.ttc *.TTF *.TTC)")
                                   : QCoreApplication::translate("CHmAppHostServicesSite",
                                                                 "Shape fonts (*.shx *.SHX)"));
    CHmString chosen;
    // A result other than 5100 and an empty name both count as no choice made, and selectedFile
    // stays as it was.
    if (m_services.GetFileName(&chosen, request) != 5100 || chosen.isEmpty())
        return false;
    selectedFile = chosen.toOdString();
    return true;
}

bool CHmAppHostServicesSite::GetPassword(const OdString& drawingName, bool isXref, OdString& password)
{
    return m_services.GetPassword(CHmString(drawingName.qString()), isXref, password);
}
