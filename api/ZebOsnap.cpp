// Object snap for modules: the snap point of a given point by the modes a
// module names, through the program's object snap in the drawing's view.

#include "api/ZebOsnap.h"

#include "api/CZEBWrapper.h"
#include "api/ZebCoordSlots.h"
#include "api/ZebCoords.h"
#include "api/ZebSystemCalls.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmUtils.h"
#include "render/CHmObjectSnap.h"
#include "render/CHmView.h"

#include <QStringList>

namespace ZebOsnap {

namespace {

// Snap compares the answer of ParseModes with ZEB_RTNORM, so this value must stay equal to it.
constexpr int kNormal = 5100;
constexpr int kError = -5001;
constexpr int kLongestWord = 255;

// One keyword and its bit. ParseModes compares the prefix with the first four characters of a
// word, so it must be exactly four long, underscore included, or it never matches.
struct Keyword
{
    const char* prefix;
    int bit;
};
// Several prefixes may share a bit: "_nea", "_nxt" and "_nex" all mean 512.
const Keyword kKeywords[] = {
    {"_end", 1},   {"_mid", 2},   {"_cen", 4},   {"_nod", 8},    {"_pnt", 8},    {"_qua", 16},
    {"_int", 32},  {"_ins", 64},  {"_per", 128}, {"_tan", 256},  {"_nea", 512},  {"_nxt", 512},
    {"_nex", 512}, {"_app", 1024}, {"_imp", 1024}, {"_fro", 2048},
};
constexpr int kNone = 4096;
constexpr int kFrom = 2048;

// Words of the user's language stand for the global keywords they begin.
QString Global(const QString& word)
{
    static const QStringList locals = {"cen", "ins", "mid", "nea", "nod", "int", "per",
                                       "qua", "tan", "end", "appint", "from", "none", "nxt", "pnt", "imp"};
    // "center" begins with "cen" and becomes "_cen". A word that already has its underscore begins
    // with none of these and passes unchanged.
    for (const QString& local : locals)
        if (word.startsWith(local, Qt::CaseInsensitive))
            return QLatin1Char('_') + local;
    return word;
}

} // namespace

int ParseModes(const QString& text, int16_t& bits)
{
    // Cleared first, so every error return leaves no modes behind.
    bits = 0;
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    // Blank text is a success with no bits; a caller that needs a mode must test for 0 itself, as
    // Snap does.
    if (start == text.size())
        return kNormal;
    int result = 0;
    // Blanks are skipped only ahead of the whole list, and empty parts are kept: " end,mid" gives
    // 3, while "end, mid" and "end,,mid" are errors.
    const QStringList words = text.mid(start).split(QLatin1Char(','));
    for (const QString& word : words) {
        if (word.isEmpty() || word.size() > kLongestWord || word.contains(QLatin1Char(' ')))
            return kError;
        const QString head = Global(word).left(4);
        // "None" ends the parse at once. Modes before it are dropped and words after it are not
        // checked, so "end,none,xyz" gives 4096.
        if (head.compare(QLatin1String("_non"), Qt::CaseInsensitive) == 0) {
            bits = kNone;
            return kNormal;
        }
        int bit = 0;
        for (const Keyword& keyword : kKeywords)
            if (head.compare(QLatin1String(keyword.prefix), Qt::CaseInsensitive) == 0) {
                bit = keyword.bit;
                break;
            }
        if (!bit)
            return kError;
        result |= bit;
    }
    // "From" pushes out the other modes: "end,from" collects 1 and 2048 but answers 2048.
    bits = int16_t(result & kFrom ? kFrom : result);
    return kNormal;
}

// The low ten bits are the same on both sides: 1025 (end and apparent intersection) becomes 2049,
// while 2048 or 4096 alone becomes 0, which SnapWork refuses.
int ToOsmode(int bits)
{
    // Apparent intersection has its own bit in OSMODE; "from" and "none" have none.
    return (bits & 1023) | (bits & 1024 ? 2048 : 0);
}

} // namespace ZebOsnap

