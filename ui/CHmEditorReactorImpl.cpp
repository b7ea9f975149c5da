#include "ui/CHmEditorReactorImpl.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFileData.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemFiles.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmTranslators.h"
#include "ui/CHmUIServices.h"
#include "ui/properties/CHmPropertiesWindow.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocumentIterator.h"

#include <QCoreApplication>

namespace {

// The idle mouse's selection, the commands whose work is to build the
// pick-first set and the one that shows it in the properties palette leave
// the set as it is.
bool KeepsPickFirst(const OdEdCommand& command)
{
    const QString name = command.globalName().qString();
    if (name.contains(QLatin1String("_MAINSELECT")))
        return true;
    // An action macro played on objects selected first hands them to the
    // commands it replays (a property change recorded as CHPROP).
    if (command.groupName() == CHmActionMacro::GroupName())
        return true;
    for (const char* keeper : {"_PSELECT", "_SMARTSELECT", "_PROPERTIES"})
        if (name.compare(QLatin1String(keeper), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int AppInt(const char* name)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    return variables ? variables->GetInt(name) : 0;
}

// The tool-bar lock: docked tool bars with 1, floating ones with 4.
void ApplyToolbarLock()
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window)
        return;
    const int lock = AppInt("LOCKUI");
    for (CHmToolBarImpl* toolBar : window->findChildren<CHmToolBarImpl*>())
        toolBar->setMovable(!(lock & (toolBar->isFloating() ? 4 : 1)));
}

void LanguageChanged()
{
    if (!HmUI::MainFrame()) {
        HmLoadTranslators(AppInt("LANGUAGE"));
        return;
    }
    // Once the main window exists the language takes effect at the next
    // start; the customization is kept and the menus are looked up anew.
    CHmSystemServices* services = GetHmSystemServices();
    if (CHmUI* ui = services ? services->GetUI() : nullptr)
        ui->SaveAll();
    if (CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile())
        if (CHmSystemFiles* files = profile->GetSystemFiles())
            files->SetMenusPaths({});
}

// Polar tracking and object-snap tracking bits of DYNASNAP.
constexpr int kPolarBit = 0x8;
constexpr int kTrackingBit = 0x10;

CHmUserIOImpl* ActiveInput()
{
    return CHmUserIOImpl::Of(HmUI::ActiveDocument());
}

void ObjectSnapChanged()
{
    if (CHmUserIOImpl* input = ActiveInput())
        input->SetCurrentOSMODE(AppInt("OSMODE"));
}

// Ortho and polar tracking exclude each other.
void TurnOrthoOffEverywhere()
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    CHmDocumentIteratorPtr documents = manager ? manager->NewIterator() : CHmDocumentIteratorPtr();
    if (documents.isNull())
        return;
    for (documents->Start(); !documents->Done(); documents->Next()) {
        OdDbDatabase* db = OdDbDatabase::cast(documents->GetHmDocument()->GetHmDatabase()).get();
        if (!db || HmInputDrawingInt(db, u"ORTHOMODE") == 0)
            continue;
        try {
            OdResBufPtr off = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(0));
            db->setSysVar(OdString(u"ORTHOMODE"), off.get());
        } catch (const OdError&) {
        }
    }
}

void PolarSnapChanged()
{
    const int value = AppInt("DYNASNAP");
    if (value & kPolarBit)
        TurnOrthoOffEverywhere();
    if (CHmUserIOImpl* input = ActiveInput()) {
        input->EnableOtrackCalculation((value & kTrackingBit) != 0);
        if (value & kPolarBit)
            input->EnableOrthoCalculation(false);
        input->EnablePolarCalculation((value & kPolarBit) != 0);
    }
}

void PickAddChanged()
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window)
        return;
    for (CHmPropertiesWindow* palette : window->findChildren<CHmPropertiesWindow*>())
        palette->UpdatePickAddButton();
}

void OrthoModeChanged(OdDbDatabase* database)
{
    const bool ortho = database && HmInputDrawingInt(database, u"ORTHOMODE") == 1;
    if (ortho) {
        const int value = AppInt("DYNASNAP");
        if (value & kPolarBit)
            HmInputSetAppInt(u"DYNASNAP", value & ~kPolarBit);
    }
    if (CHmUserIOImpl* input = ActiveInput()) {
        input->EnableOrthoCalculation(ortho);
        if (ortho)
            input->EnablePolarCalculation(false);
    }

    CHmMainFrame* frame = HmUI::MainFrame();
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!frame || !manager || !frame->GetWidget())
        return;
    CHmDocument* document = database ? manager->FindDocumentByDatabase(database) : nullptr;
    QCoreApplication::postEvent(frame->GetWidget(), new CHmCustomEvent(document, kHmEventOrthoModeChanged));
}

} // namespace

