#pragma once

// Inside the variable-dictionary sources only: how the library's own entries
// carry typed values in result buffers, the same way the database carries its
// header variables by name: flags and small integers as 16-bit integers
// (5003, flags 0 or 1), 32-bit integers as 5010, reals 5001, texts 5005,
// 2-D points 5002, 3-D points and vectors 5009, object ids 5006, dates as
// their Julian fraction (5001), code pages by name (5005).
//
// fromRb() is false for a buffer that holds no such value (a text for a
// number, a number out of the type's range, a line weight that is none);
// take() raises OdError_InvalidSysvarValue with the variable's name then.

#include "drawing/OdCodePage.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdError.h"
#include "drawing/OdGe.h"
#include "drawing/OdResBuf.h"

namespace OdSysVarValue {

OdResBufPtr toRb(bool value);
OdResBufPtr toRb(OdInt8 value);
OdResBufPtr toRb(OdInt16 value);
OdResBufPtr toRb(OdInt32 value);
OdResBufPtr toRb(OdUInt32 value);
OdResBufPtr toRb(double value);
OdResBufPtr toRb(const OdString& value);
OdResBufPtr toRb(OdDb::LineWeight value);
OdResBufPtr toRb(OdDb::ProxyImage value);
OdResBufPtr toRb(const OdGePoint2d& value);
OdResBufPtr toRb(const OdGePoint3d& value);
OdResBufPtr toRb(const OdGeVector3d& value);
OdResBufPtr toRb(const OdDbObjectId& value);
OdResBufPtr toRb(const OdDbDate& value);
OdResBufPtr toRb(OdCodePageId value);

bool fromRb(const OdResBuf* rb, bool& out);
bool fromRb(const OdResBuf* rb, OdInt8& out);
bool fromRb(const OdResBuf* rb, OdInt16& out);
bool fromRb(const OdResBuf* rb, OdInt32& out);
bool fromRb(const OdResBuf* rb, OdUInt32& out);
bool fromRb(const OdResBuf* rb, double& out);
bool fromRb(const OdResBuf* rb, OdString& out);
bool fromRb(const OdResBuf* rb, OdDb::LineWeight& out);
bool fromRb(const OdResBuf* rb, OdDb::ProxyImage& out);
bool fromRb(const OdResBuf* rb, OdGePoint2d& out);
bool fromRb(const OdResBuf* rb, OdGePoint3d& out);
bool fromRb(const OdResBuf* rb, OdGeVector3d& out);
bool fromRb(const OdResBuf* rb, OdDbObjectId& out);
bool fromRb(const OdResBuf* rb, OdDbDate& out);
bool fromRb(const OdResBuf* rb, OdCodePageId& out);

template <class T>
T take(const OdResBuf* rb, const char* name)
{
    T value{};
    if (!rb || !fromRb(rb, value))
        throw OdError_InvalidSysvarValue(OdString(name));
    return value;
}

} // namespace OdSysVarValue
