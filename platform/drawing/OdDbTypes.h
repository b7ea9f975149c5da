#pragma once

// Enumerations of the drawing database shared by objects, entities, the
// database and its callers.

#include "drawing/OdTypes.h"

namespace OdDb {

// How an object is open. An object that is not open is closed; one that is
// not in a database counts as open for write.
enum OpenMode {
    kNotOpen = -1,
    kForRead = 0,
    kForWrite = 1,
    kForNotify = 2
};

// Drawing-format versions in the library's numbering. The DXF version string
// ($ACADVER) of each is in the comment.
enum DwgVersion {
    kDHL_Unknown = 0,
    vAC1004 = 11, // Release 9
    vAC1006 = 13, // Release 10
    vAC1009 = 16, // Releases 11 and 12
    vAC1012 = 19, // Release 13
    vAC1014 = 21, // Release 14
    vAC1015 = 23, // 2000
    vAC1018 = 25, // 2004
    vAC1021 = 27, // 2007
    vAC1024 = 29, // 2010
    vAC1027 = 31, // 2013
    kDHL_CURRENT = vAC1027
};

// What writeFile writes.
enum SaveType {
    kDwg = 0,
    kDxf = 1,
    kDxb = 2
};

enum MeasurementValue {
    kEnglish = 0,
    kMetric = 1
};

// Line weights in hundredths of a millimetre, and the three special values.
enum LineWeight {
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3
};

// How proxy objects are shown.
enum ProxyImage {
    kProxyNotShow = 0,
    kProxyShow = 1,
    kProxyBoundingBox = 2
};

enum Visibility {
    kVisible = 0,
    kInvisible = 1
};

// How an entity's plot style is named.
enum PlotStyleNameType {
    kPlotStyleNameByLayer = 0,
    kPlotStyleNameByBlock = 1,
    kPlotStyleNameIsDictDefault = 2,
    kPlotStyleNameById = 3
};

// Drawing units (INSUNITS).
enum UnitsValue {
    kUnitsUndefined = 0,
    kUnitsInches = 1,
    kUnitsFeet = 2,
    kUnitsMiles = 3,
    kUnitsMillimeters = 4,
    kUnitsCentimeters = 5,
    kUnitsMeters = 6,
    kUnitsKilometers = 7,
    kUnitsMicroinches = 8,
    kUnitsMils = 9,
    kUnitsYards = 10,
    kUnitsAngstroms = 11,
    kUnitsNanometers = 12,
    kUnitsMicrons = 13,
    kUnitsDecimeters = 14,
    kUnitsDekameters = 15,
    kUnitsHectometers = 16,
    kUnitsGigameters = 17,
    kUnitsAstronomical = 18,
    kUnitsLightYears = 19,
    kUnitsParsecs = 20,
    kUnitsMax = kUnitsParsecs
};

} // namespace OdDb

// The $ACADVER text of a version ("AC1027"), empty for a version without one.
const char* oddbDxfVersionName(OdDb::DwgVersion version);
// The version of an $ACADVER text; kDHL_Unknown when the text is none of them.
OdDb::DwgVersion oddbDxfVersionFromName(const char* versionName);
