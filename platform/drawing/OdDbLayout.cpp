/*
 * Gives plot settings and layouts typed access to values kept as DXF groups rather than as members
 * of their own. A layout extends plot settings, so one object holds two groups sections, and each
 * accessor names its section by marker as well as its group code, because codes such as 1, 70 and
 * 76 occur in both. The layout also leads to its block, and through the block to its viewports,
 * from which the overall viewport is worked out on demand. HmSheetPaperOf() turns the stored paper
 * size and margins into the sheet as it lies after rotation.
 */
#include "drawing/OdDbLayout.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"

#include <utility>

ODDB_DEFINE_MEMBERS(OdDbPlotSettings)
ODDB_DEFINE_MEMBERS(OdDbLayout)

namespace {

// The kind of integer group follows from the code, so callers give only code and value.
OdDxfGroup int16(int code, OdInt64 value)
{
    return OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value);
}

} // namespace

// ---- plot settings ----

void OdDbPlotSettings::composeDefaultGroups(OdDxfGroupList& g) const
{
    // The base class's groups come first, then this class's 100 marker and the groups belonging to
    // it. A group pushed ahead of its marker would fall into the previous section.
    OdDbObject::composeDefaultGroups(g);
    g.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbPlotSettings")));
    g.push_back(OdDxfGroup::fromString(1, QString()));
    g.push_back(OdDxfGroup::fromString(2, QStringLiteral("none_device")));
    // The paper name, the size in groups 44 and 45 (210 by 297) and the millimetre units in group
    // 72 describe the same sheet, so change them together.
    g.push_back(OdDxfGroup::fromString(4, QStringLiteral("ISO_A4_(210.00_x_297.00_MM)")));
    g.push_back(OdDxfGroup::fromString(6, QString()));
    g.push_back(OdDxfGroup::fromDouble(40, 7.5));
    g.push_back(OdDxfGroup::fromDouble(41, 20.0));
    g.push_back(OdDxfGroup::fromDouble(42, 7.5));
    g.push_back(OdDxfGroup::fromDouble(43, 20.0));
    g.push_back(OdDxfGroup::fromDouble(44, 210.0));
    g.push_back(OdDxfGroup::fromDouble(45, 297.0));
    g.push_back(OdDxfGroup::fromDouble(46, 0.0));
    g.push_back(OdDxfGroup::fromDouble(47, 0.0));
    g.push_back(OdDxfGroup::fromDouble(48, 0.0));
    g.push_back(OdDxfGroup::fromDouble(49, 0.0));
    g.push_back(OdDxfGroup::fromDouble(140, 0.0));
    g.push_back(OdDxfGroup::fromDouble(141, 0.0));
    g.push_back(OdDxfGroup::fromDouble(142, 1.0));
    g.push_back(OdDxfGroup::fromDouble(143, 1.0));
    g.push_back(int16(70, kPlotPlotStyles | kPrintLineweights | kDrawViewportsFirst));
    g.push_back(int16(72, kMillimeters));
    g.push_back(int16(73, k0degrees));
    g.push_back(int16(74, kLayout));
    g.push_back(OdDxfGroup::fromString(7, QString()));
    g.push_back(int16(75, 16));
    g.push_back(int16(76, 0));
    g.push_back(int16(77, 2));
    g.push_back(int16(78, 300));
    g.push_back(OdDxfGroup::fromDouble(147, 1.0));
    g.push_back(OdDxfGroup::fromDouble(148, 0.0));
    g.push_back(OdDxfGroup::fromDouble(149, 0.0));
}

OdString OdDbPlotSettings::getPlotSettingsName() const
{
    return getString(kMarker, 1);
}

void OdDbPlotSettings::setPlotSettingsName(const OdString& name)
{
    setString(kMarker, 1, name);
}

OdString OdDbPlotSettings::getPlotCfgName() const
{
    return getString(kMarker, 2);
}

void OdDbPlotSettings::setPlotCfgName(const OdString& name)
{
    setString(kMarker, 2, name);
}

OdString OdDbPlotSettings::getCanonicalMediaName() const
{
    return getString(kMarker, 4);
}

