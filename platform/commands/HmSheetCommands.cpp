/*
 * Handles the layouts of a drawing: one command turns a keyword into a call that makes a layout
 * current or adds, copies, deletes, moves or renames a sheet, and two more commands switch between
 * model and paper. The options gather and check their answers first and change the drawing last,
 * so a refusal leaves it untouched. Layouts are passed about as object ids and opened through
 * OpenLayout where they are needed. Options that add or move a sheet end in PlaceSheet, and Delete
 * ends in Renumber, which keeps the tab orders running from 1 without gaps.
 */
#include "commands/HmSheetCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmEntityCopier.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutManager.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmSheetCommands", text);
}

// Yields a null pointer for a null or erased id and for an object that is no layout, so callers
// unsure of the id test the result.
OdDbLayoutPtr OpenLayout(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead)
{
    if (id.isNull() || id.isErased())
        return OdDbLayoutPtr();
    return OdDbLayout::cast(id.openObject(mode));
}

// Gives the name as the layout stores it. Messages use it in place of what was typed, since the
// two can differ in case. Empty when the layout cannot be opened.
QString NameOf(const OdDbObjectId& id)
{
    OdDbLayoutPtr layout = OpenLayout(id);
    return layout.isNull() ? QString() : layout->getLayoutName().qString();
}

// Compares the layout's block with the model space block, so neither its name nor its tab order
// matters. A layout that cannot be opened counts as not being the model.
bool IsModel(OdDbDatabase* db, const OdDbObjectId& id)
{
    OdDbLayoutPtr layout = OpenLayout(id);
    return !layout.isNull() && layout->getBlockTableRecordId() == db->getModelSpaceId();
}

// The sheets in the order of their tabs.
std::vector<OdDbObjectId> SheetsInTabOrder(OdDbDatabase* db)
{
    std::vector<OdDbObjectId> sheets = oddbLayoutsInTabOrder(db);
    sheets.erase(std::remove_if(sheets.begin(), sheets.end(), [db](const OdDbObjectId& id) { return IsModel(db, id); }),
                 sheets.end());
    return sheets;
}

// Gives the sheets the tab orders 1, 2, ... in the given order, writing only
// the ones that change.
void Renumber(const std::vector<OdDbObjectId>& sheets)
{
    // The model layout is not in the list, so the first sheet gets 1. With the orders 1, 3, 4 left
    // after a deletion, the first sheet is left alone and the other two become 2 and 3.
    for (size_t i = 0; i < sheets.size(); ++i) {
        OdDbLayoutPtr layout = OpenLayout(sheets[i]);
        if (!layout.isNull() && layout->getTabOrder() != int(i) + 1)
            OpenLayout(sheets[i], OdDb::kForWrite)->setTabOrder(int(i) + 1);
    }
}

// Puts the sheet at the 1-based position among the others, held to the range.
void PlaceSheet(OdDbDatabase* db, const OdDbObjectId& sheet, int position)
{
    std::vector<OdDbObjectId> sheets = SheetsInTabOrder(db);
    // The sheet is taken out before the index is worked out, so the position counts among the
    // others; for a sheet not in the list this does nothing.
    sheets.erase(std::remove(sheets.begin(), sheets.end(), sheet), sheets.end());
    // With three other sheets the range is 1 to 4: position 0 gives index 0, 2 gives index 1, and
    // 9 or INT32_MAX gives index 3, the end of the list, where insertion is still valid.
    const int at = std::clamp(position, 1, int(sheets.size()) + 1) - 1;
    sheets.insert(sheets.begin() + at, sheet);
    Renumber(sheets);
    // Sent after Renumber so that reactors find the final tab orders; it goes out even when no
    // order had to change.
    const OdString name(NameOf(sheet));
    odDbLayoutManager()->notify([&](OdDbLayoutManagerReactor* r) { r->layoutsReordered(name, sheet); });
}

