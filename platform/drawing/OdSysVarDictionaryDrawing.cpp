#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbUnderlayReference.h"
#include "drawing/OdEditor.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdRxSystemServices.h"
#include "drawing/OdSysVarDictionary.h"
#include "drawing/OdSysVarDictionarySeed.h"
#include "drawing/OdSysVarDictionaryValues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

// Variables of the drawing's current view and layout, its file, and the
// moment and user: values the database holds elsewhere than in its header,
// or that are worked out when asked.

using OdSysVarValue::take;
using OdSysVarValue::toRb;

namespace {

// ---- the view: the model space's active viewport record ----

OdDbViewportTableRecordPtr activeViewport(const OdDbDatabase* db, OdDb::OpenMode mode)
{
    OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
    return table->getActiveViewportId().safeOpenObject(mode);
}

// Groups of the record that have no accessor of their own: the view mode
// (71: 1 perspective, 8 UCS follows the view) and the UCS-per-viewport flag (65).
OdInt16 recordInt16(const OdDbObject* record, int code, OdInt16 missing)
{
    for (const OdDxfGroup& group : record->groups())
        if (group.code() == code)
            return OdInt16(group.toInt());
    return missing;
}

void setRecordInt16(OdDbObject* record, int code, OdInt16 value)
{
    record->assertWriteEnabled();
    OdDxfGroupList& groups = record->groupsForWrite();
    auto it = groups.begin();
    for (; it != groups.end() && it->code() != 1001; ++it) {
        if (it->code() == code) {
            *it = OdDxfGroup::fromInt16(code, value);
            return;
        }
    }
    groups.insert(it, OdDxfGroup::fromInt16(code, value));
}

enum ViewMode : OdInt16 { kPerspective = 1, kUcsFollow = 8 };
const OdInt16 kDefaultViewMode = 0;

bool viewModeBit(const OdDbDatabase* db, OdInt16 bit)
{
    return (recordInt16(activeViewport(db, OdDb::kForRead), 71, kDefaultViewMode) & bit) != 0;
}

void setViewModeBit(OdDbDatabase* db, OdInt16 bit, bool on)
{
    OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForWrite);
    const OdInt16 mode = recordInt16(record, 71, kDefaultViewMode);
    setRecordInt16(record, 71, OdInt16(on ? (mode | bit) : (mode & ~bit)));
}

// A getter and setter pair for a view value with a typed accessor pair on the
// record.
#define ODDB_VIEW_VALUE(Name, Type, Getter, Setter)                                                \
    OdResBufPtr get##Name(const OdDbDatabase* db) { return toRb(Type(activeViewport(db, OdDb::kForRead)->Getter())); } \
    void set##Name(OdDbDatabase* db, const OdResBuf* value)                                        \
    {                                                                                              \
        const Type typed = take<Type>(value, #Name);                                               \
        activeViewport(db, OdDb::kForWrite)->Setter(typed);                                        \
    }
ODDB_VIEW_VALUE(GRIDMODE, bool, gridEnabled, setGridEnabled)
ODDB_VIEW_VALUE(GRIDUNIT, OdGePoint2d, gridIncrements, setGridIncrements)
ODDB_VIEW_VALUE(SNAPANG, double, snapAngle, setSnapAngle)
ODDB_VIEW_VALUE(SNAPBASE, OdGePoint2d, snapBase, setSnapBase)
ODDB_VIEW_VALUE(SNAPMODE, bool, snapEnabled, setSnapEnabled)
ODDB_VIEW_VALUE(SNAPSTYL, bool, isometricSnapEnabled, setIsometricSnapEnabled)
ODDB_VIEW_VALUE(SNAPUNIT, OdGePoint2d, snapIncrements, setSnapIncrements)
#undef ODDB_VIEW_VALUE

// Read-only view values.
#define ODDB_VIEW_READ(Name, Type, Expression)                                                     \
    OdResBufPtr get##Name(const OdDbDatabase* db)                                                  \
    {                                                                                              \
        OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForRead);                    \
        return toRb(Type(Expression));                                                             \
    }