void OdDbPlotSettings::setCanonicalMediaName(const OdString& name)
{
    setString(kMarker, 4, name);
}

OdString OdDbPlotSettings::getCurrentStyleSheet() const
{
    return getString(kMarker, 7);
}

void OdDbPlotSettings::setCurrentStyleSheet(const OdString& styleSheet)
{
    setString(kMarker, 7, styleSheet);
}

OdString OdDbPlotSettings::getPlotViewName() const
{
    return getString(kMarker, 6);
}

OdDbPlotSettings::PlotRotation OdDbPlotSettings::plotRotation() const
{
    // The mask keeps the result within the four rotations 0 to 3 whatever was stored: 5 reads as
    // 1.
    return PlotRotation(getInt16(kMarker, 73) & 3);
}

void OdDbPlotSettings::setPlotRotation(PlotRotation rotation)
{
    setInt16(kMarker, 73, OdInt16(rotation));
}

OdDbPlotSettings::PlotPaperUnits OdDbPlotSettings::plotPaperUnits() const
{
    return PlotPaperUnits(getInt16(kMarker, 72));
}

void OdDbPlotSettings::setPlotPaperUnits(PlotPaperUnits units)
{
    setInt16(kMarker, 72, OdInt16(units));
}

OdDbPlotSettings::PlotType OdDbPlotSettings::plotType() const
{
    // Falls back to kLayout when the group is absent.
    return PlotType(getInt16(kMarker, 74, kLayout));
}

void OdDbPlotSettings::setPlotType(PlotType type)
{
    setInt16(kMarker, 74, OdInt16(type));
}

void OdDbPlotSettings::getPlotPaperSize(double& width, double& height) const
{
    width = getDouble(kMarker, 44);
    height = getDouble(kMarker, 45);
}

void OdDbPlotSettings::setPlotPaperSize(double width, double height)
{
    setDouble(kMarker, 44, width);
    setDouble(kMarker, 45, height);
}

// Returns the sheet with its size and margins as seen after rotation. Only rotations 1 and 3 of a
// paper stored taller than wide are turned: 210 by 297 becomes 297 by 210. A paper already stored
// wider than tall keeps its size and margins, and turned is not set.
HmSheetPaper HmSheetPaperOf(const OdDbPlotSettings& settings)
{
    HmSheetPaper paper;
    settings.getPlotPaperSize(paper.width, paper.height);
    settings.getPlotPaperMargins(paper.left, paper.bottom, paper.right, paper.top);
    const int rotation = int(settings.plotRotation());
    if ((rotation == 1 || rotation == 3) && paper.width < paper.height) {
        paper.turned = true;
        std::swap(paper.width, paper.height);
        // The copy is needed because each margin is overwritten while others still depend on its
        // old value. With left 1, bottom 2, right 3 and top 4, rotation 1 gives left 4, bottom 1,
        // right 2 and top 3.
        const HmSheetPaper stored = paper;
        if (rotation == 1) {
            // A quarter counter-clockwise: the paper's top edge comes to
            // the left.
            paper.left = stored.top;
            paper.bottom = stored.left;
            paper.right = stored.bottom;
            paper.top = stored.right;
        } else {
            // The opposite quarter turn brings the bottom edge to the left: the same margins 1, 2,
            // 3, 4 become left 2, bottom 3, right 4 and top 1.
            paper.left = stored.bottom;
            paper.bottom = stored.right;
            paper.right = stored.top;
            paper.top = stored.left;
        }
    }
    return paper;
}

void OdDbPlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const
{
    left = getDouble(kMarker, 40);
    bottom = getDouble(kMarker, 41);
    right = getDouble(kMarker, 42);
    top = getDouble(kMarker, 43);
}

void OdDbPlotSettings::setPlotPaperMargins(double left, double bottom, double right, double top)
{
    setDouble(kMarker, 40, left);
    setDouble(kMarker, 41, bottom);
    setDouble(kMarker, 42, right);
    setDouble(kMarker, 43, top);
}

