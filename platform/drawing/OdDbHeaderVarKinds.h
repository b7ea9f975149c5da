/*
 * Turns the header-variable kinds into empty tag structs with two typedefs apiece, and the
 * variable table into an enum of ids. Templates are specialised on a tag and take the getter and
 * setter types from it, while the ids index the arrays built from the same table. Both halves are
 * generated by macros, so a new variable or kind reaches the rest of the code through its one
 * entry.
 */
#pragma once

// The C++ types of the header-variable kinds of OdDbHeaderVars.def. The
// conversions between each kind and its DXF groups live with the variables
// (OdDbHeaderVars.cpp).

#include "drawing/OdCmColor.h"
#include "drawing/OdCodePage.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"

namespace OdDbHv {

// Type is what the getter returns, Param what the setter takes.
#define ODDB_HV_KIND(Kind, CppType, ParamType)                                                     \
    struct Kind                                                                                    \
    {                                                                                              \
        typedef CppType Type;                                                                      \
        typedef ParamType Param;                                                                   \
    };

// Several kinds share one C++ type: LayerId and UcsId are both OdDbObjectId. They stay separate
// tags so that each can have its own conversion.
ODDB_HV_KIND(Bool, bool, bool)
ODDB_HV_KIND(Int8, OdInt8, OdInt8)
ODDB_HV_KIND(Int16, OdInt16, OdInt16)
ODDB_HV_KIND(Int32, OdInt32, OdInt32)
ODDB_HV_KIND(Int64, OdInt64, OdInt64)
ODDB_HV_KIND(Double, double, double)
ODDB_HV_KIND(Date, OdDbDate, const OdDbDate&)
ODDB_HV_KIND(String, OdString, const OdString&)
ODDB_HV_KIND(Point2d, OdGePoint2d, const OdGePoint2d&)
ODDB_HV_KIND(Point3d, OdGePoint3d, const OdGePoint3d&)
ODDB_HV_KIND(Vector3d, OdGeVector3d, const OdGeVector3d&)
ODDB_HV_KIND(Handle, OdDbHandle, const OdDbHandle&)
ODDB_HV_KIND(ObjectId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(LayerId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(TextStyleId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(LinetypeId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(DimStyleId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(UcsId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(MLineStyleId, OdDbObjectId, const OdDbObjectId&)
ODDB_HV_KIND(Color, OdCmColor, const OdCmColor&)
ODDB_HV_KIND(LineWeight, OdDb::LineWeight, OdDb::LineWeight)
ODDB_HV_KIND(PlotStyleType, OdDb::PlotStyleNameType, OdDb::PlotStyleNameType)
ODDB_HV_KIND(CodePage, OdCodePageId, OdCodePageId)
ODDB_HV_KIND(Measurement, OdDb::MeasurementValue, OdDb::MeasurementValue)
ODDB_HV_KIND(Units, OdDb::UnitsValue, OdDb::UnitsValue)

#undef ODDB_HV_KIND

// One identifier per variable, in table order.
enum Id {
// Only the name is used here, and both macros yield one enumerator. Ids therefore run from 0 in
// table order, and moving an entry renumbers those after it.
#define ODDB_HVAR(Name, ...) hv_##Name,
#define ODDB_HDIM(Name, ...) hv_##Name,
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
    // Must stay last: its value is the number of variables, and the arrays indexed by id are sized
    // with it.
    kCount
};

} // namespace OdDbHv