ODDB_VIEW_READ(BACKZ, double, record->backClipDistance())
ODDB_VIEW_READ(FRONTZ, double, record->frontClipDistance())
ODDB_VIEW_READ(TARGET, OdGePoint3d, record->target())
// The record keeps its centre relative to the target; the variable tells it
// in the drawing's coordinates.
// Both tell what the drawing's window shows where that is not kept in the
// record (OdDbViewState.h).
OdResBufPtr getVIEWCTR(const OdDbDatabase* db)
{
    OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForRead);
    OdDbViewState shown;
    const OdGePoint2d center = odDbGetShownViewState(db, shown)
        ? shown.center
        : OdGePoint2d(record->centerPoint().x + record->target().x, record->centerPoint().y + record->target().y);
    return toRb(OdGePoint3d(center.x, center.y, record->target().z));
}
ODDB_VIEW_READ(VIEWDIR, OdGeVector3d, record->viewDirection())
ODDB_VIEW_READ(VIEWMODE, OdInt16, recordInt16(record, 71, kDefaultViewMode))
OdResBufPtr getVIEWSIZE(const OdDbDatabase* db)
{
    OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForRead);
    OdDbViewState shown;
    return toRb(odDbGetShownViewState(db, shown) ? shown.height : record->height());
}
ODDB_VIEW_READ(VIEWTWIST, double, record->viewTwist())
#undef ODDB_VIEW_READ

OdResBufPtr getSNAPISOPAIR(const OdDbDatabase* db)
{
    return toRb(activeViewport(db, OdDb::kForRead)->snapPair());
}

void setSNAPISOPAIR(OdDbDatabase* db, const OdResBuf* value)
{
    const OdInt16 pair = take<OdInt16>(value, "SNAPISOPAIR");
    if (pair < 0 || pair > 2)
        throw OdError_InvalidSysvarValue(OdString("SNAPISOPAIR"));
    activeViewport(db, OdDb::kForWrite)->setSnapPair(pair);
}

// UCSICON: 1 the icon shows, 2 it sits at the origin.
OdResBufPtr getUCSICON(const OdDbDatabase* db)
{
    OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForRead);
    return toRb(OdInt16((record->iconEnabled() ? 1 : 0) | (record->iconAtOrigin() ? 2 : 0)));
}

void setUCSICON(OdDbDatabase* db, const OdResBuf* value)
{
    const OdInt16 bits = take<OdInt16>(value, "UCSICON");
    if (bits < 0 || bits > 3)
        throw OdError_InvalidSysvarValue(OdString("UCSICON"));
    OdDbViewportTableRecordPtr record = activeViewport(db, OdDb::kForWrite);
    record->setIconEnabled((bits & 1) != 0);
    record->setIconAtOrigin((bits & 2) != 0);
}

OdResBufPtr getUCSVP(const OdDbDatabase* db)
{
    return toRb(recordInt16(activeViewport(db, OdDb::kForRead), 65, 1) != 0);
}

void setUCSVP(OdDbDatabase* db, const OdResBuf* value)
{
    const bool on = take<bool>(value, "UCSVP");
    setRecordInt16(activeViewport(db, OdDb::kForWrite), 65, OdInt16(on ? 1 : 0));
}

OdResBufPtr getUCSFOLLOW(const OdDbDatabase* db)
{
    return toRb(viewModeBit(db, kUcsFollow));
}

void setUCSFOLLOW(OdDbDatabase* db, const OdResBuf* value)
{
    setViewModeBit(db, kUcsFollow, take<bool>(value, "UCSFOLLOW"));
}

OdResBufPtr getPERSPECTIVE(const OdDbDatabase* db)
{
    return toRb(viewModeBit(db, kPerspective));
}

void setPERSPECTIVE(OdDbDatabase* db, const OdResBuf* value)
{
    setViewModeBit(db, kPerspective, take<bool>(value, "PERSPECTIVE"));
}

// WORLDUCS: 1 while the current UCS (of the model or of the paper, by
// TILEMODE) is the world.
OdResBufPtr getWORLDUCS(const OdDbDatabase* db)
{
    const bool model = db->getTILEMODE();
    const OdGePoint3d origin = model ? db->getUCSORG() : db->getPUCSORG();
    const OdGeVector3d xAxis = model ? db->getUCSXDIR() : db->getPUCSXDIR();
    const OdGeVector3d yAxis = model ? db->getUCSYDIR() : db->getPUCSYDIR();
    const bool world = origin.isEqualTo(OdGePoint3d(0.0, 0.0, 0.0)) && xAxis.isEqualTo(OdGeVector3d(1.0, 0.0, 0.0))
        && yAxis.isEqualTo(OdGeVector3d(0.0, 1.0, 0.0));
    return toRb(OdInt16(world ? 1 : 0));
}

