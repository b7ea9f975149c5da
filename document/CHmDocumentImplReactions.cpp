// How a document keeps views, selection sets, status-bar toggles, add-on
// hooks and the drawing's modified bits in step with its drawing.

#include "document/CHmDocumentImpl.h"

#include "document/CHmDocumentDatabaseAccess.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "kernel/CHmLayoutControl.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSheetPlotSettings.h"
#include "kernel/CHmStatusBar.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

#include <utility>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDocumentImpl", text);
}

CHmStatusBar* StatusBar()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    return frame ? frame->GetStatusBar() : nullptr;
}

// A drafting toggle of the drawing's current view; a value that cannot be
// read counts as off.
bool ViewToggle(const OdDbDatabase* db, const char16_t* name)
{
    try {
        OdResBufPtr value = db->getSysVar(OdString(name));
        return !value.isNull() && value->getBool();
    } catch (const OdError&) {
        return false;
    }
}

void Print(const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(CHmString(text));
}

} // namespace

void CHmDocumentImpl::AddModifiedBits(uint16_t bits)
{
    if (!m_database)
        return;
    const OdInt16 current = HmGetDbmod(*m_database);
    if ((current & bits) != bits)
        HmSetDbmod(*m_database, OdInt16(current | bits));
}

bool CHmDocumentImpl::IsOwnLayout(const OdDbObjectId& layoutId) const
{
    return m_database && !layoutId.isNull() && layoutId.database() == m_database.get();
}

// ---- database -----------------------------------------------------------------------------

void CHmDocumentImpl::objectAppended(const OdDbDatabase*, const OdDbObject* object)
{
    if (!object->isKindOf(OdDbEntity::desc()))
        return;
    // Add-ons walk the drawing from the entity appended last.
    m_addOnWrapper->SetWatchedObjectId(object->objectId());
    m_addOnWrapper->FireObjectEvent(CHmAddOnWrapper::kEntityAppended, object->objectId());
}

void CHmDocumentImpl::objectUnAppended(const OdDbDatabase*, const OdDbObject*) {}

void CHmDocumentImpl::objectReAppended(const OdDbDatabase*, const OdDbObject*) {}

void CHmDocumentImpl::objectModified(const OdDbDatabase*, const OdDbObject* object)
{
    if (object->isErased())
        return;
    uint16_t bits = kObjectsModified;
    const OdDbObjectId id = object->objectId();
    if (object->isKindOf(OdDbEntity::desc())) {
        if (object->isKindOf(OdDbViewport::desc()))
            bits |= kViewportsModified;
        if (m_mainSelectionSet && m_mainSelectionSet->IsMember(id))
            m_mainSelectionSet->Update(id);
        m_addOnWrapper->SetWatchedObjectId(id);
        m_addOnWrapper->FireObjectEvent(CHmAddOnWrapper::kObjectModified, id);
    } else if (object->isKindOf(OdDbLayerTableRecord::desc())) {
        if (m_mainSelectionSet)
            m_mainSelectionSet->LayerModified(id);
    }
    AddModifiedBits(bits);
    m_addOnWrapper->NotifyApps(CHmAddOnWrapper::kMessageObjectsModified, nullptr);
}

void CHmDocumentImpl::objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased)
{
    // An unerase changes the drawing as much as an erase.
    AddModifiedBits(kObjectsModified);
    if (!erased || !object->isKindOf(OdDbEntity::desc()))
        return;
    const OdDbObjectId id = object->objectId();
    if (m_addOnWrapper->GetWatchedObjectId() == id)
        m_addOnWrapper->SetWatchedObjectId(OdDbObjectId());
    m_addOnWrapper->FireObjectEvent(CHmAddOnWrapper::kObjectErased, id);
    if (m_mainSelectionSet && m_mainSelectionSet->IsMember(id))
        m_mainSelectionSet->Remove(id);
}