// A name typed or sent for a layout: arbitrary text, blanks around it dropped.
QString AskName(const CHmCommandSite& site, const char* prompt)
{
    return site.io->getString(OdString(Tr(prompt)), OdEd::kInpArbitraryText).qString().trimmed();
}

// Enter alone is refused because there is no default position. A number out of range is not
// refused here, since PlaceSheet holds it to the range.
int AskPosition(const CHmCommandSite& site)
{
    return site.io->getInt(OdString(Tr("Enter the tab position: ")), OdEd::kInpRefuseEmpty);
}

// The layout of that name, or null with the reason told; with sheetOnly the
// model layout is refused too.
OdDbObjectId ExistingLayout(const CHmCommandSite& site, const QString& name, bool sheetOnly, const char* refusal)
{
    const OdDbObjectId id = name.isEmpty() ? OdDbObjectId() : site.database->findLayoutNamed(OdString(name));
    if (id.isNull()) {
        HmCommandSay(site, Tr("Sheet \"%1\" not found.").arg(name));
        return OdDbObjectId();
    }
    // The refusal text is read only here, so a caller that passes sheetOnly as false may give a
    // null pointer for it.
    if (sheetOnly && IsModel(site.database, id)) {
        HmCommandSay(site, Tr(refusal));
        return OdDbObjectId();
    }
    return id;
}

// Whether a new sheet may take the name (anotherThan may keep its own); the
// reason is told when not.
bool FreeName(const CHmCommandSite& site, const QString& name, const OdDbObjectId& anotherThan = OdDbObjectId())
{
    if (!OdDbLayoutManager::isValidLayoutName(OdString(name))) {
        HmCommandSay(site, name.isEmpty() ? Tr("A sheet needs a name.")
                                 : Tr("\"%1\" is not a valid sheet name: a name has at most 255 characters and "
                                      "none of <>/\\\":;?*|,=`")
                                       .arg(name));
        return false;
    }
    const OdDbObjectId holder = site.database->findLayoutNamed(OdString(name));
    // Rename passes the sheet's own id, so a change of case alone, say "plan" to "Plan", finds the
    // sheet itself as the holder and is let through.
    if (!holder.isNull() && holder != anotherThan) {
        HmCommandSay(site, Tr("A sheet named \"%1\" already exists.").arg(NameOf(holder)));
        return false;
    }
    return true;
}

OdDbObjectId BlockOf(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OpenLayout(layoutId);
    return layout.isNull() ? OdDbObjectId() : layout->getBlockTableRecordId();
}

// What the sheet holds, copied into the new sheet with its plot settings.
void CopySheetContents(OdDbDatabase* from, const OdDbObjectId& source, OdDbDatabase* into, const OdDbObjectId& target)
{
    {
        // The inner block ends before the copier starts, so neither layout is still held by these
        // pointers when the blocks are copied. Both are dereferenced untested: the caller must
        // pass the ids of existing layouts.
        OdDbLayoutPtr sourceLayout = OpenLayout(source);
        OdDbLayoutPtr targetLayout = OpenLayout(target, OdDb::kForWrite);
        oddbCopyPlotSettings(*sourceLayout, *targetLayout);
    }
    // The two drawings may be one and the same, as for Copy, or a template and the open drawing.
    // The identity matrix leaves the objects at their coordinates.
    CHmEntityCopier copier(from, into);
    copier.CopyBlockContents(BlockOf(source), BlockOf(target), OdGeMatrix3d::kIdentity);
}

void Activate(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the sheet to make current: ");
    const OdDbObjectId id = ExistingLayout(site, name, false, nullptr);
    if (!id.isNull() && id != site.database->currentLayoutId())
        site.database->setCurrentLayout(id);
}

void New(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the name of the new sheet: ");
    if (!FreeName(site, name))
        return;
    const OdDbObjectId id = odDbLayoutManager()->createLayout(site.database, OdString(name));
    PlaceSheet(site.database, id, INT32_MAX);
}

