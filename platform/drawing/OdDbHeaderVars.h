#pragma once

// Inside the database code only: the descriptors of the header variables of
// OdDbHeaderVars.def, for the reader, the writer and the database.

#include "drawing/OdDbHeaderVarKinds.h"
#include "drawing/OdDxfGroup.h"

#include <QString>

#include <vector>

namespace OdDbHv {

enum Kind {
    kBool,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kDouble,
    kDate,
    kString,
    kPoint2d,
    kPoint3d,
    kVector3d,
    kHandle,
    kObjectId,
    kLayerId,
    kTextStyleId,
    kLinetypeId,
    kDimStyleId,
    kUcsId,
    kMLineStyleId,
    kColor,
    kLineWeight,
    kPlotStyleType,
    kCodePage,
    kMeasurement,
    kUnits
};

enum Access { kReadOnly = 1, kVirtual = 2, kRuntime = 4 };

struct VarDesc
{
    const char* name;    // "TEXTSIZE"
    const char* dxfName; // "$TEXTSIZE"
    Kind kind;
    int code;
    int minVersion;      // OdDb::DwgVersion
    const char* imperialDefault;
    const char* metricDefault;
    int access;
};

const VarDesc& desc(int id);
// By name with or without '$', case ignored; -1 when unknown.
int idForName(const QString& name);
// By the exact name of the file ("$TEXTSIZE"); -1 when unknown.
int idForDxfName(const QString& dxfName);
// Whether the variable's value is a text whose control characters and carets
// the file spells as caret pairs and "^ " (see OdDxfTextCodec): every string
// but the names of blocks, which stand as the block table writes them.
bool holdsText(int id);
// Whether the groups are a value the variable accepts.
bool isValidValue(int id, const std::vector<OdDxfGroup>& groups);
// The groups of the default value (empty for a variable without default).
const std::vector<OdDxfGroup>& defaultGroups(int id, OdDb::MeasurementValue measurement);

} // namespace OdDbHv