void CHmDocumentImpl::headerSysVarChanged(const OdDbDatabase* db, const OdString& name)
{
    AddModifiedBits(kHeaderVariablesModified);
    CHmStatusBar* statusBar = StatusBar();
    const QString& variable = name.qString();

    if (variable == QLatin1String("GRIDMODE")) {
        if (statusBar)
            statusBar->SetGridButtonChecked(ViewToggle(db, u"GRIDMODE"));
        if (m_displayDevice)
            m_displayDevice->Invalidate();
        return;
    }
    if (variable == QLatin1String("SNAPMODE")) {
        if (statusBar)
            statusBar->SetSnapButtonChecked(ViewToggle(db, u"SNAPMODE"));
        return;
    }
    // Changed inside a prompt (a held override key, a transparent SETVAR)
    // the Ortho button shows it at once, not only when the command ends.
    if (variable == QLatin1String("ORTHOMODE")) {
        RefreshStatusBar();
        return;
    }
    if (variable == QLatin1String("CVPORT")) {
        if (statusBar)
            statusBar->OnActiveLayoutChanged(this);
        if (m_displayDevice)
            m_displayDevice->Invalidate();
        m_userIO->FireEndQuiescentState();
        m_userIO->FireBeginQuiescentState();
    }
    if (variable == QLatin1String("LWDISPLAY")) {
        if (statusBar)
            statusBar->SetLwtButtonChecked(db->getLWDISPLAY());
        if (m_displayDevice)
            m_displayDevice->InvalidateAllViewports();
    }
    if (variable == QLatin1String("LTSCALE")) {
        if (db->getREGENMODE()) {
            Print(Tr("Rebuilding model."));
            if (m_displayDevice)
                m_displayDevice->InvalidateAllViewports();
        } else {
            // Only a message: the rebuild happens at the next regeneration.
            Print(Tr("Rebuild queued."));
        }
    }
    if (variable == QLatin1String("LWDISPSCALE") && m_displayDevice)
        m_displayDevice->InvalidateAllViewports();
    static const char* const kInputGeometry[] = {"UCS",     "PUCS",     "ELEVATION",  "SNAPANG",
                                                 "SNAPSTYL", "SNAPISOPAIR", "CVPORT"};
    for (const char* input : kInputGeometry)
        if (variable == QLatin1String(input)) {
            m_userIO->ResetInputContexts();
            break;
        }
    if (variable == QLatin1String("PDFFRAME") && m_displayDevice)
        m_displayDevice->RegenPdfUnderlays();
}

void CHmDocumentImpl::headerSysVar_TILEMODE_Changed(const OdDbDatabase* db)
{
    OdDbDatabaseReactor::headerSysVar_TILEMODE_Changed(db);
    if (CHmStatusBar* statusBar = StatusBar())
        statusBar->UpdateModelButton(db->getActiveLayoutBTRId() != db->getModelSpaceId());
}

// ---- layouts ------------------------------------------------------------------------------

void CHmDocumentImpl::layoutToBeSwitched(const OdString&, const OdDbObjectId& layoutId)
{
    if (!IsOwnLayout(layoutId))
        return;
    // A switch to a sheet from the model switches the space inside it: the
    // record as it was before the outermost switch counts.
    if (m_layoutSwitches++ == 0)
        m_dbmodBeforeSwitch = m_database ? HmGetDbmod(*m_database) : -1;
    if (m_mainSelectionSet)
        m_mainSelectionSet->Clear();
    if (m_displayDevice)
        m_displayDevice->DestroyLayout();
}

void CHmDocumentImpl::layoutSwitched(const OdString& layoutName, const OdDbObjectId& layoutId)
{
    if (!IsOwnLayout(layoutId))
        return;
    // Which layout is current is the session's view of the drawing, not a
    // change of it: what the switch wrote (the space, the names of the paper
    // blocks) and the viewport an empty sheet gets to be shown with, as it
    // gets when a drawing opens on it, leave the drawing's change record as
    // it was.
    const bool outermost = m_layoutSwitches > 0 && --m_layoutSwitches == 0;
    // An empty paper layout gets its viewport first; a failed repair leaves
    // the display as it is.
    int result = CHmLayoutControl::kDone;
    CHmLayoutControl::FixEmptyLayout(layoutName, m_database.get(), true, &result);
    const int dbmod = outermost ? std::exchange(m_dbmodBeforeSwitch, -1) : -1;
    if (m_database && dbmod >= 0)
        HmSetDbmod(*m_database, OdInt16(dbmod));
    if (result != CHmLayoutControl::kDone)
        return;
    if (m_displayDevice) {
        OdDbObjectPtr layout = layoutId.openObject();
        if (!layout.isNull()) {
            if (!layout->isKindOf(OdDbLayout::desc()))
                throw OdError_NotThatKindOfClass(layout->isA(), OdDbLayout::desc());
            m_displayDevice->InitializeLayout(layoutId);
        } else {
            m_displayDevice->InitializeLayout(m_database->currentLayoutId());
        }
    }
    m_userIO->ResetCurrentInputContext();
    if (m_displayDevice) {
        m_displayDevice->SetRegeneration(true);
        m_displayDevice->Update(GetDrawingSize(), false);
        m_displayDevice->Invalidate();
    }
}

void CHmDocumentImpl::layoutRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& layoutId)
{
    CHmSheetPlotSettings* plotSettings = GetHmSheetPlotSettings();
    if (!IsOwnLayout(layoutId) || !plotSettings)
        return;
    QMap<QString, QString>& table = plotSettings->GetTable();
    const QString settings = table.value(oldName.qString());
    table.remove(oldName.qString());
    table.insert(newName.qString(), settings);
    plotSettings->Update();
    plotSettings->Save();
}

// ---- input --------------------------------------------------------------------------------

void CHmDocumentImpl::BeginQuiescentState()
{
    m_window->UpdateTitle();
    RefreshStatusBar();
}
