/*
 * Maps a value-type tag to its phrase through one switch over string literals, so the returned
 * pointer stays valid for the whole run and must not be freed.
 */
#include "sysvars/HmSysVarTypes.h"

const char* HmSysVarTypeName(HmSysVarType type)
{
    switch (type) {
    case HmSysVarType::Bool: return "flag";
    case HmSysVarType::Int8: return "8-bit integer";
    case HmSysVarType::Int16: return "16-bit integer";
    case HmSysVarType::Int32: return "32-bit integer";
    case HmSysVarType::UInt32: return "unsigned 32-bit integer";
    case HmSysVarType::Double: return "real";
    case HmSysVarType::String: return "text";
    case HmSysVarType::Point2d: return "2-D point";
    case HmSysVarType::LineWeight: return "line weight";
    case HmSysVarType::ProxyImage: return "proxy image mode";
    case HmSysVarType::Point3d: return "3-D point";
    case HmSysVarType::Vector3d: return "3-D vector";
    case HmSysVarType::ObjectId: return "object id";
    case HmSysVarType::Date: return "date";
    case HmSysVarType::CodePage: return "code page";
    }
    // Reached when the tag matches no enumerator, such as 255 cast from a valueless variant's
    // index.
    return "?";
}
