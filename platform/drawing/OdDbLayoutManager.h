#pragma once

// The layout manager: operations on the layouts of a database by name, and
// the reactors that hear about layouts being created, removed, copied,
// renamed and made current in any database.
//
// There is one manager in the process (odDbLayoutManager(); the host
// services hand it out through layoutManager()). The database tells it when
// a layout is created or made current by the database's own operations
// (OdDbDatabase::createLayout, OdDbDatabase::setCurrentLayout and so CTAB),
// so those reach the reactors too; renaming, removing and copying are the
// manager's own operations.
//
// The manager does not own its reactors. It tells them over a snapshot of
// the list, in the order they were added; a reactor removed while others are
// being told (itself included) is not told any more.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <functional>
#include <vector>

class OdDbDatabase;
class OdDbPlotSettings;

// Every operation does nothing by default. Names are the layouts' names; ids
// the layouts' ids, through which a reactor finds the database
// (OdDbObjectId::database) and ignores layouts of drawings it does not follow.
class OdDbLayoutManagerReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbLayoutManagerReactor);

public:
    virtual void layoutCreated(const OdString& newLayoutName, const OdDbObjectId& layoutId);
    virtual void layoutToBeRemoved(const OdString& layoutName, const OdDbObjectId& layoutId);
    virtual void layoutRemoved(const OdString& layoutName, const OdDbObjectId& layoutId);
    // The removal announced by layoutToBeRemoved did not happen.
    virtual void abortLayoutRemoved(const OdDbObjectId& layoutId);
    virtual void layoutToBeCopied(const OdString& layoutName, const OdDbObjectId& oldLayoutId);
    virtual void layoutCopied(const OdString& oldLayoutName, const OdDbObjectId& oldLayoutId,
                              const OdString& newLayoutName, const OdDbObjectId& newLayoutId);
    virtual void layoutToBeRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& layoutId);
    virtual void layoutRenamed(const OdString& oldName, const OdString& newName, const OdDbObjectId& layoutId);
    // The rename announced by layoutToBeRenamed did not happen.
    virtual void abortLayoutRename(const OdDbObjectId& layoutId);
    // Before and after a layout becomes current; both name the layout that
    // becomes current.
    virtual void layoutToBeSwitched(const OdString& layoutName, const OdDbObjectId& layoutId);
    virtual void layoutSwitched(const OdString& layoutName, const OdDbObjectId& layoutId);
    virtual void plotStyleTableChanged(const OdString& newTableName, const OdDbObjectId& layoutId);
    virtual void layoutsReordered(const OdString& layoutName, const OdDbObjectId& layoutId);
};
typedef OdSmartPtr<OdDbLayoutManagerReactor> OdDbLayoutManagerReactorPtr;

class OdDbLayoutManager : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbLayoutManager);

public:
    OdDbLayoutManager();
    ~OdDbLayoutManager() override;

    // Adding one that is there, or null, does nothing; so does removing one
    // that is not.
    virtual void addReactor(OdDbLayoutManagerReactor* reactor);
    virtual void removeReactor(OdDbLayoutManagerReactor* reactor);

    // Makes the named layout current (OdDbDatabase::setCurrentLayout);
    // eKeyNotFound for an unknown name.
    virtual void setCurrentLayout(OdDbDatabase* db, const OdString& layoutName);
    // The current layout's name; with allowModel false and the model layout
    // current, the name of the paper layout that was current last.
    virtual OdString getActiveLayoutName(OdDbDatabase* db, bool allowModel);
    // The layout of that name (case ignored); null when none.
    virtual OdDbObjectId findLayoutNamed(OdDbDatabase* db, const OdString& layoutName);
    // A new empty paper layout (OdDbDatabase::createLayout). eCreateInvalidName
    // for a name no layout may have, eDuplicateKey for one in use.
    virtual OdDbObjectId createLayout(OdDbDatabase* db, const OdString& layoutName,
                                      OdDbObjectId* blockTableRecordId = nullptr);
    // eModelTabCantBeRenamed, eCannotRenameNonExisting, eCannotRenameInvalidName,
    // eSheetAlreadyExists (another layout has the new name, case ignored).
    // Changing only the case of the name is allowed.
    virtual void renameLayout(OdDbDatabase* db, const OdString& oldName, const OdString& newName);
    // Erases the layout, its block and the block's entities.
    // eModelTabCantBeDeleted, eUnableToFindToDelete, eLastSheetCantBeDeleted
    // (a drawing keeps one paper layout). The current layout is left first
    // for the paper layout next to it in tab order.
    virtual void deleteLayout(OdDbDatabase* db, const OdString& layoutName);
    // A new paper layout with the plot settings and limits of copyName
    // (its entities are not copied). eCannotCopyModelSpace,
    // eCopyFailedNoObject, eCopyFailedInvalidName, eCopyFailedNameExists.
    virtual void copyLayout(OdDbDatabase* db, const OdString& copyName, const OdString& newName);
    // The number of layouts, model included.
    virtual int countLayouts(OdDbDatabase* db);

    // Tells every reactor, over a snapshot (see above). The database's
    // layout operations call it; so do the operations above.
    void notify(const std::function<void(OdDbLayoutManagerReactor*)>& tell);

    // Whether a layout may have this name: not empty, at most 255
    // characters, none of < > / \ " : ; ? * | , = `.
    static bool isValidLayoutName(const OdString& name);

private:
    bool hasReactor(const OdDbLayoutManagerReactor* reactor) const;
    std::vector<OdDbLayoutManagerReactor*> m_reactors;
};
typedef OdSmartPtr<OdDbLayoutManager> OdDbLayoutManagerPtr;

// The layouts in the order of their tabs: the model layout first, then the
// paper layouts by tab order (0 counts as 1; a taken order goes to the next
// free one, the layout first in name order keeping it).
std::vector<OdDbObjectId> oddbLayoutsInTabOrder(OdDbDatabase* db);

// Gives to the plot settings what from holds: the configuration, paper and
// style names, rotation, units, plot type and flags, and a layout's limits.
void oddbCopyPlotSettings(const OdDbPlotSettings& from, OdDbPlotSettings& to);

// The process's one layout manager; it lives for the rest of the process.
OdDbLayoutManager* odDbLayoutManager();
