/*
 * Tells which kind of value a group code carries, and holds the shared empty values that the
 * group's accessors return by reference. The ranges are written once, as a chain of comparisons; a
 * table filled from it at compile time answers codes 0 to 1071, and other codes go through the
 * chain itself. No code yields Point or None: each coordinate code counts as a Double.
 */
#include "drawing/OdDxfGroup.h"

namespace {

using Kind = OdDxfGroup::Kind;

// The rule, for codes of any value.
constexpr Kind kindRule(int code)
{
    // The tests must stay in ascending order, as each relies on those above having taken the lower
    // codes: 285 fails code < 280 and passes code < 290, so it is Int8.
    if (code < 0)
        return Kind::String;
    if (code < 10)
        return code == 5 ? Kind::Handle : Kind::String;
    if (code < 60)
        return Kind::Double;
    if (code < 80)
        return Kind::Int16;
    if (code < 90)
        return Kind::String;
    if (code < 100)
        return Kind::Int32;
    if (code < 110)
        return code == 105 ? Kind::Handle : Kind::String;
    if (code < 150)
        return Kind::Double;
    if (code < 160)
        return Kind::String;
    if (code < 170)
        return Kind::Int64;
    if (code < 180)
        return Kind::Int16;
    if (code < 210)
        return Kind::String;
    if (code < 240)
        return Kind::Double;
    if (code < 270)
        return Kind::String;
    if (code < 280)
        return Kind::Int16;
    if (code < 290)
        return Kind::Int8;
    if (code < 300)
        return Kind::Bool;
    if (code < 310)
        return Kind::String;
    if (code < 320)
        return Kind::Binary;
    if (code < 370)
        return Kind::Handle;
    if (code < 390)
        return Kind::Int16;
    if (code < 400)
        return Kind::Handle;
    if (code < 410)
        return Kind::Int16;
    if (code < 420)
        return Kind::String;
    if (code < 430)
        return Kind::Int32;
    if (code < 440)
        return Kind::String;
    if (code < 460)
        return Kind::Int32;
    if (code < 470)
        return Kind::Double;
    if (code < 480)
        return Kind::String;
    if (code < 482)
        return Kind::Handle;
    if (code < 1000)
        return Kind::String;  // 999 comments and codes with no defined value kind
    if (code < 1010)
        return code == 1004 ? Kind::Binary : code == 1005 ? Kind::Handle : Kind::String;
    if (code < 1060)
        return Kind::Double;
    if (code < 1071)
        return Kind::Int16;
    if (code == 1071)
        return Kind::Int32;
    return Kind::String;
}

// The rule for every code below its last range, looked up.
constexpr int kTabledCodes = 1072;
struct KindTable
{
    Kind kinds[kTabledCodes] = {};
    constexpr KindTable()
    {
        for (int code = 0; code < kTabledCodes; ++code)
            kinds[code] = kindRule(code);
    }
};
constexpr KindTable kKinds;

} // namespace

OdDxfGroup::Kind OdDxfGroup::kindForCode(int code)
{
    // The cast makes a negative code huge, so one comparison guards both ends of the table: -1
    // becomes 4294967295 and goes to kindRule, which gives String.
    return unsigned(code) < unsigned(kTabledCodes) ? kKinds.kinds[code] : kindRule(code);
}

const QString& OdDxfGroup::emptyString()
{
    // Static because toString returns a reference, which must outlive this call.
    static const QString empty;
    return empty;
}

const QByteArray& OdDxfGroup::emptyBytes()
{
    static const QByteArray empty;
    return empty;
}