namespace {

constexpr int kLongestText = 4095;
constexpr int kBadModes = 72;

// Runs one search with all the given modes together. The point comes in and goes out in the user
// coordinate system, the search itself runs in world coordinates, and out is written only when
// something was found.
int SnapWork(CZEBWrapper& wrapper, const double point[3], int bits, double out[3])
{
    CHmDatabase* database = wrapper.GetDatabase();
    CHmUserIOImpl* io = database ? CHmUserIOImpl::Of(wrapper.GetDocument()) : nullptr;
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    // The search needs the view's cache of drawn objects, so a drawing without a view or cache
    // cannot be snapped in.
    if (!view || !view->Cache() || !point || !out)
        return ZEB_RTERROR;
    const int osmode = ZebOsnap::ToOsmode(bits);
    if (!osmode)
        return ZEB_RTERROR;
    // These values serve when the program's variables cannot be reached: an aperture of 10, and
    // hatches skipped.
    int aperture = 10;
    int osnapHatch = 0;
    if (CHmSystemServices* services = GetHmSystemServices())
        if (CHmAppVariables* variables = services->GetAppVariables()) {
            aperture = variables->GetInt(OdString(u"APERTURE"));
            osnapHatch = variables->GetInt(OdString(u"OSNAPHATCH"));
        }
    const ZebCoords::Ucs ucs = ZebCoords::Ucs::Of(database);
    // Stays at the origin when the drawing has no LASTPOINT value.
    OdGePoint3d last;
    if (const OdResBufPtr value = database->getSysVar(OdString(u"LASTPOINT")); !value.isNull())
        last = value->getPoint3d();
    // An object at the aperture's edge, within what the view can show apart,
    // is within the aperture.
    OdGeTol tolerance(1e-10, 1e-10);
    CHmUtils::GetViewportTolerance(view->DeviceMatrix(), tolerance);
    // The aperture is a size on the device, so it is turned into a drawing length at the current
    // view before the tolerance is added.
    const CHmObjectSnap::Result snap = CHmObjectSnap::Find(
        *view->Cache(), osmode, ucs.ToWorld(ZebCoords::PointOf(point)),
        view->DeviceToWorldLength(aperture) + tolerance.equalPoint(), &last,
        osnapHatch == 0 ? int(CHmObjectSnap::kSkipHatches) : 0);
    if (!snap.found)
        return ZEB_RTERROR;
    ZebCoords::Store(ucs.FromWorld(snap.point), out);
    return ZEB_RTNORM;
}

int Snap(ZebApi api, const double point[3], const QString& text, double out[3])
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        // Null text is refused here without an error number. Empty text goes on, splits into one
        // empty piece and ends with kBadModes.
        if (!wrapper.GetDatabase() || text.isNull() || text.size() > kLongestText)
            return int(ZEB_RTERROR);
        // Each piece is tried alone, in order: "end,mid" snaps to an end
        // when there is one near, else to a midpoint.
        for (const QString& piece : text.split(QLatin1Char(','))) {
            int16_t bits = 0;
            // A piece is checked only when its turn comes, so "end,xyz" succeeds if an end is
            // near. "None" passes this test, but SnapWork finds no mode in it and the next piece
            // is tried. Since each piece is parsed alone, "end, mid" is accepted here.
            if (ZebOsnap::ParseModes(piece, bits) != ZEB_RTNORM || bits == 0 || bits == 2048) {
                wrapper.SetErrno(kBadModes);
                return int(ZEB_RTERROR);
            }
            if (SnapWork(wrapper, point, bits, out) == ZEB_RTNORM)
                return int(ZEB_RTNORM);
        }
        return int(ZEB_RTERROR);
    });
}

} // namespace

int Slot_OsnapW(ZebApi api, const double point[3], const zeb_wchar* modes, double out[3])
{
    return Snap(api, point, ZebSystem::Text(modes), out);
}
int Slot_OsnapA(ZebApi api, const double point[3], const char* modes, double out[3])
{
    return Snap(api, point, ZebSystem::Text(modes), out);
}
int Slot_OsnapByFlags(ZebApi api, const double point[3], int bits, double out[3])
{
    // All the flags go into a single search, so their order has no say, unlike the pieces of a
    // text; flags without a usable mode set no error number.
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) { return SnapWork(wrapper, point, bits, out); });
}
int Slot_ParseOsnapModesW(ZebApi api, const zeb_wchar* text, int16_t* bits)
{
    return ZebSystem::Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        if (!text || !bits)
            return int(ZEB_RTERROR);
        return ZebOsnap::ParseModes(ZebSystem::Text(text), *bits);
    });
}
int Slot_ParseOsnapModesA(ZebApi api, const char* text, int16_t* bits)
{
    // Kept in a local because the wide slot reads from it. A null text is passed on as null, so
    // that the wide slot refuses it instead of parsing an empty list.
    const std::u16string wide = ZebSlot::FromNarrow(text);
    return Slot_ParseOsnapModesW(api, text ? ZebSlot::AsZeb(wide) : nullptr, bits);
}
