/*
 * Turns a selection mode string into one call of the document's user input and filters what that
 * call picked. ModeKey finds the key in the string, ModeCode maps it to the number SelectEntities
 * takes, and SelectThroughInput reads the untyped first argument as prompts, a point or a list of
 * points to suit that number. The mode string must already be upper-cased, because translated keys
 * are upper-cased before they are searched for.
 */
#include "api/ZebSsGetModes.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebFilter.h"
#include "api/ZebInputSlots.h"
#include "api/ZebNames.h"
#include "api/ZebResBufs.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmDatabase.h"
#include "render/CHmSelectionSet.h"

#include <QCoreApplication>

#include <memory>

namespace {

constexpr uint32_t kInteractiveRemoveFlags = 0x79;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CZEBWrapper", text);
}

// A key as the mode string may hold it: "_" and the key, or its translation.
bool HoldsKey(const QString& mode, const char* key)
{
    const QString plain = QLatin1String(key);
    // The plain key needs its underscore, but the translation matches anywhere in the string, with
    // or without one.
    return mode.contains(QLatin1Char('_') + plain) || mode.contains(Tr(key).toUpper());
}

// A flag key (":S", ":$"): the literal, or its translation.
bool HoldsFlag(const QString& mode, const char* flag)
{
    return mode.contains(QLatin1String(flag)) || mode.contains(Tr(flag).toUpper());
}

// The codes ModeCode gives for CP, F and WP; a change in its table must be made here too.
bool IsPointListMode(int code)
{
    return code == 5 || code == 6 || code == 10;
}

// The codes ModeCode gives for C and W.
bool IsCornerMode(int code)
{
    return code == 3 || code == 9;
}

// The points of a list while its items are points; false when an item of
// another kind ended it.
bool ReadPointList(const zeb_resbufW* list, OdArray<OdGePoint3d>& points)
{
    for (const zeb_resbufW* item = list; item; item = item->rbnext) {
        if (item->restype != ZEB_RT3DPOINT)
            return false;
        points.push_back(OdGePoint3d(item->resval.rpoint[0], item->resval.rpoint[1], item->resval.rpoint[2]));
    }
    // Reached with a null list too, which counts as no list; points read before a foreign item
    // stay in the array.
    return list != nullptr;
}

} // namespace

namespace ZebSelection {

QString ModeKey(const QString& mode)
{
    // The search is for a substring, so longer keys come first: "_CP" also contains "_C" and would
    // otherwise be taken for C.
    static const char* const keys[] = {"CL", "CP", "WP", "I", "C", "F", "L", "P", "W", "X", "A"};
    for (const char* key : keys)
        if (HoldsKey(mode, key))
            return QLatin1String(key);
    return QString();
}

// firstGiven matters only when no key matched: a point alone gives 14, nothing at all gives 1.
int ModeCode(const QString& key, bool firstGiven)
{
    static const struct
    {
        const char* key;
        int code;
    } codes[] = {{"CL", 4}, {"CP", 5}, {"WP", 10}, {"I", 2}, {"C", 3}, {"F", 6},
                 {"L", 7},  {"P", 8},  {"W", 9},   {"X", 11}, {"A", 11}};
    for (const auto& entry : codes)
        if (key == QLatin1String(entry.key))
            return entry.code;
    return firstGiven ? 14 : 1;
}

bool HoldsOwnPrompts(const QString& mode)
{
    return HoldsFlag(mode, ":$");
}

bool ReadsPointList(const QString& mode)
{
    // The true is arbitrary: it only chooses between 14 and 1, and neither is a point list code.
    return IsPointListMode(ModeCode(ModeKey(mode), true));
}

int SelectThroughInput(CZEBWrapper& wrapper, const QString& mode, const void* first, const double* second,
                       const zeb_resbufW* filter, std::vector<OdDbObjectId>& ids)
{
    CHmDatabase* database = wrapper.GetDatabase();
    CHmUserIOImpl* io = database ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
    std::unique_ptr<CHmSelectionSetImplPrivate> engine = io ? io->CreateSelectionEngine() : nullptr;
    if (!engine)
        return ZEB_RTERROR;
    bool single = HoldsFlag(mode, ":S");
    const bool ownPrompts = HoldsOwnPrompts(mode);
    QString selectPrompt = Tr("\nSelect entities: ");
    QString removePrompt = Tr("\nRemove entities: ");
    if (ownPrompts && first) {
        // The argument is read as an array of two pointers; a null entry keeps the default prompt
        // for that half.
        const zeb_wchar* const* given = static_cast<const zeb_wchar* const*>(first);
        if (given[0])
            selectPrompt = QString::fromUtf16(reinterpret_cast<const char16_t*>(given[0]));
        if (given[1])
            removePrompt = QString::fromUtf16(reinterpret_cast<const char16_t*>(given[1]));
    }
    // With ":$" the first argument holds the prompts, never a point.
    const void* pointArgument = ownPrompts ? nullptr : first;
    // With ":$" and no key this gives 1 even though first is set, since the prompts do not count
    // as a point.
    const int code = ModeCode(ModeKey(mode), pointArgument != nullptr);
    const uint32_t removeFlags = code == 1 ? kInteractiveRemoveFlags : 0;

    const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(database);
    OdArray<OdGePoint3d> points;
    // For "_W" with both corners two points go in; with only the first, one point and single is
    // set. A second corner without a first is ignored.
    if (IsCornerMode(code)) {
        if (pointArgument)
            points.push_back(ZebCoords::PointOf(static_cast<const double*>(pointArgument)));
        if (pointArgument && second)
            points.push_back(ZebCoords::PointOf(second));
        else
            single = true;
    } else if (IsPointListMode(code)) {
        if (!ReadPointList(static_cast<const zeb_resbufW*>(pointArgument), points))
            single = true;
    } else if (code == 14) {
        // Not null here, because ModeCode returns 14 only when a point was given.
        points.push_back(ZebCoords::PointOf(static_cast<const double*>(pointArgument)));
    }
    for (OdGePoint3d& point : points)
        point = ucs.ToWorld(point);

    const OdResBufPtr engineFilter = ZebResBufs::ToOdResBuf(filter, 0.0);
    const int result =
        io->SelectEntities(code, *engine, OptionsMask(mode), ZebInput::PreparePrompt(*io, selectPrompt),
                           ZebInput::PreparePrompt(*io, removePrompt), engineFilter.get(), &points, single, removeFlags, nullptr);
    if (result != ZEB_RTNORM)
        return result == ZEB_RTKWORD || result == ZEB_RTCAN ? result : int(ZEB_RTERROR);
    // The engine's filter picked what the user saw; the module's own filter
    // rules what the module gets.
    for (const OdDbObjectId& id : engine->GetIdArray()) {
        // Ids are appended and the final check looks at the whole vector, so the caller has to
        // pass it empty.
        const ZebName entity = ZebNames::ForObject(id);
        if (!id.isErased() && ZebFilter::Matches(wrapper, &entity, filter))
            ids.push_back(id);
    }
    return ids.empty() ? int(ZEB_RTERROR) : int(ZEB_RTNORM);
}

} // namespace ZebSelection
