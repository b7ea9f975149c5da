#include "drawing/OdDxfCode.h"

namespace {

struct Range
{
    int first;
    int last;
    OdDxfCode::Type type;
};

// Ranges of group codes, ordered by their first code. Codes in no range are Unknown.
const Range kRanges[] = {
    {-5, -5, OdDxfCode::ObjectId},   // persistent reactor chain
    {-4, -4, OdDxfCode::String},     // conditional operator of a filter
    {-2, -1, OdDxfCode::ObjectId},   // entity names
    {0, 0, OdDxfCode::Name},
    {1, 4, OdDxfCode::String},
    {5, 5, OdDxfCode::Handle},
    {6, 7, OdDxfCode::String},       // linetype and text style names
    {8, 8, OdDxfCode::LayerName},
    {9, 9, OdDxfCode::String},       // header variable name
    {10, 19, OdDxfCode::Point},
    {20, 39, OdDxfCode::Double},     // y and z of points read one by one, elevation, thickness
    {40, 49, OdDxfCode::Double},
    {50, 58, OdDxfCode::Angle},
    {59, 59, OdDxfCode::Double},
    {60, 79, OdDxfCode::Integer16},
    {90, 99, OdDxfCode::Integer32},
    {100, 102, OdDxfCode::String},   // subclass marker, control strings
    {105, 105, OdDxfCode::Handle},
    {110, 119, OdDxfCode::Point},
    {120, 149, OdDxfCode::Double},
    {160, 169, OdDxfCode::Integer64},
    {170, 179, OdDxfCode::Integer16},
    {210, 219, OdDxfCode::Point},
    {220, 239, OdDxfCode::Double},
    {270, 279, OdDxfCode::Integer16},
    {280, 289, OdDxfCode::Integer8},
    {290, 299, OdDxfCode::Bool},
    {300, 309, OdDxfCode::String},
    {310, 319, OdDxfCode::BinaryChunk},
    {320, 329, OdDxfCode::Handle},
    {330, 339, OdDxfCode::SoftPointerId},
    {340, 349, OdDxfCode::HardPointerId},
    {350, 359, OdDxfCode::SoftOwnershipId},
    {360, 369, OdDxfCode::HardOwnershipId},
    {370, 389, OdDxfCode::Integer16},
    {390, 399, OdDxfCode::HardPointerId},
    {400, 409, OdDxfCode::Integer16},
    {410, 419, OdDxfCode::String},
    {420, 429, OdDxfCode::Integer32},
    {430, 439, OdDxfCode::String},
    {440, 459, OdDxfCode::Integer32},
    {460, 469, OdDxfCode::Double},
    {470, 479, OdDxfCode::String},
    {480, 481, OdDxfCode::Handle},
    {999, 999, OdDxfCode::String},   // comment
    {1000, 1000, OdDxfCode::String},
    {1001, 1001, OdDxfCode::String}, // registered application name
    {1002, 1002, OdDxfCode::String}, // "{" and "}"
    {1003, 1003, OdDxfCode::LayerName},
    {1004, 1004, OdDxfCode::BinaryChunk},
    {1005, 1005, OdDxfCode::Handle},
    {1006, 1009, OdDxfCode::String},
    {1010, 1019, OdDxfCode::Point},
    {1020, 1059, OdDxfCode::Double},
    {1060, 1070, OdDxfCode::Integer16},
    {1071, 1071, OdDxfCode::Integer32},
    // Result-buffer type codes of requests and input results.
    {5001, 5001, OdDxfCode::Double},
    {5002, 5002, OdDxfCode::Point},
    {5003, 5003, OdDxfCode::Integer16},
    {5004, 5004, OdDxfCode::Angle},
    {5005, 5005, OdDxfCode::String},
    {5006, 5006, OdDxfCode::ObjectId},
    {5008, 5008, OdDxfCode::Angle},
    {5009, 5009, OdDxfCode::Point},
    {5010, 5010, OdDxfCode::Integer32},
    {5011, 5011, OdDxfCode::Integer32},
};

OdDxfCode::Type lookUp(int code)
{
    for (const Range& r : kRanges) {
        if (code < r.first)
            break;
        if (code <= r.last)
            return r.type;
    }
    return OdDxfCode::Unknown;
}

// The readers classify every group code they meet, so the common codes are
// answered from a table built once.
constexpr int kTableFirst = -5;
constexpr int kTableLast = 1071;

struct Table
{
    unsigned char types[kTableLast - kTableFirst + 1];
    Table()
    {
        for (int code = kTableFirst; code <= kTableLast; ++code)
            types[code - kTableFirst] = static_cast<unsigned char>(lookUp(code));
    }
};

} // namespace

OdDxfCode::Type OdDxfCode::_getType(int code)
{
    static const Table table;
    if (code >= kTableFirst && code <= kTableLast)
        return static_cast<Type>(table.types[code - kTableFirst]);
    return lookUp(code);
}

OdDxfCode::Type OdDxfCode::getType(int code)
{
    const Type type = _getType(code);
    switch (type) {
    case Name:
    case LayerName:
        return String;
    case Angle:
        return Double;
    case SoftPointerId:
    case HardPointerId:
    case SoftOwnershipId:
    case HardOwnershipId:
        return ObjectId;
    default:
        return type;
    }
}