// ---- layouts ----

OdResBufPtr getCTAB(const OdDbDatabase* db)
{
    return toRb(db->currentLayoutId());
}

void setCTAB(OdDbDatabase* db, const OdResBuf* value)
{
    const OdDbObjectId layout = take<OdDbObjectId>(value, "CTAB");
    if (layout.isNull())
        throw OdError_InvalidSysvarValue(OdString("CTAB"));
    db->setCurrentLayout(layout);
}

void mapCTAB(const OdDbDatabase* db, OdResBuf* value, int direction)
{
    // Looking the dictionary up without creating it changes nothing.
    const OdDbObjectId layouts = const_cast<OdDbDatabase*>(db)->getLayoutDictionaryId(false);
    map_type_DICT_ITEM_ID(layouts, value, direction);
}

// CVPORT: the number of the current viewport. Model space's tiled viewports
// (the "*Active" records of the viewport table) are numbered 2, 3, ... in
// table order; on a sheet 1 is the paper and each viewport entity of the
// sheet keeps its own number. Any number the drawing has can be set.
int tiledViewportCount(const OdDbDatabase* db)
{
    OdDbViewportTablePtr table = OdDbViewportTable::cast(db->getViewportTableId().openObject());
    return table.isNull() ? 0 : int(table->tiledViewportStubs().size());
}

// The viewport entity of the current sheet with that number; null when none.
OdDbObjectId sheetViewport(const OdDbDatabase* db, int number)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(db->currentLayoutId().openObject());
    if (layout.isNull())
        return OdDbObjectId();
    if (number == 1)
        return layout->overallVportId();
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
        if (!viewport.isNull() && viewport->number() == number)
            return id;
    }
    return OdDbObjectId();
}

OdInt16 currentViewportNumber(const OdDbDatabase* db)
{
    if (db->getTILEMODE()) {
        const int count = tiledViewportCount(db);
        const int index = OdDbDatabaseImpl::get(db)->m_currentTiledViewport;
        return OdInt16(2 + (index < count ? index : 0));
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(db->currentLayoutId().openObject());
    OdDbViewportPtr active = layout.isNull() ? OdDbViewportPtr()
                                             : OdDbViewport::cast(layout->activeViewportId().openObject());
    // The paper, unless the sheet's last active viewport is one of its own.
    if (active.isNull() || active->number() <= 1 || active->ownerId() != layout->getBlockTableRecordId())
        return 1;
    return active->number();
}

OdResBufPtr getCVPORT(const OdDbDatabase* db)
{
    return toRb(currentViewportNumber(db));
}

void setCVPORT(OdDbDatabase* db, const OdResBuf* value)
{
    const int number = take<OdInt16>(value, "CVPORT");
    if (number == currentViewportNumber(db))
        return;
    if (db->getTILEMODE()) {
        const int count = tiledViewportCount(db);
        if (number < 2 || number >= 2 + count)
            throw OdError_InvalidSysvarValue(OdString("CVPORT"));
        OdDbDatabaseImpl::get(db)->m_currentTiledViewport = number - 2;
        return;
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(db->currentLayoutId().openObject());
    // The paper (1) is its viewport wherever the sheet lists it, or no
    // active viewport at all when the sheet has none numbered 1.
    const OdDbObjectId wanted = sheetViewport(db, number);
    if (layout.isNull() || (number != 1 && wanted.isNull()))
        throw OdError_InvalidSysvarValue(OdString("CVPORT"));
    layout = OdDbLayout::cast(db->currentLayoutId().openObject(OdDb::kForWrite));
    layout->setActiveViewportId(wanted);
}

// CPLOTSTYLE: the plot style of new objects by name. Drawings with
// colour-dependent plot styles (PSTYLEMODE on) only know "ByColor".
const char* const kPlotStyleNames[] = {"ByLayer", "ByBlock", "Normal"};

OdResBufPtr getCPLOTSTYLE(const OdDbDatabase* db)
{
    if (db->getPSTYLEMODE())
        return toRb(OdString("ByColor"));
    const int type = int(db->getCEPSNTYPE());
    return toRb(type >= 0 && type < 3 ? OdString(kPlotStyleNames[type]) : OdString());
}

void setCPLOTSTYLE(OdDbDatabase* db, const OdResBuf* value)
{
    const OdString name = take<OdString>(value, "CPLOTSTYLE");
    if (db->getPSTYLEMODE()) {
        if (name.iCompare(OdString("ByColor")) != 0)
            throw OdError_InvalidSysvarValue(OdString("CPLOTSTYLE"));
        return;
    }
    for (int type = 0; type < 3; ++type) {
        if (name.iCompare(OdString(kPlotStyleNames[type])) == 0) {
            db->setCEPSNTYPE(OdDb::PlotStyleNameType(type));
            return;
        }
    }
    throw OdError_InvalidSysvarValue(OdString("CPLOTSTYLE"));
}

// ---- the drawing's file ----

OdResBufPtr getDWGNAME(const OdDbDatabase* db)
{
    return toRb(OdString(QFileInfo(db->getFilename().qString()).fileName()));
}

OdResBufPtr getDWGPREFIX(const OdDbDatabase* db)
{
    const QString file = db->getFilename().qString();
    if (file.isEmpty())
        return toRb(OdString());
    QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return toRb(OdString(folder));
}

OdResBufPtr getDWGTITLED(const OdDbDatabase* db)
{
    return toRb(!db->getFilename().isEmpty());
}

// ---- the process ----

OdResBufPtr getSYSCODEPAGE(const OdDbDatabase*)
{
    OdRxSystemServices* services = odrxSystemServices();
    return toRb(services ? services->systemCodePage() : CP_ANSI_1252);
}

OdResBufPtr getLOGINNAME(const OdDbDatabase*)
{
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return toRb(OdString(name));
    }
    return toRb(OdString());
}

// DATE: the local date and time as a Julian fraction.
OdResBufPtr getDATE(const OdDbDatabase*)
{
    OdDbDate now = OdDbDate::fromQDateTime(QDateTime::currentDateTimeUtc());
    now.universalToLocal();
    return toRb(now);
}

// CDATE: the local date and time as yyyymmdd.hhmmssmmm.
OdResBufPtr getCDATE(const OdDbDatabase*)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const double day = d.year() * 10000.0 + d.month() * 100.0 + d.day();
    const double time = t.hour() * 1e-2 + t.minute() * 1e-4 + t.second() * 1e-6 + t.msec() * 1e-9;
    return toRb(day + time);
}