CHmDocument* HmDocumentOfContext(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    OdRxObject* database = context ? context->baseDatabase() : nullptr;
    if (manager && database)
        if (CHmDocument* document = manager->FindDocumentByDatabase(database))
            return document;
    return HmUI::ActiveDocument();
}

void CHmEditorReactorImpl::sysVarChanged(OdDbDatabase* database, const OdString& name)
{
    const QString variable = name.qString();
    if (variable == QLatin1String("OSMODE"))
        ObjectSnapChanged();
    else if (variable == QLatin1String("ORTHOMODE"))
        OrthoModeChanged(database);
    else if (variable == QLatin1String("DYNASNAP"))
        PolarSnapChanged();
    else if (variable == QLatin1String("POLARANG")) {
        if (CHmUserIOImpl* input = ActiveInput())
            input->FollowDraftingVariables();
    }
    else if (variable == QLatin1String("PICKADD"))
        PickAddChanged();
    else if (variable == QLatin1String("LANGUAGE"))
        LanguageChanged();
    else if (variable == QLatin1String("LOCKUI"))
        ApplyToolbarLock();
}

namespace {

// Tells the loaded add-on applications, through the active document's add-on
// interface, of a save.
void NotifyAddOns(int message, const OdString& fileName)
{
    CHmDocumentImpl* active = CHmDocumentImpl::From(HmUI::ActiveDocument());
    CHmAddOnWrapper* addOns = active ? active->GetHmAPI() : nullptr;
    if (!addOns)
        return;
    const CHmString text(fileName.qString());
    addOns->NotifyApps(message, &text);
}

} // namespace

void CHmEditorReactorImpl::beginSaveEx(OdDbDatabase*, const OdString& fileName, int, int)
{
    NotifyAddOns(kAppMessageBeginSave, fileName);
}

void CHmEditorReactorImpl::saveComplete(OdDbDatabase* database, const OdString& fileName)
{
    CHmDocument* active = HmUI::ActiveDocument();
    if (active && active->GetHmDatabase() == static_cast<OdRxObject*>(database)) {
        CHmDatabase* drawing = HmDatabaseOf(database);
        CHmFileData* facts = drawing ? drawing->GetHmFileData() : nullptr;
        if (auto* window = qobject_cast<CHmDocumentWindowImpl*>(active->GetDocumentWindowWidget()))
            window->BuildTitle(fileName.qString(), facts && facts->IsReadOnly());
    }
    NotifyAddOns(kAppMessageSaveComplete, fileName);
}

void CHmEditorReactorImpl::commandWillStart(OdEdCommand* command, OdEdCommandContext* context)
{
    if (!command || KeepsPickFirst(*command))
        return;
    // A command of its own selection lets go of the pick-first set when it is
    // typed at the top level (alone, or under a LISP expression).
    if (command->flags() & OdEdCommand::kUsesPickfirst)
        return;
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr;
    CHmCommandContext* commands = document ? document->GetHmCommandContext() : nullptr;
    if (!selection || !commands || commands->IsTransparentActive())
        return;
    const int depth = commands->GetActiveCommandNames().qstring().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    if (depth > 1 && !commands->IsLISPActive())
        return;
    if (selection->GetIds().empty())
        return;
    selection->Clear();
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        for (CHmPropertiesWindow* palette : window->findChildren<CHmPropertiesWindow*>())
            palette->Update();
}

void CHmEditorReactorImpl::commandEnded(OdEdCommand*, OdEdCommandContext* context)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    if (CHmDisplayDevice* device = document ? document->GetHmDisplayDevice() : nullptr)
        device->Invalidate();
}

void CHmEditorReactorImpl::commandFailed(OdEdCommand* command, OdEdCommandContext*)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (services && command)
        services->PrintLine(CHmString(QCoreApplication::translate("CHmEditorReactorImpl", "The command %1 failed.")
                                          .arg(command->localName().qString())));
}

void CHmGripUpdateReactorImpl::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr;
    if (!selection || !command || KeepsPickFirst(*command))
        return;
    CHmCommandContext* commands = document->GetHmCommandContext();
    // Only a command at the top level (alone, or under a LISP expression)
    // lets go of the selection when it ends.
    const QStringList active = commands ? commands->GetActiveCommandNames().qstring().split(
                                              QLatin1Char(' '), Qt::SkipEmptyParts)
                                        : QStringList();
    if (active.size() <= 1 || (commands && commands->IsLISPActive()))
        selection->Clear();
}

CHmUIEditorReactors::CHmUIEditorReactors() : m_editor(HmEditor())
{
    if (m_editor.isNull())
        return;
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
}

CHmUIEditorReactors::~CHmUIEditorReactors()
{
    if (m_editor.isNull())
        return;
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
}
