#pragma once

// Conversions between DXF groups and result buffers, shared by the object
// data access (xData, dxfOut/dxfIn), extended records and variables by name.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdResBuf.h"

class OdDbDatabase;

namespace OdDbGroupConvert {

// True for the codes whose value is a handle of another object.
bool isReferenceCode(int code);

// A buffer with the group's code and value; references become object ids of
// db when the handle names an object there (else they stay handles).
OdResBufPtr toResBuf(const OdDxfGroup& group, const OdDbDatabase* db);

// A group with the buffer's code. The value must suit the code's kind:
// OdError(eInvalidResBuf) otherwise, OdError(eInvalidGroupCode) for a code
// no group can have. Object ids become their handles.
OdDxfGroup fromResBuf(const OdResBuf* buffer);

// Links the buffers of groups [begin, end) into a chain; returns its head.
OdResBufPtr toChain(const OdDxfGroup* begin, const OdDxfGroup* end, const OdDbDatabase* db);

} // namespace OdDbGroupConvert