// ---- frames of images and OLE objects ----

// Kept per database while it lives; they are not written to the file.
struct FrameSettings
{
    OdInt16 imageFrame = 1; // 0 hidden, 1 shown and plotted, 2 shown but not plotted
    OdInt8 oleFrame = 2;    // 0 hidden, 1 shown and plotted, 2 shown but not plotted
};

class FrameStore : public OdDbDatabaseReactor
{
public:
    FrameSettings get(const OdDbDatabase* db)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_settings.value(db);
    }
    void set(OdDbDatabase* db, const FrameSettings& settings)
    {
        bool added = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            added = !m_settings.contains(db);
            m_settings.insert(db, settings);
        }
        if (added)
            db->addReactor(this);
    }
    void goodbye(const OdDbDatabase* db) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.remove(db);
    }

private:
    std::mutex m_mutex;
    QHash<const OdDbDatabase*, FrameSettings> m_settings;
};

FrameStore& frameStore()
{
    static FrameStore* store = new OdStaticRxObject<FrameStore>; // outlives every database
    return *store;
}

OdResBufPtr getIMAGEFRAME(const OdDbDatabase* db)
{
    return toRb(frameStore().get(db).imageFrame);
}

void setIMAGEFRAME(OdDbDatabase* db, const OdResBuf* value)
{
    const OdInt16 frame = take<OdInt16>(value, "IMAGEFRAME");
    if (frame < 0 || frame > 2)
        throw OdError_InvalidSysvarValue(OdString("IMAGEFRAME"));
    FrameSettings settings = frameStore().get(db);
    settings.imageFrame = frame;
    frameStore().set(db, settings);
}

OdResBufPtr getOLEFRAME(const OdDbDatabase* db)
{
    return toRb(frameStore().get(db).oleFrame);
}

void setOLEFRAME(OdDbDatabase* db, const OdResBuf* value)
{
    const OdInt8 frame = take<OdInt8>(value, "OLEFRAME");
    if (frame < 0 || frame > 2)
        throw OdError_InvalidSysvarValue(OdString("OLEFRAME"));
    FrameSettings settings = frameStore().get(db);
    settings.oleFrame = frame;
    frameStore().set(db, settings);
}

