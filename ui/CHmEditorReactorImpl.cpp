#include "ui/CHmEditorReactorImpl.h"

#include "document/CHmDatabaseImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/CHmGsModel.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "kernel/CHmActionMacro.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCommandToken.h"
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
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdError.h"
#include "input/CHmInferencePoints.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmDocumentIterator.h"

#include <QCoreApplication>
#include <QDockWidget>

#include <atomic>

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

// The user-interface lock: docked tool bars with 1, docked palettes with 2,
// floating tool bars with 4, floating palettes with 8. A locked palette keeps
// its close box; it neither moves nor floats.
void ApplyToolbarLock()
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window)
        return;
    for (CHmToolBarImpl* toolBar : window->findChildren<CHmToolBarImpl*>())
        toolBar->ApplyLock();
    const int lock = AppInt("LOCKUI");
    static const char* const kUnlocked = "hmUnlockedFeatures";
    for (QDockWidget* palette : window->findChildren<QDockWidget*>()) {
        if (!palette->property(kUnlocked).isValid())
            palette->setProperty(kUnlocked, int(palette->features()));
        const auto unlocked = QDockWidget::DockWidgetFeatures(palette->property(kUnlocked).toInt());
        const bool locked = lock & (palette->isFloating() ? 8 : 2);
        palette->setFeatures(locked ? unlocked & ~(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable)
                                    : unlocked);
    }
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

// Field texts are drawn with or without their background from now on.
void FieldDisplayChanged()
{
    CHmDocumentImpl* active = CHmDocumentImpl::From(HmUI::ActiveDocument());
    CHmDisplayDevice* device = active ? active->GetHmDisplayDevice() : nullptr;
    if (!device)
        return;
    auto* database = dynamic_cast<CHmDatabaseImpl*>(active->GetDatabase());
    if (CHmGsModelImpl* model = database ? database->GetGraphicsModel() : nullptr) {
        model->ApplyFIELDDISPLAYChanges();
        device->InvalidateAllViewports();
    }
}