void OdDbPlotSettings::getPlotOrigin(double& x, double& y) const
{
    x = getDouble(kMarker, 46);
    y = getDouble(kMarker, 47);
}

void OdDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const
{
    // Absent groups read as 1.0, giving a 1:1 scale instead of a zero denominator.
    numerator = getDouble(kMarker, 142, 1.0);
    denominator = getDouble(kMarker, 143, 1.0);
}

bool OdDbPlotSettings::plotFlag(PlotFlags flag) const
{
    return (getInt16(kMarker, 70) & flag) != 0;
}

void OdDbPlotSettings::setPlotFlag(PlotFlags flag, bool on)
{
    // All the flags share group 70, so the current value is read first and only the asked bit
    // changes.
    const OdInt16 f = getInt16(kMarker, 70);
    setInt16(kMarker, 70, OdInt16(on ? (f | flag) : (f & ~flag)));
}

bool OdDbPlotSettings::modelType() const
{
    return plotFlag(kModelType);
}

void OdDbPlotSettings::setModelType(bool model)
{
    setPlotFlag(kModelType, model);
}

// ---- layout ----

void OdDbLayout::composeDefaultGroups(OdDxfGroupList& g) const
{
    OdDbPlotSettings::composeDefaultGroups(g);
    g.push_back(OdDxfGroup::fromString(100, QStringLiteral("AcDbLayout")));
    g.push_back(OdDxfGroup::fromString(1, QString()));
    g.push_back(int16(70, 1));
    g.push_back(int16(71, 0));
    g.push_back(OdDxfGroup::fromPoint2d(10, 0.0, 0.0));
    g.push_back(OdDxfGroup::fromPoint2d(11, 420.0, 297.0));
    g.push_back(OdDxfGroup::fromPoint(12, 0.0, 0.0, 0.0));
    // The default extents are inside out, minimum 1e20 and maximum -1e20, which stands for
    // "nothing measured yet". Any ordinary point used to widen them replaces both ends.
    g.push_back(OdDxfGroup::fromPoint(14, 1e20, 1e20, 1e20));
    g.push_back(OdDxfGroup::fromPoint(15, -1e20, -1e20, -1e20));
    g.push_back(OdDxfGroup::fromDouble(146, 0.0));
    g.push_back(OdDxfGroup::fromPoint(13, 0.0, 0.0, 0.0));
    g.push_back(OdDxfGroup::fromPoint(16, 1.0, 0.0, 0.0));
    g.push_back(OdDxfGroup::fromPoint(17, 0.0, 1.0, 0.0));
    g.push_back(int16(76, 0));
    g.push_back(OdDxfGroup::fromHandle(330, 0));
}

OdString OdDbLayout::getLayoutName() const
{
    // Group 1 of the layout section; the same code in the parent's section is the plot settings
    // name.
    return getString(kLayoutMarker, 1);
}

void OdDbLayout::setLayoutName(const OdString& name)
{
    // The owning dictionary files the layout under its name, so key and stored name must change
    // together. The key goes first: if the dictionary refuses it, eDuplicateKey is thrown while
    // the stored name is still the old one. A layout with no name yet, or not owned by a
    // dictionary, only has its own string set.
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    const OdString old = getLayoutName();
    if (OdDbDictionaryPtr layouts = OdDbDictionary::cast(ownerId().openObject(OdDb::kForWrite))) {
        if (!old.isEmpty() && layouts->has(old) && !layouts->setName(old, name))
            throw OdError(eDuplicateKey);
    }
    setString(kLayoutMarker, 1, name);
}

int OdDbLayout::getTabOrder() const
{
    return getInt16(kLayoutMarker, 71);
}

void OdDbLayout::setTabOrder(int order)
{
    // Stored in 16 bits, so the order must lie between -32768 and 32767.
    setInt16(kLayoutMarker, 71, OdInt16(order));
}

bool OdDbLayout::getTabSelected() const
{
    // Not stored in the layout: it is compared with the database's current layout, and a layout
    // outside a database is never selected.
    OdDbDatabase* db = database();
    return db && db->currentLayoutId() == objectId();
}