// ---- PDF underlay frames: kept in the drawing's variable dictionary ----

OdResBufPtr getPDFFRAME(const OdDbDatabase* db)
{
    return toRb(OdInt16(OdDbPdfUnderlayReference::frameMode(db)));
}

void setPDFFRAME(OdDbDatabase* db, const OdResBuf* value)
{
    const OdInt16 frame = take<OdInt16>(value, "PDFFRAME");
    const OdString name("PDFFRAME");
    if (frame < 0 || frame > 2)
        throw OdError_InvalidSysvarValue(name);
    if (frame == OdDbPdfUnderlayReference::frameMode(db))
        return;
    // Not a header variable, but its readers (the views) hear of it as of one.
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    impl->fire([&](OdDbDatabaseReactor* r) { r->headerSysVarWillChange(db, name); });
    odedFireSysVarWillChange(db, name);
    OdDbPdfUnderlayReference::setFrameMode(db, frame);
    impl->fire([&](OdDbDatabaseReactor* r) { r->headerSysVarChanged(db, name); });
    odedFireSysVarChanged(db, name);
}

} // namespace

void OdSysVarSeed::addDrawingVariables(OdRxDictionary* dictionary)
{
    put(dictionary, "BACKZ", &getBACKZ, nullptr);
    put(dictionary, "CTAB", &getCTAB, &setCTAB, &mapCTAB);
    put(dictionary, "CPLOTSTYLE", &getCPLOTSTYLE, &setCPLOTSTYLE);
    put(dictionary, "CVPORT", &getCVPORT, &setCVPORT);
    put(dictionary, "DWGNAME", &getDWGNAME, nullptr);
    put(dictionary, "DWGPREFIX", &getDWGPREFIX, nullptr);
    put(dictionary, "DWGTITLED", &getDWGTITLED, nullptr);
    put(dictionary, "FRONTZ", &getFRONTZ, nullptr);
    put(dictionary, "GRIDMODE", &getGRIDMODE, &setGRIDMODE);
    put(dictionary, "GRIDUNIT", &getGRIDUNIT, &setGRIDUNIT);
    put(dictionary, "SNAPANG", &getSNAPANG, &setSNAPANG);
    put(dictionary, "SNAPBASE", &getSNAPBASE, &setSNAPBASE);
    put(dictionary, "SNAPISOPAIR", &getSNAPISOPAIR, &setSNAPISOPAIR);
    put(dictionary, "SNAPMODE", &getSNAPMODE, &setSNAPMODE);
    put(dictionary, "SNAPSTYL", &getSNAPSTYL, &setSNAPSTYL);
    put(dictionary, "SNAPUNIT", &getSNAPUNIT, &setSNAPUNIT);
    put(dictionary, "SYSCODEPAGE", &getSYSCODEPAGE, nullptr);
    put(dictionary, "TARGET", &getTARGET, nullptr);
    put(dictionary, "UCSFOLLOW", &getUCSFOLLOW, &setUCSFOLLOW);
    put(dictionary, "UCSICON", &getUCSICON, &setUCSICON);
    put(dictionary, "UCSVP", &getUCSVP, &setUCSVP);
    put(dictionary, "VIEWCTR", &getVIEWCTR, nullptr);
    put(dictionary, "VIEWDIR", &getVIEWDIR, nullptr);
    put(dictionary, "VIEWMODE", &getVIEWMODE, nullptr);
    put(dictionary, "VIEWSIZE", &getVIEWSIZE, nullptr);
    put(dictionary, "VIEWTWIST", &getVIEWTWIST, nullptr);
    put(dictionary, "WORLDUCS", &getWORLDUCS, nullptr);
    put(dictionary, "LOGINNAME", &getLOGINNAME, nullptr);
    put(dictionary, "DATE", &getDATE, nullptr);
    put(dictionary, "CDATE", &getCDATE, nullptr);
    put(dictionary, "PERSPECTIVE", &getPERSPECTIVE, &setPERSPECTIVE);
    put(dictionary, "IMAGEFRAME", &getIMAGEFRAME, &setIMAGEFRAME);
    put(dictionary, "OLEFRAME", &getOLEFRAME, &setOLEFRAME);
    put(dictionary, "PDFFRAME", &getPDFFRAME, &setPDFFRAME);
}