// The DGN underlays of the drawing are drawn again with their frames as
// DGNFRAME now says: each is marked changed, through the reactors of the
// definitions that the drawing keeps.
void DgnFrameChanged(OdDbDatabase* database)
{
    if (!database)
        return;
    OdDbDictionaryPtr named = database->getNamedObjectsDictionaryId().safeOpenObject();
    const OdDbObjectId definitionsId = named->getAt(OdDbUnderlayDefinition::dictionaryKey(OdDbDgnDefinition::desc()));
    if (definitionsId.isNull())
        return;
    OdDbDictionaryPtr definitions = definitionsId.safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = definitions->newIterator(); !it->done(); it->next()) {
        OdDbObjectPtr definition = it->getObject();
        if (definition.isNull())
            continue;
        for (const OdDbObjectId& reactorId : definition->getPersistentReactors()) {
            OdDbObjectPtr reactor = reactorId.openObject(OdDb::kForWrite);
            if (!OdDbDgnReference::cast(reactor.get()).isNull())
                reactor->assertWriteEnabled(true, true);
        }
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
    else if (variable == QLatin1String("FIELDDISPLAY"))
        FieldDisplayChanged();
    else if (variable == QLatin1String("DGNFRAME"))
        DgnFrameChanged(database);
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

void CHmEditorReactorImpl::databaseConstructed(OdDbDatabase* database)
{
    if (CHmInferencePointManagerImpl* points = HmInferencePoints())
        points->RegisterDatabase(database);
}

void CHmEditorReactorImpl::databaseToBeDestroyed(OdDbDatabase* database)
{
    if (CHmInferencePointManagerImpl* points = HmInferencePoints())
        points->UnregisterDatabase(database);
}

void CHmEditorReactorImpl::beginSaveEx(OdDbDatabase* database, const OdString& fileName, int, int)
{
    // The points placed while tracking belong to the session, not the file.
    if (CHmInferencePointManagerImpl* points = HmInferencePoints()) {
        try {
            points->ErasePoints(database);
        } catch (const OdError&) {
        }
    }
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

void CHmEditorReactorImpl::beginAttach(OdDbDatabase* to, const OdString& fileName, OdDbDatabase*)
{
    if (m_attachDepth == 0)
        m_attachDatabase = to;
    ++m_attachDepth;
    NotifyAddOns(kAppMessageBeginAttach, fileName);
}

void CHmEditorReactorImpl::abortAttach(OdDbDatabase*)
{
    // An end without its beginning is not counted below nothing.
    if (m_attachDepth > 0 && --m_attachDepth == 0)
        m_attachDatabase = nullptr;
}

void CHmEditorReactorImpl::endAttach(OdDbDatabase* to)
{
    abortAttach(to);
    NotifyAddOns(kAppMessageEndAttach, OdString());
}

namespace {

// The add-on interface of the document the evaluation runs in.
CHmAddOnWrapper* AddOnsOfContext(OdEdCommandContext* context)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    return document ? document->GetHmAPI() : nullptr;
}

} // namespace

// Each LISP evaluation that starts or ends lets the next change of an add-on
// module open an undo record of its own.
void CHmEditorReactorImpl::lispWillStart(OdEdCommandContext* context, const OdString&)
{
    if (CHmAddOnWrapper* addOns = AddOnsOfContext(context))
        addOns->ResetUndoFlag();
}

void CHmEditorReactorImpl::lispEnded(OdEdCommandContext* context)
{
    if (CHmAddOnWrapper* addOns = AddOnsOfContext(context))
        addOns->ResetUndoFlag2();
}

void CHmEditorReactorImpl::lispCancelled(OdEdCommandContext* context)
{
    lispEnded(context);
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

namespace {

void EndRemoveMode(OdEdCommandContext* context)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    if (CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr)
        selection->SetRemoveMode(false);
}

} // namespace

void CHmGripUpdateReactorImpl::commandCancelled(OdEdCommand*, OdEdCommandContext* context)
{
    EndRemoveMode(context);
}

void CHmGripUpdateReactorImpl::commandFailed(OdEdCommand*, OdEdCommandContext* context)
{
    EndRemoveMode(context);
}

void CHmGripUpdateReactorImpl::commandEnded(OdEdCommand* command, OdEdCommandContext* context)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmDocumentOfContext(context));
    CHmMainSelectionSet* selection = document ? document->GetMainSelectionSet() : nullptr;
    if (!selection || !command)
        return;
    // Whatever ended, the next pick adds to the set again.
    selection->SetRemoveMode(false);
    if (KeepsPickFirst(*command))
        return;
    // A command that LISP defined keeps the selection and its grips: the
    // expression behind it may work on them, and they stay for what follows.
    if (CHmString(command->groupName()) == CHmCommand::GetLISPGroupName(document))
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

namespace {

// The editor that hears of drawings made and destroyed, while there is one.
std::atomic<CHmEditor*> g_drawingsEditor{nullptr};

void TellDrawingMade(OdDbDatabase* database)
{
    if (CHmEditor* editor = g_drawingsEditor.load())
        editor->FireDatabaseConstructed(database);
}

void TellDrawingGoing(OdDbDatabase* database)
{
    if (CHmEditor* editor = g_drawingsEditor.load())
        editor->FireDatabaseToBeDestroyed(database);
}

} // namespace

CHmUIEditorReactors::CHmUIEditorReactors() : m_editor(HmEditor())
{
    if (m_editor.isNull())
        return;
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
    g_drawingsEditor = m_editor.get();
    g_oddbDatabaseConstructedHook = &TellDrawingMade;
    g_oddbDatabaseToBeDestroyedHook = &TellDrawingGoing;
}

CHmUIEditorReactors::~CHmUIEditorReactors()
{
    if (m_editor.isNull())
        return;
    if (g_drawingsEditor.load() == m_editor.get()) {
        g_oddbDatabaseConstructedHook = nullptr;
        g_oddbDatabaseToBeDestroyedHook = nullptr;
        g_drawingsEditor = nullptr;
    }
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
}