void FromTemplate(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the name of the new sheet: ");
    if (!FreeName(site, name))
        return;
    const QString path = HmAskDrawingFile(*site.io, OdString(Tr("Enter the template drawing: ")),
                                          OdEd::kFilePathForOpen, OdString(Tr("Select Template")));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        HmCommandSay(site, Tr("Cannot find %1.").arg(path));
        return;
    }
    OdDbDatabasePtr drawing = HmReadDrawing(site, QFileInfo(path).absoluteFilePath());
    if (drawing.isNull())
        return;
    const std::vector<OdDbObjectId> sheets = SheetsInTabOrder(drawing.get());
    if (sheets.empty()) {
        HmCommandSay(site, Tr("%1 has no sheet.").arg(path));
        return;
    }
    const QString wanted = AskName(site, "Enter the template's sheet <first>: ");
    OdDbObjectId source = sheets.front();
    if (!wanted.isEmpty()) {
        source = drawing->findLayoutNamed(OdString(wanted));
        if (source.isNull() || IsModel(drawing.get(), source)) {
            HmCommandSay(site, Tr("%1 has no sheet \"%2\".").arg(path, wanted));
            return;
        }
    }
    // The open drawing changes only from here on, after the name, the file and the template's
    // sheet have been checked. The pointer "drawing" keeps the template's database alive until its
    // sheet is copied.
    const OdDbObjectId id = odDbLayoutManager()->createLayout(site.database, OdString(name));
    CopySheetContents(drawing.get(), source, site.database, id);
    PlaceSheet(site.database, id, INT32_MAX);
}

void Delete(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the sheet to delete: ");
    const OdDbObjectId id = ExistingLayout(site, name, true, "The model sheet cannot be deleted.");
    if (id.isNull())
        return;
    // The id is known to be a sheet by now and the model layout is not counted, so a count of one
    // means this very sheet.
    if (SheetsInTabOrder(site.database).size() < 2) {
        HmCommandSay(site, Tr("\"%1\" is the drawing's last sheet and cannot be deleted.").arg(NameOf(id)));
        return;
    }
    odDbLayoutManager()->deleteLayout(site.database, OdString(NameOf(id)));
    Renumber(SheetsInTabOrder(site.database));
}

void TabOrder(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the sheet to move: ");
    // The position is read before the name is judged, so a script's two answers are used up even
    // when the sheet is refused, and do not fall to the next prompt.
    const int position = AskPosition(site);
    const OdDbObjectId id = ExistingLayout(site, name, true, "The model sheet keeps its place.");
    if (!id.isNull())
        PlaceSheet(site.database, id, position);
}

void Copy(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the sheet to copy: ");
    const QString copyName = AskName(site, "Enter the name of the copy: ");
    const int position = AskPosition(site);
    const OdDbObjectId source = ExistingLayout(site, name, true, "The model sheet cannot be copied.");
    if (source.isNull() || !FreeName(site, copyName))
        return;
    const OdDbObjectId id = odDbLayoutManager()->createLayout(site.database, OdString(copyName));
    CopySheetContents(site.database, source, site.database, id);
    PlaceSheet(site.database, id, position);
}

void Rename(const CHmCommandSite& site)
{
    const QString name = AskName(site, "Enter the sheet to rename: ");
    const QString newName = AskName(site, "Enter the new name: ");
    const OdDbObjectId id = ExistingLayout(site, name, true, "The model sheet cannot be renamed.");
    if (id.isNull() || !FreeName(site, newName, id))
        return;
    odDbLayoutManager()->renameLayout(site.database, OdString(NameOf(id)), OdString(newName));
}

void SheetControl(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const int option = site.io->getKeyword(
        OdString(Tr("Enter a sheet option [Activate/New/TEmplate/Delete/TAborder/Copy/Rename]: ")),
        OdString(u"Activate New TEmplate Delete TAborder Copy Rename"));
    // The index of the keyword picks the function, so the table must keep the order of the keyword
    // list: Delete is keyword 3 and entry 3, both counted from 0. A result outside the table does
    // nothing.
    void (*const work[])(const CHmCommandSite&) = {&Activate, &New, &FromTemplate, &Delete, &TabOrder, &Copy, &Rename};
    if (option >= 0 && option < int(std::size(work)))
        work[option](site);
}

