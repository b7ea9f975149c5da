/*
 * Serves as a single table from which other code generates declarations by passing in a macro that
 * receives each row's name, type and default. OdDbHostAppServices expands it twice: once in its
 * public part for a virtual getter and setter per row, and once in its protected part for a member
 * initialised with the default. Accessors and members therefore cannot drift apart, and a setting
 * is added, retyped or removed by editing one row. The table stores nothing itself; the values
 * live in each services object, so two such objects can hold different settings.
 */
#pragma once

// The library's registry variables: settings of the whole application, not of
// one drawing, kept by the host services. Written once; the accessor pairs of
// OdDbHostAppServices (getATTREQ()/setATTREQ(v), ...), their members
// (m_ATTREQ, ...), their defaults and their entries in the system-variable
// dictionary are generated from it.
//
// X(NAME, type, default), in the order the accessors are declared. Names keep
// their case: MtMode, R12SaveDeviation and the like are mixed case.

#include "drawing/OdDbTypes.h"
#include "drawing/OdString.h"

// PICKBOX with OdInt16 and 3 becomes getPICKBOX() const, setPICKBOX(OdInt16 value) and the member
// OdInt16 m_PICKBOX = 3. A default must therefore be a valid initialiser for its type and fit its
// range: 1000000 for MAXHATCHDENSITY needs OdUInt32, since OdInt16 ends at 32767. Neither type nor
// default may hold a comma outside parentheses, or the row splits into too many arguments. Every
// row but the last ends in a backslash, and a // comment inside the table would swallow all rows
// after it. Row order is also the declaration order of the virtual functions, so moving a row
// changes the class's binary layout.
#define ODDB_REGISTRY_VARS(X)                                                                      \
    X(ATTREQ, bool, true)                                                                          \
    X(ATTDIA, bool, false)                                                                         \
    X(BLIPMODE, bool, false)                                                                       \
    X(DELOBJ, bool, true)                                                                          \
    X(FILEDIA, bool, true)                                                                         \
    X(COORDS, OdInt16, 1)                                                                          \
    X(DRAGMODE, OdInt16, 2)                                                                        \
    X(OSMODE, OdInt16, 37)                                                                         \
    X(PICKFIRST, bool, true)                                                                       \
    X(PICKBOX, OdInt16, 3)                                                                         \
    X(PICKADD, OdInt16, 2)                                                                         \
    X(PICKSTYLE, OdInt16, 1)                                                                       \
    X(LWDISPSCALE, double, 0.55)                                                                   \
    X(LWDEFAULT, OdDb::LineWeight, OdDb::kLnWt025)                                                 \
    X(FONTALT, OdString, OdString(u"simplex.shx"))                                                 \
    X(PLINETYPE, OdInt16, 2)                                                                       \
    X(SAVEROUNDTRIP, bool, true)                                                                   \
    X(PROXYSHOW, OdDb::ProxyImage, OdDb::kProxyShow)                                               \
    X(TEXTFILL, bool, true)                                                                        \
    X(PREVIEW_WIDTH, OdUInt32, 180)                                                                \
    X(PREVIEW_HEIGHT, OdUInt32, 85)                                                                \
    X(GRIPHOVER, OdInt16, 3)                                                                       \
    X(GRIPOBJLIMIT, OdInt16, 100)                                                                  \
    X(GRIPTIPS, OdInt16, 1)                                                                        \
    X(HPASSOC, OdInt16, 1)                                                                         \
    X(LOCALROOTPREFIX, OdString, OdString())                                                       \
    X(LOGFILEMODE, OdInt16, 0)                                                                     \
    X(MAXHATCHDENSITY, OdUInt32, 1000000)                                                          \
    X(FIELDDISPLAY, OdInt16, 1)                                                                    \
    X(R12SaveDeviation, double, 0.0)                                                               \
    X(R12SaveAccuracy, OdInt16, 8)                                                                 \
    X(AcisSaveAsMode, OdInt16, 0)                                                                  \
    X(AcisProxyMode, OdInt8, 1)                                                                    \
    X(UCSVIEW, OdInt16, 1)                                                                         \
    X(SAVEDWGCHECKSUM, bool, true)                                                                 \
    X(GRIPBLOCK, OdInt16, 0)                                                                       \
    X(GRIPCOLOR, OdInt16, 160)                                                                     \
    X(GRIPDYNCOLOR, OdInt16, 140)                                                                  \
    X(GRIPHOT, OdInt16, 1)                                                                         \
    X(GRIPS, OdInt16, 1)                                                                           \
    X(GRIPSIZE, OdInt16, 5)                                                                        \
    X(SAVEFIDELITY, OdInt16, 1)                                                                    \
    X(DWFOSNAP, bool, true)                                                                        \
    X(DGNOSNAP, bool, true)                                                                        \
    X(THUMBSIZE, OdInt16, 3)                                                                       \
    X(PUBLISHHATCH, OdInt16, 1)                                                                    \
    X(OPENPARTIAL, OdInt16, 1)                                                                     \
    X(DGNIMPORTMAX, double, 0.0)                                                                   \
    X(PDFOSNAP, bool, true)                                                                        \
    X(XFADECTL, OdInt16, 50)                                                                       \
    X(PLINECACHE, bool, false)                                                                     \
    X(DxfTextAdjustAlignment, bool, false)                                                         \
    X(RecomputeDimBlocksRequired, bool, true)                                                      \
    X(MtMode, OdInt16, 0)