OdDbObjectId OdDbLayout::getBlockTableRecordId() const
{
    return getObjectId(kLayoutMarker, 330);
}

void OdDbLayout::setBlockTableRecordId(const OdDbObjectId& blockId)
{
    setObjectId(kLayoutMarker, 330, blockId);
}

OdDbObjectId OdDbLayout::activeViewportId() const
{
    return getObjectId(kLayoutMarker, 331);
}

void OdDbLayout::setActiveViewportId(const OdDbObjectId& viewportId)
{
    // No active viewport is expressed by the absence of group 331, as in a newly composed layout,
    // not by a null handle.
    if (viewportId.isNull())
        removeGroup(kLayoutMarker, 331);
    else
        setObjectId(kLayoutMarker, 331, viewportId);
}

OdDbObjectIdArray OdDbLayout::getViewportArray() const
{
    OdDbObjectIdArray result;
    // A layout whose block is null or does not open yields an empty array.
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(getBlockTableRecordId().openObject());
    if (block.isNull())
        return result;
    // hasObject() is tested before object() is used, and erased viewports are left out. The result
    // keeps the block's entity order, which overallVportId() relies on.
    for (OdDbStub* stub : block->entityStubs())
        if (stub->hasObject() && !stub->isErased() && stub->object()->dxfName() == OdString("VIEWPORT"))
            result.append(OdDbObjectId(stub));
    return result;
}

// A viewport numbered 1 wins wherever it stands. Failing that, the first viewport is taken, but
// only if its number is 0. So numbers 0, 1 give the second, 0, 0 the first, and 2, 3 a null id.
OdDbObjectId OdDbLayout::overallVportId() const
{
    const OdDbObjectIdArray viewports = getViewportArray();
    for (const OdDbObjectId& id : viewports) {
        OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
        if (!viewport.isNull() && viewport->number() == 1)
            return id;
    }
    if (viewports.isEmpty())
        return OdDbObjectId();
    OdDbViewportPtr first = OdDbViewport::cast(viewports.first().openObject());
    return !first.isNull() && first->number() == 0 ? viewports.first() : OdDbObjectId();
}

bool odDbIsOverallViewport(const OdDbViewport& viewport)
{
    // A number other than 0 settles the question by itself. For 0 the answer depends on the
    // viewport's neighbours, so the owner block's layout is asked.
    const OdInt16 number = viewport.number();
    if (number != 0)
        return number == 1;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(viewport.ownerId().openObject());
    OdDbLayoutPtr layout = block.isNull() ? OdDbLayoutPtr() : OdDbLayout::cast(block->getLayoutId().openObject());
    // The null test matters: overallVportId() may return a null id, which would otherwise equal
    // that of a viewport not yet in a database.
    return !layout.isNull() && !viewport.objectId().isNull() && layout->overallVportId() == viewport.objectId();
}

bool odDbIsOverallViewport(const OdDbObjectId& id)
{
    // The class is checked on the stub first, so ids of other kinds of object are turned away
    // before anything is opened.
    const OdRxClass* type = id.isNull() ? nullptr : id.stub()->objectClass();
    if (!type || !type->isDerivedFrom(OdDbViewport::desc()))
        return false;
    OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
    return !viewport.isNull() && odDbIsOverallViewport(*viewport);
}

void OdDbLayout::getLimits(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const
{
    minPoint = getPoint2d(kLayoutMarker, 10);
    maxPoint = getPoint2d(kLayoutMarker, 11);
}

void OdDbLayout::setLimits(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint)
{
    setPoint2d(kLayoutMarker, 10, minPoint);
    setPoint2d(kLayoutMarker, 11, maxPoint);
}

void OdDbLayout::getExtents(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const
{
    // Until extents are set, the minimum returned is greater than the maximum, so compare them
    // before computing a size.
    minPoint = getPoint3d(kLayoutMarker, 14);
    maxPoint = getPoint3d(kLayoutMarker, 15);
}

OdGePoint3d OdDbLayout::getINSBASE() const
{
    return getPoint3d(kLayoutMarker, 12);
}
