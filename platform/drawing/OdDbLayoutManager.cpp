/*
 * Carries out layout operations by name on a database and tells registered reactors before and
 * after the changes it makes itself. Rename, delete and copy share one path: find the layout,
 * refuse bad input by throwing OdError, announce, change the database, then announce the result.
 * Because the checks come before the first announcement, a refused request is not heard by
 * reactors. Deletion relies on the tab order worked out here to choose the layout that takes over.
 * The reactor list is the only state kept; everything else is read from the database at each call.
 */
#include "drawing/OdDbLayoutManager.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbHostAppServicesRx.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"

#include <algorithm>
#include <map>

ODDB_HB_DEFINE_MEMBERS(OdDbLayoutManagerReactor, OdRxObject, nullptr)
ODDB_HB_DEFINE_MEMBERS(OdDbLayoutManager, OdRxObject, nullptr)

// ---- reactor defaults ----

void OdDbLayoutManagerReactor::layoutCreated(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeRemoved(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutRemoved(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::abortLayoutRemoved(const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeCopied(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutCopied(const OdString&, const OdDbObjectId&, const OdString&,
                                            const OdDbObjectId&)
{
}
void OdDbLayoutManagerReactor::layoutToBeRenamed(const OdString&, const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutRenamed(const OdString&, const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::abortLayoutRename(const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeSwitched(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutSwitched(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::plotStyleTableChanged(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutsReordered(const OdString&, const OdDbObjectId&) {}

// ---- helpers ----

namespace {

// The cast gives null when the object is of another class, so a caller that is unsure of its id
// has to test the result.
OdDbLayoutPtr openLayout(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    return OdDbLayout::cast(id.openObject(mode));
}

// The model layout is known by its block, not by its name. An id that does not open as a layout
// counts as not being the model.
bool isModelLayout(OdDbDatabase* db, const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = openLayout(layoutId);
    return layout.get() && layout->getBlockTableRecordId() == db->getModelSpaceId();
}

// The paper layouts, in tab order.
std::vector<OdDbObjectId> paperLayouts(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ids = oddbLayoutsInTabOrder(db);
    // remove_if keeps the remaining ids in their relative order, so the list is still in tab order
    // once the model is gone.
    ids.erase(std::remove_if(ids.begin(), ids.end(), [db](const OdDbObjectId& id) { return isModelLayout(db, id); }),
              ids.end());
    return ids;
}

OdString layoutName(const OdDbObjectId& id)
{
    OdDbLayoutPtr layout = openLayout(id);
    return layout.isNull() ? OdString() : layout->getLayoutName();
}

// The block "*Paper_Space" must stay with a live layout: when the layout that
// goes has it, the layout that stays gets it, as the database does when a
// paper layout becomes current.
void handOverPaperSpace(OdDbDatabase* db, const OdDbObjectId& leaving, const OdDbObjectId& staying)
{
    OdDbLayoutPtr from = openLayout(leaving);
    OdDbLayoutPtr to = openLayout(staying);
    // Only the layout that holds the paper space block has something to hand over; for another one
    // the names stay as they are.
    if (from.isNull() || to.isNull() || from->getBlockTableRecordId() != db->getPaperSpaceId())
        return;
    OdDbBlockTableRecordPtr active =
        OdDbBlockTableRecord::cast(from->getBlockTableRecordId().openObject(OdDb::kForWrite));
    OdDbBlockTableRecordPtr other = OdDbBlockTableRecord::cast(to->getBlockTableRecordId().openObject(OdDb::kForWrite));
    if (active.isNull() || other.isNull())
        throw OdError(eInvalidInput);
    const OdString otherName = other->getName();
    // Three steps through a temporary name, so that at no moment two blocks carry the same name.
    // With the leaving block as "*Paper_Space" and the other as "*Paper_Space0", the leaving one
    // ends as "*Paper_Space0" and the other as "*Paper_Space".
    active->setName(OdString("*Paper_Space_Swap"));
    other->setName(OdDbBlockTableRecord::paperSpaceStr());
    active->setName(otherName);
}

// erase() reports failure by its result. Throwing it instead lets deleteLayout stop at the first
// failure and reach its abort announcement.
void eraseOrThrow(OdDbObject* object)
{
    const OdResult result = object->erase();
    if (result != eOk)
        throw OdError(result);
}

} // namespace

// ---- tab order ----

std::vector<OdDbObjectId> oddbLayoutsInTabOrder(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> ordered;
    if (!db)
        return ordered;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(db->getLayoutDictionaryId(true).openObject());
    if (dictionary.isNull())
        return ordered;
    // The map sorts by key, so filling it with one unique key for each layout yields the tab
    // order.
    std::map<int32_t, OdDbObjectId> byKey;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
        const OdDbObjectId id = it->objectId();
        if (id.isNull() || id.isErased())
            continue;
        OdDbLayoutPtr layout = openLayout(id);
        if (layout.isNull())
            continue;
        if (layout->getBlockTableRecordId() == db->getModelSpaceId()) {
            // Paper keys start at 1, so key 0 is free for the model whatever tab order it stores.
            byKey[0] = id;
            continue;
        }
        // Taken keys are stepped over in the order of the dictionary walk. Layouts A, B and C with
        // orders 2, 2 and 0 get keys 2, 3 and 1, which gives C, A, B after the model.
        int32_t key = layout->getTabOrder() <= 0 ? 1 : layout->getTabOrder();
        while (byKey.count(key))
            ++key;
        byKey[key] = id;
    }
    for (const auto& entry : byKey)
        ordered.push_back(entry.second);
    return ordered;
}

// ---- the manager ----

OdDbLayoutManager::OdDbLayoutManager() = default;
OdDbLayoutManager::~OdDbLayoutManager() = default;

void OdDbLayoutManager::addReactor(OdDbLayoutManagerReactor* reactor)
{
    if (reactor && !hasReactor(reactor))
        m_reactors.push_back(reactor);
}

// Matching is by pointer alone, and the reactor itself is not touched or deleted.
void OdDbLayoutManager::removeReactor(OdDbLayoutManagerReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

bool OdDbLayoutManager::hasReactor(const OdDbLayoutManagerReactor* reactor) const
{
    return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

void OdDbLayoutManager::notify(const std::function<void(OdDbLayoutManagerReactor*)>& tell)
{
    if (m_reactors.empty())
        return;
    // A reactor may add or remove reactors while it is being told, which would invalidate
    // iteration over m_reactors itself. The copy keeps the loop valid, and the hasReactor test
    // before each call keeps a pointer removed meanwhile from being used. One added during the
    // round is first told in the next.
    const std::vector<OdDbLayoutManagerReactor*> snapshot = m_reactors;
    for (OdDbLayoutManagerReactor* reactor : snapshot)
        if (hasReactor(reactor))
            tell(reactor);
}

bool OdDbLayoutManager::isValidLayoutName(const OdString& name)
{
    const QString text = name.qString();
    // The length is counted in UTF-16 units, as QString does: 255 pass, 256 do not.
    if (text.isEmpty() || text.size() > 255)
        return false;
    static const QString forbidden = QStringLiteral("<>/\\\":;?*|,=`");
    return std::none_of(text.begin(), text.end(), [](QChar c) { return forbidden.contains(c); });
}

void OdDbLayoutManager::setCurrentLayout(OdDbDatabase* db, const OdString& layoutName)
{
    db->setCurrentLayout(layoutName);
}

OdString OdDbLayoutManager::getActiveLayoutName(OdDbDatabase* db, bool allowModel)
{
    OdDbObjectId id = db->currentLayoutId();
    if (!allowModel && isModelLayout(db, id)) {
        // The paper space block stays with the paper layout that was current last, so its layout
        // id answers the question while the model is current.
        OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObject());
        id = paper.isNull() ? OdDbObjectId() : paper->getLayoutId();
    }
    return layoutName(id);
}

OdDbObjectId OdDbLayoutManager::findLayoutNamed(OdDbDatabase* db, const OdString& layoutName)
{
    return db->findLayoutNamed(layoutName);
}

OdDbObjectId OdDbLayoutManager::createLayout(OdDbDatabase* db, const OdString& layoutName,
                                             OdDbObjectId* blockTableRecordId)
{
    // Only the form of the name is checked here; a name already in use is left to the database to
    // refuse.
    if (!isValidLayoutName(layoutName))
        throw OdError(eCreateInvalidName);
    return db->createLayout(layoutName, blockTableRecordId);
}

void OdDbLayoutManager::renameLayout(OdDbDatabase* db, const OdString& oldName, const OdString& newName)
{
    const OdDbObjectId id = db->findLayoutNamed(oldName);
    if (id.isNull())
        throw OdError(eCannotRenameNonExisting);
    if (isModelLayout(db, id))
        throw OdError(eModelTabCantBeRenamed);
    if (!isValidLayoutName(newName))
        throw OdError(eCannotRenameInvalidName);
    const OdDbObjectId holder = db->findLayoutNamed(newName);
    // The lookup ignores case, so renaming "Plan" to "PLAN" finds the layout itself. That is no
    // conflict; only another holder is.
    if (!holder.isNull() && holder != id)
        throw OdError(eSheetAlreadyExists);
    // Reactors get the name as stored, since oldName may differ from it in case. An identical new
    // name returns before anything is announced.
    const OdString currentName = layoutName(id);
    if (currentName == newName)
        return;
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutToBeRenamed(currentName, newName, id); });
    try {
        // A failure to open or rename is announced as an abort and then passed on to the caller,
        // so layoutRenamed is told only after success.
        openLayout(id, OdDb::kForWrite)->setLayoutName(newName);
    } catch (...) {
        notify([&](OdDbLayoutManagerReactor* r) { r->abortLayoutRename(id); });
        throw;
    }
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutRenamed(currentName, newName, id); });
}

void OdDbLayoutManager::deleteLayout(OdDbDatabase* db, const OdString& name)
{
    const OdDbObjectId id = db->findLayoutNamed(name);
    if (id.isNull())
        throw OdError(eUnableToFindToDelete);
    if (isModelLayout(db, id))
        throw OdError(eModelTabCantBeDeleted);
    const std::vector<OdDbObjectId> papers = paperLayouts(db);
    // Two paper layouts are the minimum, which also guarantees the one being deleted a neighbour
    // below.
    if (papers.size() < 2)
        throw OdError(eLastSheetCantBeDeleted);
    // Read now because layoutRemoved needs the name after the layout has been erased.
    const OdString removedName = layoutName(id);
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutToBeRemoved(removedName, id); });
    try {
        // The neighbour that takes over: the next tab, else the previous one.
        const auto at = std::find(papers.begin(), papers.end(), id);
        // With tabs A, B, C, deleting B gives C and deleting C gives B. The last tab has a
        // previous one because the list holds at least two.
        const OdDbObjectId neighbour = (at + 1 != papers.end()) ? *(at + 1) : *(at - 1);
        // This must come before any erasing: the layout must no longer be current, nor its block
        // be "*Paper_Space", when they go. Making the neighbour current moves the block name too,
        // so the explicit hand-over is needed only when another layout is current.
        if (db->currentLayoutId() == id)
            db->setCurrentLayout(neighbour);
        else
            handOverPaperSpace(db, id, neighbour);

        OdDbLayoutPtr layout = openLayout(id, OdDb::kForWrite);
        OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
        if (block.get()) {
            // Contents go first, then the block, then the layout, which is needed until then to
            // reach the block.
            for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
                eraseOrThrow(it->entity(OdDb::kForWrite).get());
            eraseOrThrow(block.get());
        }
        eraseOrThrow(layout.get());
    } catch (...) {
        notify([&](OdDbLayoutManagerReactor* r) { r->abortLayoutRemoved(id); });
        throw;
    }
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutRemoved(removedName, id); });
}

void OdDbLayoutManager::copyLayout(OdDbDatabase* db, const OdString& copyName, const OdString& newName)
{
    const OdDbObjectId sourceId = db->findLayoutNamed(copyName);
    if (sourceId.isNull())
        throw OdError(eCopyFailedNoObject);
    if (isModelLayout(db, sourceId))
        throw OdError(eCannotCopyModelSpace);
    if (!isValidLayoutName(newName))
        throw OdError(eCopyFailedInvalidName);
    if (!db->findLayoutNamed(newName).isNull())
        throw OdError(eCopyFailedNameExists);
    const OdString sourceName = layoutName(sourceId);
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutToBeCopied(sourceName, sourceId); });

    // The database announces the new layout itself, so reactors hear layoutCreated between
    // layoutToBeCopied and layoutCopied.
    const OdDbObjectId copyId = db->createLayout(newName);
    {
        // The inner scope releases both layouts, the copy being open for write, before reactors
        // are told and may open them.
        OdDbLayoutPtr source = openLayout(sourceId);
        OdDbLayoutPtr copy = openLayout(copyId, OdDb::kForWrite);
        oddbCopyPlotSettings(*source, *copy);
    }
    notify([&](OdDbLayoutManagerReactor* r) { r->layoutCopied(sourceName, sourceId, newName, copyId); });
}

int OdDbLayoutManager::countLayouts(OdDbDatabase* db)
{
    return db->countLayouts();
}

void oddbCopyPlotSettings(const OdDbPlotSettings& from, OdDbPlotSettings& to)
{
    to.setPlotSettingsName(from.getPlotSettingsName());
    to.setPlotCfgName(from.getPlotCfgName());
    to.setCanonicalMediaName(from.getCanonicalMediaName());
    to.setCurrentStyleSheet(from.getCurrentStyleSheet());
    to.setPlotRotation(from.plotRotation());
    to.setPlotPaperUnits(from.plotPaperUnits());
    to.setPlotType(from.plotType());
    // Each flag is written whether on or off, so one set earlier in the target is cleared when the
    // source lacks it. kModelType is left out: it tells what the target is, not how it plots.
    for (OdDbPlotSettings::PlotFlags flag :
         {OdDbPlotSettings::kPlotViewportBorders, OdDbPlotSettings::kShowPlotStyles,
          OdDbPlotSettings::kPlotCentered, OdDbPlotSettings::kPlotHidden, OdDbPlotSettings::kUseStandardScale,
          OdDbPlotSettings::kPlotPlotStyles, OdDbPlotSettings::kScaleLineweights,
          OdDbPlotSettings::kPrintLineweights, OdDbPlotSettings::kDrawViewportsFirst})
        to.setPlotFlag(flag, from.plotFlag(flag));
    // Limits exist only on layouts, so they are copied when both sides are layouts and skipped
    // when either is plain plot settings.
    const OdDbLayout* fromLayout = dynamic_cast<const OdDbLayout*>(&from);
    OdDbLayout* toLayout = dynamic_cast<OdDbLayout*>(&to);
    if (fromLayout && toLayout) {
        OdGePoint2d minPoint, maxPoint;
        fromLayout->getLimits(minPoint, maxPoint);
        toLayout->setLimits(minPoint, maxPoint);
    }
}

// The manager is made at the first call, and C++ runs that initialisation once even when threads
// call together.
OdDbLayoutManager* odDbLayoutManager()
{
    // Never destroyed: databases may tell it about layouts until the end.
    static OdDbLayoutManager* manager = new OdStaticRxObject<OdDbLayoutManager>;
    return manager;
}
