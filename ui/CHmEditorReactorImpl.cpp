#include "ui/CHmEditorReactorImpl.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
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

#include <QCoreApplication>

namespace {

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

void OrthoModeChanged(OdDbDatabase* database)
{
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
    if (variable == QLatin1String("ORTHOMODE"))
        OrthoModeChanged(database);
    else if (variable == QLatin1String("LANGUAGE"))
        LanguageChanged();
    else if (variable == QLatin1String("LOCKUI"))
        ApplyToolbarLock();
}

void CHmEditorReactorImpl::saveComplete(OdDbDatabase* database, const OdString& fileName)
{
    CHmDocument* active = HmUI::ActiveDocument();
    if (!active || active->GetHmDatabase() != static_cast<OdRxObject*>(database))
        return;
    CHmDatabase* drawing = HmDatabaseOf(database);
    CHmFileData* facts = drawing ? drawing->GetHmFileData() : nullptr;
    if (auto* window = qobject_cast<CHmDocumentWindowImpl*>(active->GetDocumentWindowWidget()))
        window->BuildTitle(fileName.qString(), facts && facts->IsReadOnly());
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
    if (!selection || !command || command->globalName().qString().contains(QLatin1String("_MAINSELECT")))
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

CHmUIReactors::CHmUIReactors() : m_editor(HmEditor())
{
    if (m_editor.isNull())
        return;
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
    m_editor->addReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
}

CHmUIReactors::~CHmUIReactors()
{
    if (m_editor.isNull())
        return;
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_gripReactor));
    m_editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorReactor));
}