// The sheet that was current last (the block "*Paper_Space" belongs to it).
OdDbObjectId LastSheet(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObject());
    OdDbObjectId id = paper.isNull() ? OdDbObjectId() : paper->getLayoutId();
    // The paper space block may lead to no layout that can be opened; then the first sheet by tab
    // order stands in, and a null id tells that there is no sheet.
    if (OpenLayout(id).isNull()) {
        const std::vector<OdDbObjectId> sheets = SheetsInTabOrder(db);
        id = sheets.empty() ? OdDbObjectId() : sheets.front();
    }
    return id;
}

// The current viewport (CVPORT); 0 when it cannot be read.
int CurrentViewport(OdDbDatabase* db)
{
    // The callers only ask whether the number is above 1, so 0 has the same effect as 1, the
    // paper, and a failed read does not end the command.
    try {
        const OdResBufPtr number = db->getSysVar(OdString(u"CVPORT"));
        return number.isNull() ? 0 : int(number->getInt16());
    } catch (const OdError&) {
        return 0;
    }
}

void SetCurrentViewport(OdDbDatabase* db, int number)
{
    const OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(number));
    db->setSysVar(OdString(u"CVPORT"), value.get());
}

// The number of the first viewport of the sheet that shows the model (one
// of its own, on); 0 when it has none.
int FirstModelViewport(const OdDbObjectId& sheetId)
{
    const OdDbLayoutPtr sheet = OpenLayout(sheetId);
    if (sheet.isNull())
        return 0;
    for (const OdDbObjectId& id : sheet->getViewportArray()) {
        const OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
        // Number 1 is the paper itself, so only higher numbers are windows onto the model. The
        // owner check keeps out a viewport that the array lists but another block holds.
        if (!viewport.isNull() && viewport->number() > 1 && viewport->isOn()
            && viewport->ownerId() == sheet->getBlockTableRecordId())
            return viewport->number();
    }
    return 0;
}

// On a sheet with a viewport: the model through that viewport; on a sheet
// without one, and in the model layout, the model layout.
void ModelMode(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const OdDbObjectId current = site.database->currentLayoutId();
    if (!IsModel(site.database, current)) {
        if (CurrentViewport(site.database) > 1)
            return;
        if (const int number = FirstModelViewport(current); number > 1) {
            SetCurrentViewport(site.database, number);
            return;
        }
    }
    // Reached in the model layout and on a sheet without a usable viewport. The layout is found
    // through the model space block, so its name plays no part.
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(site.database->getModelSpaceId().openObject());
    const OdDbObjectId id = model.isNull() ? OdDbObjectId() : model->getLayoutId();
    if (!id.isNull() && id != current)
        site.database->setCurrentLayout(id);
}

// On a sheet: back from its viewport to the paper; in the model layout: the
// sheet that was current last.
void SheetMode(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    if (!IsModel(site.database, site.database->currentLayoutId())) {
        // On a sheet only the viewport changes; the current layout stays.
        if (CurrentViewport(site.database) > 1)
            SetCurrentViewport(site.database, 1);
        return;
    }
    const OdDbObjectId id = LastSheet(site.database);
    if (id.isNull()) {
        HmCommandSay(site, Tr("The drawing has no sheet."));
        return;
    }
    site.database->setCurrentLayout(id);
}

} // namespace

void RegisterHmSheetCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SHEET_CONTROL"), OdString(u"SHEET_CONTROL"),
                                                        0, &SheetControl)
                          .get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_MODELMODE"), OdString(u"MODELMODE"), 0, &ModelMode).get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_SHEETMODE"), OdString(u"SHEETMODE"), 0, &SheetMode).get());
}
