// The header variables: storage, defaults, typed accessors generated from
// OdDbHeaderVars.def, the set path with its notifications, access by name.

#include "drawing/OdDbHeaderVars.h"

#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"

#include <QHash>
#include <QStringList>

#include <cmath>

using namespace OdDbHv;

// ---- the table ----

namespace {

// The access word of a table entry is pasted onto this prefix, so a new word needs a line here or
// the table does not compile. Rw sets no flag at all.
#define ODDB_HV_ACCESS_Rw 0
#define ODDB_HV_ACCESS_Ro kReadOnly
#define ODDB_HV_ACCESS_RwV kVirtual
#define ODDB_HV_ACCESS_RoV (kReadOnly | kVirtual)
#define ODDB_HV_ACCESS_Rt kRuntime
// The version word works the same way: an entry marked R2000 gets OdDb::vAC1015 in its descriptor.
#define ODDB_HV_VERSION_R12 OdDb::vAC1009
#define ODDB_HV_VERSION_R2000 OdDb::vAC1015
#define ODDB_HV_VERSION_R2004 OdDb::vAC1018
#define ODDB_HV_VERSION_R2007 OdDb::vAC1021
#define ODDB_HV_VERSION_R2010 OdDb::vAC1024
#define ODDB_HV_VERSION_R2013 OdDb::vAC1027

// One descriptor per table entry, placed so that its index is the variable's id. ODDB_HDIM drops
// its two extra spellings and reuses ODDB_HVAR, so dimension variables get the same row as the
// others.
const VarDesc kVars[] = {
#define ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                    \
    {#Name, DxfName, k##Kind, Code, ODDB_HV_VERSION_##Version, Imperial, Metric, ODDB_HV_ACCESS_##Access},
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, Code, Version, Imperial, Metric, Access)      \
    ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};
// Guards the indexing by id: a macro above that made no row, or two, for an entry would shift the
// rows after it away from their ids.
static_assert(sizeof(kVars) / sizeof(kVars[0]) == kCount, "one descriptor per variable");

// Points to the reactor method that belongs to one variable, which lets setVariable call it by id
// instead of through a switch.
typedef void (OdDbDatabaseReactor::*PerVarNotify)(const OdDbDatabase*);
// Parallel to kVars: the element at an id announces the coming change of that same variable.
const PerVarNotify kWillChange[] = {
#define ODDB_HVAR(Name, ...) &OdDbDatabaseReactor::headerSysVar_##Name##_WillChange,
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};
// The counterpart called once the new value is stored; it must keep the same order as kWillChange.
const PerVarNotify kChanged[] = {
#define ODDB_HVAR(Name, ...) &OdDbDatabaseReactor::headerSysVar_##Name##_Changed,
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};

// The group's integer kind is derived from its code, so callers pass a 64-bit value whatever width
// the variable has.
OdDxfGroup integerGroup(int code, OdInt64 value)
{
    return OdDxfGroup::fromInteger(code, OdDxfGroup::kindForCode(code), value);
}

// The groups a default text stands for.
OdDxfGroupList parseDefault(const VarDesc& desc, const char* text)
{
    // The table keeps its defaults as plain text, and the variable's kind decides how that text is
    // read.
    const QString t = QString::fromLatin1(text);
    const int code = desc.code;
    switch (desc.kind) {
    case kPoint2d: {
        // QStringList::value gives an empty string for a part that is not there, and that converts
        // to 0. A text of "12,9" makes the point (12, 9), and "12" alone makes (12, 0).
        const QStringList parts = t.split(QLatin1Char(','));
        return {OdDxfGroup::fromPoint2d(code, parts.value(0).toDouble(), parts.value(1).toDouble())};
    }
    case kPoint3d:
    case kVector3d: {
        const QStringList parts = t.split(QLatin1Char(','));
        return {OdDxfGroup::fromPoint(code, parts.value(0).toDouble(), parts.value(1).toDouble(),
                                      parts.value(2).toDouble())};
    }
    case kDouble:
    case kDate:
        return {OdDxfGroup::fromDouble(code, t.toDouble())};
    case kHandle:
        // Handles are written in base 16, so "1F" becomes 31.
        return {OdDxfGroup::fromHandle(code, t.toULongLong(nullptr, 16))};
    case kObjectId:
        // No object named: the variable is left out.
        return {};
    case kString:
    case kLayerId:
    case kTextStyleId:
    case kLinetypeId:
    case kDimStyleId:
    case kUcsId:
    case kMLineStyleId:
    case kCodePage:
        // Layers, styles, linetypes and coordinate systems are held by name, so their default is
        // the name itself and no table has to exist yet. The id is looked up when the variable is
        // read.
        return {OdDxfGroup::fromString(code, t)};
    default:
        // Takes the kinds not listed above, which are flags, integers, colours, line weights and
        // the enumerations. Text that is no number gives 0.
        return {integerGroup(code, t.toLongLong())};
    }
}

// The default texts parsed once into groups, with the two name lookups. Both vectors are filled in
// table order, so they are indexed by id like kVars.
struct Defaults
{
    std::vector<OdDxfGroupList> imperial;
    std::vector<OdDxfGroupList> metric;
    // Keys are inserted just as the table spells them, while idForName upper-cases what it looks
    // up. A table name with a lower-case letter would never be found.
    QHash<QString, int> byName; // upper-case name without '$'
    QHash<QString, int> byDxfName;

    Defaults()
    {
        imperial.reserve(kCount);
        metric.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            // A variable without a default still gets an element, an empty list, so that later ids
            // keep their place.
            imperial.push_back(parseDefault(kVars[i], kVars[i].imperialDefault));
            metric.push_back(parseDefault(kVars[i], kVars[i].metricDefault));
            byName.insert(QString::fromLatin1(kVars[i].name), i);
            byDxfName.insert(QString::fromLatin1(kVars[i].dxfName), i);
        }
    }
};

const Defaults& defaults()
{
    // Built at the first call and kept until the program ends. That is why defaultGroups can hand
    // out references into it.
    static const Defaults instance;
    return instance;
}

} // namespace

namespace OdDbHv {

// The id is not checked; it must lie in 0 to kCount - 1.
const VarDesc& desc(int id)
{
    return kVars[id];
}

// Ignores case and takes both spellings: a leading '$' sends the name to the DXF lookup, anything
// else to the plain one. Gives -1 for a name the table does not have.
int idForName(const QString& name)
{
    QString upper = name.toUpper();
    if (upper.startsWith(QLatin1Char('$')))
        return defaults().byDxfName.value(upper, -1);
    return defaults().byName.value(upper, -1);
}

// Matches exactly, without changing case, and gives -1 when nothing matches.
int idForDxfName(const QString& dxfName)
{
    return defaults().byDxfName.value(dxfName, -1);
}

// Four string variables are answered with false although their kind is kString, so kind alone is
// not enough to tell free text.
bool holdsText(int id)
{
    return kVars[id].kind == kString && id != hv_DIMBLK && id != hv_DIMBLK1 && id != hv_DIMBLK2
        && id != hv_DIMLDRBLK;
}

// Any measurement other than kMetric gets the imperial set. The id must be in range.
const OdDxfGroupList& defaultGroups(int id, OdDb::MeasurementValue measurement)
{
    return measurement == OdDb::kMetric ? defaults().metric[id] : defaults().imperial[id];
}

} // namespace OdDbHv

// ---- storage ----

const OdDxfGroupList& OdDbDatabaseImpl::headerGroups(int id) const
{
    // m_headerIndex maps an id to a position in m_header, with -1 for a variable the drawing does
    // not hold. Such a variable reads as its default, and nothing is added by reading it. The
    // reference may point into m_header, so copy the groups before changing the header, as
    // setVariable does.
    const int at = m_headerIndex[id];
    if (at >= 0)
        return m_header[at].groups;
    return defaultGroups(id, m_defaultsFor);
}

// Stores without checking the value, notifying anyone or recording undo; setVariable adds those. A
// variable already held keeps its position, and a new one goes to the end.
void OdDbDatabaseImpl::setHeaderGroups(int id, OdDxfGroupList groups)
{
    const int at = m_headerIndex[id];
    if (at >= 0) {
        m_header[at].groups = std::move(groups);
        return;
    }
    HeaderVar var;
    var.name = QString::fromLatin1(kVars[id].dxfName);
    var.groups = std::move(groups);
    var.id = id;
    m_header.push_back(std::move(var));
    // The index entry has to follow the push_back at once, or the variable would still read as its
    // default and a second store would append a duplicate.
    m_headerIndex[id] = int(m_header.size() - 1);
}

// Gives a position in m_header, not an id, or -1 when the drawing does not hold the variable.
int OdDbDatabaseImpl::findHeaderVar(const QString& dxfName) const
{
    const int id = idForDxfName(dxfName);
    if (id >= 0)
        return m_headerIndex[id];
    // Variables outside the table have no slot in m_headerIndex, so they are searched for by name.
    for (size_t i = 0; i < m_header.size(); ++i)
        if (m_header[i].name == dxfName)
            return int(i);
    return -1;
}

// Must run after m_header has been changed in any way other than setHeaderGroups that moves known
// entries, since the stored positions are then out of date. It also sets each entry's id again
// from its name, -1 for names outside the table.
void OdDbDatabaseImpl::rebuildHeaderIndex()
{
    m_headerIndex.assign(kCount, -1);
    for (size_t i = 0; i < m_header.size(); ++i) {
        m_header[i].id = idForDxfName(m_header[i].name);
        // When a name occurs twice, the first entry is the one indexed; later ones stay in
        // m_header but are not read by id.
        if (m_header[i].id >= 0 && m_headerIndex[m_header[i].id] < 0)
            m_headerIndex[m_header[i].id] = int(i);
    }
}

// Starts the header afresh: everything held goes, including variables outside the table.
void OdDbDatabaseImpl::setDefaultHeader(OdDb::MeasurementValue measurement)
{
    m_header.clear();
    m_headerIndex.assign(kCount, -1);
    // Remembered so that a variable removed later falls back to the default of the same
    // measurement.
    m_defaultsFor = measurement;
    for (int id = 0; id < kCount; ++id) {
        const OdDxfGroupList& groups = defaultGroups(id, measurement);
        // A default without groups, as for kObjectId, is not stored; reading the variable then
        // gives a null id.
        if (!groups.empty())
            setHeaderGroups(id, groups);
    }
}

// ---- conversions per kind ----

namespace {

// An empty name gives a null id without opening the table, and so does an id that opens as
// something other than a symbol table.
OdDbObjectId recordByName(OdDbObjectId tableId, const OdString& name)
{
    if (name.isEmpty())
        return OdDbObjectId();
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject());
    return table.isNull() ? OdDbObjectId() : table->getAt(name);
}

// Multiline styles are missing here on purpose of the lookup: they live in a dictionary, so
// callers handle kMLineStyleId before coming here.
OdDbObjectId kindTableId(const OdDbDatabase* db, Kind kind)
{
    switch (kind) {
    case kLayerId:
        return db->getLayerTableId();
    case kTextStyleId:
        return db->getTextStyleTableId();
    case kLinetypeId:
        return db->getLinetypeTableId();
    case kDimStyleId:
        return db->getDimStyleTableId();
    case kUcsId:
        return db->getUCSTableId();
    default:
        return OdDbObjectId();
    }
}

// The name an id has in the container its kind uses; empty when it is none
// of that container's.
bool nameOfId(const OdDbDatabase* db, Kind kind, const OdDbObjectId& id, OdString& name)
{
    // No id is a proper value only for a UCS, where it is stored as an empty name. For the other
    // kinds the result is false.
    if (id.isNull()) {
        name = OdString();
        return kind == kUcsId;
    }
    // An id from another drawing, or of an erased object, has no usable name here.
    if (id.database() != db || id.isErased())
        return false;
    if (kind == kMLineStyleId) {
        OdDbDictionaryPtr styles =
            OdDbDictionary::cast(const_cast<OdDbDatabase*>(db)->getMLStyleDictionaryId().openObject());
        if (styles.isNull())
            return false;
        name = styles->nameAt(id);
        return !name.isEmpty();
    }
    OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject());
    // Checking the owner keeps kinds apart: a layer's id offered for a linetype variable opens as
    // a symbol table record, but belongs to the wrong table.
    if (record.isNull() || record->ownerId() != kindTableId(db, kind))
        return false;
    name = record->getName();
    return true;
}

// The conversions below use only the first group of a variable. The pointer is good only while the
// list lives and stays unchanged.
const OdDxfGroup* first(const OdDxfGroupList& groups)
{
    return groups.empty() ? nullptr : &groups.front();
}

// Four conversions per kind: read and write go between stored groups and the C++ value, toRb and
// fromRb between that value and a result buffer. The general template has no body, so a kind
// without its own specialisation fails to compile. When fromRb returns false, its out argument may
// already have been changed and must not be used.
template <class K>
struct Traits;

// The integer and enumeration kinds share this body. A stored real is accepted by read and loses
// its fraction, so 2.7 reads as 2, and no group reads as 0. In fromRb the value is narrowed and
// compared with the original: 70000 for a 16-bit kind becomes 4464, differs, and is refused.
#define ODDB_INTEGER_TRAITS(KindName, CastType, RbType)                                            \
    template <>                                                                                    \
    struct Traits<KindName>                                                                        \
    {                                                                                              \
        static KindName::Type read(const OdDbDatabase*, int, const OdDxfGroupList& g)              \
        {                                                                                          \
            const OdDxfGroup* x = first(g);                                                        \
            return x ? KindName::Type(CastType(x->isInteger() ? x->toInt() : OdInt64(x->toDouble()))) \
                     : KindName::Type(0);                                                          \
        }                                                                                          \
        static OdDxfGroupList write(const OdDbDatabase*, int code, KindName::Param v)              \
        {                                                                                          \
            return {integerGroup(code, OdInt64(v))};                                               \
        }                                                                                          \
        static OdResBufPtr toRb(const OdDbDatabase*, KindName::Param v)                            \
        {                                                                                          \
            OdResBufPtr rb = OdResBuf::newRb(RbType);                                              \
            if (RbType == OdResBuf::kRtInt32)                                                      \
                rb->setInt32(OdInt32(v));                                                          \
            else                                                                                   \
                rb->setInt16(OdInt16(v));                                                          \
            return rb;                                                                             \
        }                                                                                          \
        static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, KindName::Type& out)           \
        {                                                                                          \
            const OdResBuf::Kind k = rb->valueKind();                                              \
            if (k != OdResBuf::kBool && k != OdResBuf::kInt8 && k != OdResBuf::kInt16              \
                && k != OdResBuf::kInt32 && k != OdResBuf::kInt64)                                 \
                return false;                                                                      \
            out = KindName::Type(CastType(rb->getInt64()));                                        \
            return OdInt64(out) == rb->getInt64();                                                 \
        }                                                                                          \
    };

// The last argument chooses the buffer type for toRb. Int8 and the enumerations are handed out as
// 16-bit values.
ODDB_INTEGER_TRAITS(Int8, OdInt8, OdResBuf::kRtInt16)
ODDB_INTEGER_TRAITS(Int16, OdInt16, OdResBuf::kRtInt16)
ODDB_INTEGER_TRAITS(Int32, OdInt32, OdResBuf::kRtInt32)
ODDB_INTEGER_TRAITS(Int64, OdInt64, OdResBuf::kRtInt32)
ODDB_INTEGER_TRAITS(LineWeight, OdInt16, OdResBuf::kRtInt16)
ODDB_INTEGER_TRAITS(PlotStyleType, OdInt16, OdResBuf::kRtInt16)
ODDB_INTEGER_TRAITS(Measurement, OdInt16, OdResBuf::kRtInt16)
ODDB_INTEGER_TRAITS(Units, OdInt16, OdResBuf::kRtInt16)
#undef ODDB_INTEGER_TRAITS

template <>
struct Traits<Bool>
{
    // Any non-zero number counts as true and a missing group as false, so reading is more lenient
    // than fromRb.
    static bool read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x && (x->isInteger() ? x->toInt() != 0 : x->toDouble() != 0.0);
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, bool v) { return {integerGroup(code, v ? 1 : 0)}; }
    static OdResBufPtr toRb(const OdDbDatabase*, bool v) { return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(v ? 1 : 0)); }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, bool& out)
    {
        const OdResBuf::Kind k = rb->valueKind();
        if (k != OdResBuf::kBool && k != OdResBuf::kInt8 && k != OdResBuf::kInt16 && k != OdResBuf::kInt32
            && k != OdResBuf::kInt64)
            return false;
        // Only 0 and 1 are accepted by name; 2 is refused even though it would read as true.
        const OdInt64 v = rb->getInt64();
        out = v != 0;
        return v == 0 || v == 1;
    }
};

template <>
struct Traits<Double>
{
    static double read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x ? x->toDouble() : 0.0;
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, double v) { return {OdDxfGroup::fromDouble(code, v)}; }
    static OdResBufPtr toRb(const OdDbDatabase*, double v) { return OdResBuf::newRb(OdResBuf::kRtDouble, v); }
    // Integer buffers are accepted as well, so a real variable can be set with a whole number. NaN
    // and infinities are refused.
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, double& out)
    {
        const OdResBuf::Kind k = rb->valueKind();
        if (k != OdResBuf::kDouble && k != OdResBuf::kInt16 && k != OdResBuf::kInt32 && k != OdResBuf::kInt8
            && k != OdResBuf::kInt64)
            return false;
        out = rb->getDouble();
        return std::isfinite(out);
    }
};

template <>
struct Traits<Date>
{
    static OdDbDate read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        OdDbDate date;
        const OdDxfGroup* x = first(g);
        // A stored 0 stands for no date and leaves the date as constructed. The other three
        // conversions keep the same convention.
        if (x && x->toDouble() != 0.0)
            date.setJulianFraction(x->toDouble());
        return date;
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdDbDate& v)
    {
        return {OdDxfGroup::fromDouble(code, v.isZero() ? 0.0 : v.julianFraction())};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdDbDate& v)
    {
        return OdResBuf::newRb(OdResBuf::kRtDouble, v.isZero() ? 0.0 : v.julianFraction());
    }
    static bool fromRb(const OdDbDatabase* db, const OdResBuf* rb, OdDbDate& out)
    {
        double v = 0.0;
        // Goes through the Double conversion first, so integers are allowed and non-finite values
        // are not; negative day numbers are refused on top of that.
        if (!Traits<Double>::fromRb(db, rb, v) || v < 0.0)
            return false;
        out = OdDbDate();
        if (v != 0.0)
            out.setJulianFraction(v);
        return true;
    }
};

template <>
struct Traits<String>
{
    static OdString read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x ? OdString(x->toString()) : OdString();
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdString& v)
    {
        return {OdDxfGroup::fromString(code, v.qString())};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdString& v) { return OdResBuf::newRb(OdResBuf::kRtString, v); }
    // Numbers are not turned into text: anything but a string buffer is refused.
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdString& out)
    {
        if (rb->valueKind() != OdResBuf::kString)
            return false;
        out = rb->getString();
        return true;
    }
};

template <>
struct Traits<Point2d>
{
    static OdGePoint2d read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x ? OdGePoint2d(x->x(), x->y()) : OdGePoint2d();
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdGePoint2d& v)
    {
        return {OdDxfGroup::fromPoint2d(code, v.x, v.y)};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdGePoint2d& v)
    {
        OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtPoint2d);
        rb->setPoint2d(v);
        return rb;
    }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdGePoint2d& out)
    {
        const OdResBuf::Kind k = rb->valueKind();
        // A 3D point is accepted too, and only its x and y are used.
        if (k != OdResBuf::kPoint2d && k != OdResBuf::kPoint3d)
            return false;
        out = rb->getPoint2d();
        return std::isfinite(out.x) && std::isfinite(out.y);
    }
};

template <>
struct Traits<Point3d>
{
    static OdGePoint3d read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x ? OdGePoint3d(x->x(), x->y(), x->z()) : OdGePoint3d();
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdGePoint3d& v)
    {
        return {OdDxfGroup::fromPoint(code, v.x, v.y, v.z)};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdGePoint3d& v) { return OdResBuf::newRb(OdResBuf::kRtPoint3d, v); }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdGePoint3d& out)
    {
        const OdResBuf::Kind k = rb->valueKind();
        // Points of either dimension and vectors are accepted; each coordinate must be finite.
        if (k != OdResBuf::kPoint2d && k != OdResBuf::kPoint3d && k != OdResBuf::kVector3d)
            return false;
        out = rb->getPoint3d();
        return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
    }
};

template <>
struct Traits<Vector3d>
{
    static OdGeVector3d read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        return x ? OdGeVector3d(x->x(), x->y(), x->z()) : OdGeVector3d();
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdGeVector3d& v)
    {
        return {OdDxfGroup::fromPoint(code, v.x, v.y, v.z)};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdGeVector3d& v)
    {
        // Vectors leave as 3D points, and fromRb takes them back in that form.
        return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(v.x, v.y, v.z));
    }
    static bool fromRb(const OdDbDatabase* db, const OdResBuf* rb, OdGeVector3d& out)
    {
        OdGePoint3d p;
        if (!Traits<Point3d>::fromRb(db, rb, p))
            return false;
        out = p.asVector();
        // A direction needs a length, so (0, 0, 0) is refused even though it is a valid point.
        return !out.isZeroLength();
    }
};

template <>
struct Traits<Handle>
{
    static OdDbHandle read(const OdDbDatabase* db, int id, const OdDxfGroupList& g)
    {
        // The database answers for this variable itself, so its stored groups are not consulted
        // here.
        if (id == hv_HANDSEED)
            return db->handseed();
        const OdDxfGroup* x = first(g);
        if (!x)
            return OdDbHandle();
        // The group may carry the handle as text or as a number, depending on how it was made;
        // both forms give the same handle.
        if (x->kind() == OdDxfGroup::Kind::String)
            return OdDbHandle(OdString(x->toString()));
        return OdDbHandle(x->toHandle());
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdDbHandle& v)
    {
        return {OdDxfGroup::fromHandle(code, v.value())};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdDbHandle& v) { return OdResBuf::newRb(OdResBuf::kRtString, v.ascii()); }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdDbHandle& out)
    {
        // The text is checked before the handle is built from it, so malformed text is refused
        // instead of being converted.
        if (rb->valueKind() != OdResBuf::kString || !OdDbHandle::isValidText(rb->getString()))
            return false;
        out = OdDbHandle(rb->getString());
        return true;
    }
};

template <>
struct Traits<ObjectId>
{
    static OdDbObjectId read(const OdDbDatabase* db, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        // Handle 0 means no object and is answered before the database is asked.
        if (!x || x->toHandle() == 0)
            return OdDbObjectId();
        return const_cast<OdDbDatabase*>(db)->getOdDbObjectId(OdDbHandle(x->toHandle()));
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdDbObjectId& v)
    {
        // A null id is stored as an empty list. isValid accepts that for this kind, and read turns
        // it back into a null id.
        if (v.isNull())
            return {};
        return {OdDxfGroup::fromHandle(code, v.getHandle().value())};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdDbObjectId& v) { return OdResBuf::newRb(OdResBuf::kRtEntName, v); }
    static bool fromRb(const OdDbDatabase* db, const OdResBuf* rb, OdDbObjectId& out)
    {
        if (rb->valueKind() != OdResBuf::kObjectId)
            return false;
        out = rb->getObjectId();
        // Null is allowed, as it clears the variable. An id of another drawing is refused because
        // only its handle would be stored, which could mean a different object here.
        return out.isNull() || out.database() == db;
    }
};

// Ids kept by name in the file.
template <Kind K>
struct NamedIdTraits
{
    // The name is looked up at every read, so the result is whichever record bears that name at
    // the time. Nothing caches the id.
    static OdDbObjectId read(const OdDbDatabase* db, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        if (!x)
            return OdDbObjectId();
        const OdString name(x->toString());
        if (K == kMLineStyleId) {
            OdDbDictionaryPtr styles =
                OdDbDictionary::cast(const_cast<OdDbDatabase*>(db)->getMLStyleDictionaryId().openObject());
            return styles.isNull() ? OdDbObjectId() : styles->getAt(name);
        }
        return recordByName(kindTableId(db, K), name);
    }
    static OdDxfGroupList write(const OdDbDatabase* db, int code, const OdDbObjectId& v)
    {
        // The name starts empty and stays so for a null id, which then gives a group with an empty
        // string. For a UCS that is how none is stored.
        OdString name;
        nameOfId(db, K, v, name);
        return {OdDxfGroup::fromString(code, name.qString())};
    }
    static OdResBufPtr toRb(const OdDbDatabase* db, const OdDbObjectId& v)
    {
        OdString name;
        nameOfId(db, K, v, name);
        return OdResBuf::newRb(OdResBuf::kRtString, name);
    }
    // Accepts either an id or a name. Both ways end in the same membership check, so the caller
    // gets an id of this drawing and of the right table, or false.
    static bool fromRb(const OdDbDatabase* db, const OdResBuf* rb, OdDbObjectId& out)
    {
        if (rb->valueKind() == OdResBuf::kObjectId) {
            out = rb->getObjectId();
        } else if (rb->valueKind() == OdResBuf::kString) {
            const OdString name = rb->getString();
            out = K == kMLineStyleId ? OdDbObjectId() : recordByName(kindTableId(db, K), name);
            if (K == kMLineStyleId) {
                OdDbDictionaryPtr styles = OdDbDictionary::cast(
                    const_cast<OdDbDatabase*>(db)->getMLStyleDictionaryId().openObject());
                out = styles.isNull() ? OdDbObjectId() : styles->getAt(name);
            }
            // A name that finds nothing is refused, except the empty name for a UCS, which stands
            // for none and passes on as a null id.
            if (out.isNull() && !(K == kUcsId && name.isEmpty()))
                return false;
        } else {
            return false;
        }
        OdString ignored;
        // Only the result counts here: it refuses erased ids, ids of other drawings and ids held
        // in another kind's table.
        return nameOfId(db, K, out, ignored);
    }
};

template <>
struct Traits<LayerId> : NamedIdTraits<kLayerId> {};
template <>
struct Traits<TextStyleId> : NamedIdTraits<kTextStyleId> {};
template <>
struct Traits<LinetypeId> : NamedIdTraits<kLinetypeId> {};
template <>
struct Traits<DimStyleId> : NamedIdTraits<kDimStyleId> {};
template <>
struct Traits<UcsId> : NamedIdTraits<kUcsId> {};
template <>
struct Traits<MLineStyleId> : NamedIdTraits<kMLineStyleId> {};

template <>
struct Traits<Color>
{
    static OdCmColor read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        OdCmColor color;
        const OdDxfGroup* x = first(g);
        // Without a group the colour is ByLayer.
        color.setColorIndex(x ? OdInt16(x->toInt()) : OdInt16(OdCmEntityColor::kACIbyLayer));
        return color;
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, const OdCmColor& v)
    {
        // Only the colour index is kept in the header.
        return {integerGroup(code, v.colorIndex())};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, const OdCmColor& v) { return OdResBuf::newRb(OdResBuf::kRtString, v.toString()); }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdCmColor& out)
    {
        // Text is left to OdCmColor to parse; an integer is taken as a colour index, and must be
        // from 0 to 256.
        if (rb->valueKind() == OdResBuf::kString)
            return out.fromString(rb->getString());
        const OdResBuf::Kind k = rb->valueKind();
        if (k != OdResBuf::kInt16 && k != OdResBuf::kInt32 && k != OdResBuf::kInt8)
            return false;
        const OdInt64 index = rb->getInt64();
        if (index < 0 || index > 256)
            return false;
        out.setColorIndex(OdInt16(index));
        return true;
    }
};

template <>
struct Traits<CodePage>
{
    static OdCodePageId read(const OdDbDatabase*, int, const OdDxfGroupList& g)
    {
        const OdDxfGroup* x = first(g);
        // A header without this variable is read as ANSI 1252.
        return x ? OdCodePage::fromDescription(x->toString()) : CP_ANSI_1252;
    }
    static OdDxfGroupList write(const OdDbDatabase*, int code, OdCodePageId v)
    {
        return {OdDxfGroup::fromString(code, OdCodePage::description(v))};
    }
    static OdResBufPtr toRb(const OdDbDatabase*, OdCodePageId v)
    {
        return OdResBuf::newRb(OdResBuf::kRtString, OdString(OdCodePage::description(v)));
    }
    static bool fromRb(const OdDbDatabase*, const OdResBuf* rb, OdCodePageId& out)
    {
        if (rb->valueKind() != OdResBuf::kString)
            return false;
        out = OdCodePage::fromDescription(rb->getString().qString());
        // A description that no code page matches comes back as CP_UNDEFINED and is refused.
        return out != CP_UNDEFINED;
    }
};

// ---- validity of values ----

bool inRange(double v, double low, double high)
{
    // Both ends are included: with limits 0 and 8, a value of 8 passes and 9 does not. NaN and
    // infinities fail.
    return std::isfinite(v) && v >= low && v <= high;
}

bool validLineWeight(int v)
{
    // Only these exact values pass, the three negative ones included: 25 is valid, 26 is not and
    // is not rounded to the nearest.
    static const int kWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
    for (int w : kWeights)
        if (v == w)
            return true;
    return false;
}

// The rules of the variables that have them; other values of the right kind
// are accepted.
bool isValid(int id, const OdDxfGroupList& groups)
{
    const OdDxfGroup* x = first(groups);
    // Having no groups is how an unset object id is stored, so it is valid there and for a UCS.
    // For any other kind it would leave nothing to read.
    if (!x)
        return kVars[id].kind == kObjectId || kVars[id].kind == kUcsId;
    // The rules look at the first group as one number, whether it was stored as an integer or a
    // real.
    const double v = x->isInteger() ? double(x->toInt()) : x->toDouble();
    switch (id) {
    case hv_LUNITS:
        return inRange(v, 1, 5);
    case hv_AUNITS:
        return inRange(v, 0, 4);
    case hv_LUPREC:
    case hv_AUPREC:
    case hv_DIMDEC:
    case hv_DIMTDEC:
    case hv_DIMALTD:
    case hv_DIMALTTD:
    case hv_DIMADEC:
        return inRange(v, 0, 8);
    case hv_TEXTSIZE:
    case hv_LTSCALE:
    case hv_CELTSCALE:
        // Zero is refused for these three, unlike the sizes below, where it is allowed.
        return v > 0.0 && std::isfinite(v);
    case hv_DIMSCALE:
    case hv_DIMASZ:
    case hv_DIMTXT:
    case hv_PDSIZE:
    case hv_TRACEWID:
    case hv_FILLETRAD:
        // PDSIZE is the one of this group that may be negative; it still has to be finite.
        return std::isfinite(v) && (v >= 0.0 || id == hv_PDSIZE);
    case hv_MEASUREMENT:
        return inRange(v, 0, 1);
    case hv_INSUNITS:
        // Later formats add a few units after the last this code names.
        return inRange(v, 0, 24);
    case hv_CELWEIGHT:
    case hv_DIMLWD:
    case hv_DIMLWE:
        return validLineWeight(int(v));
    case hv_CECOLOR:
        return inRange(v, 0, 256);
    case hv_PDMODE:
        return inRange(v, 0, 100);
    case hv_OSMODE:
        return inRange(v, 0, 32767);
    case hv_DIMZIN:
        return inRange(v, 0, 15);
    default:
        // Variables without a rule of their own need only finite numbers, and for a point that
        // covers every coordinate. Text and integers pass as they are.
        if (x->kind() == OdDxfGroup::Kind::Double || x->kind() == OdDxfGroup::Kind::Point)
            return std::isfinite(x->toDouble()) && std::isfinite(x->x()) && std::isfinite(x->y())
                && std::isfinite(x->z());
        return true;
    }
}

// The one set path of every header variable.
void setVariable(OdDbDatabase* db, int id, OdDxfGroupList groups)
{
    // Used by the generated setters and by setByName. The order is fixed: check, compare,
    // announce, record undo, store, announce again. An invalid value throws before any reactor is
    // called, so a failed set leaves neither a change nor a half-finished notification.
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    const VarDesc& d = kVars[id];
    const OdString name(QString::fromLatin1(d.name));
    if (!isValid(id, groups))
        throw OdError_InvalidSysvarValue(name);
    // This has to be a copy, because the store below overwrites the groups that headerGroups
    // refers to, and undo needs the earlier ones.
    const OdDxfGroupList old = impl->headerGroups(id);
    // Setting the value already held does nothing, with no notification and no undo record. A
    // variable that is only read from its default is still stored, even when the value is equal,
    // so that the drawing then holds it.
    if (impl->m_headerIndex[id] >= 0 && old == groups)
        return;
    // Reactors of the database are told first, by name and then through the variable's own method,
    // and the editor's after them. The old value can still be read at this point.
    impl->fire([&](OdDbDatabaseReactor* r) {
        r->headerSysVarWillChange(db, name);
        (r->*kWillChange[id])(db);
    });
    odedFireSysVarWillChange(db, name);
    // An empty list records that the drawing did not hold the variable. restoreHeaderVarGroups
    // then removes it on undo instead of storing the default.
    db->recordHeaderVarForUndo(name, impl->m_headerIndex[id] >= 0 ? old : OdDxfGroupList());
    impl->setHeaderGroups(id, std::move(groups));
    // Runs after the store, so a reactor that reads the variable here gets the new value.
    impl->fire([&](OdDbDatabaseReactor* r) {
        r->headerSysVarChanged(db, name);
        (r->*kChanged[id])(db);
    });
    odedFireSysVarChanged(db, name);
}

} // namespace

// Lets other code test groups against the same rules without setting anything; the id must be in
// range.
bool OdDbHv::isValidValue(int id, const std::vector<OdDxfGroup>& groups)
{
    return isValid(id, groups);
}

// ---- generated accessors ----

#define ODDB_HV_GET(Name, Kind)                                                                    \
    OdDbHv::Kind::Type OdDbDatabase::get##Name() const                                             \
    {                                                                                              \
        return Traits<OdDbHv::Kind>::read(this, hv_##Name, m_pImpl->headerGroups(hv_##Name));      \
    }
// The typed setters convert to groups without going through fromRb, so the only checks on their
// value are those in setVariable.
#define ODDB_HV_SET(Name, Kind)                                                                    \
    void OdDbDatabase::set##Name(OdDbHv::Kind::Param value)                                        \
    {                                                                                              \
        setVariable(this, hv_##Name, Traits<OdDbHv::Kind>::write(this, kVars[hv_##Name].code, value)); \
    }
// The access word selects which members are defined. Ro and RoV define the getter alone, so a
// table entry changed to one of them loses its set method.
#define ODDB_HV_DEF_Rw(Name, Kind) ODDB_HV_GET(Name, Kind) ODDB_HV_SET(Name, Kind)
#define ODDB_HV_DEF_Rt(Name, Kind) ODDB_HV_DEF_Rw(Name, Kind)
#define ODDB_HV_DEF_RwV(Name, Kind) ODDB_HV_DEF_Rw(Name, Kind)
#define ODDB_HV_DEF_Ro(Name, Kind) ODDB_HV_GET(Name, Kind)
#define ODDB_HV_DEF_RoV(Name, Kind) ODDB_HV_GET(Name, Kind)
// Besides the members, every variable gets a free function odDbSet followed by its name, read-only
// ones included. It takes the same set path.
#define ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                    \
    ODDB_HV_DEF_##Access(Name, Kind) void odDbSet##Name(OdDbDatabase* db, OdDbHv::Kind::Param value) \
    {                                                                                              \
        setVariable(db, hv_##Name, Traits<OdDbHv::Kind>::write(db, kVars[hv_##Name].code, value)); \
    }
// Dimension variables get a second getter and setter under their other spellings. The setter calls
// the free function because a read-only variable has no set method to forward to.
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, Code, Version, Imperial, Metric, Access)      \
    ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                        \
    OdDbHv::Kind::Type OdDbDatabase::Lower() const { return get##Name(); }                         \
    void OdDbDatabase::set##Camel(OdDbHv::Kind::Param value) { odDbSet##Name(this, value); }
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM

// ---- DIMFIT ----

OdInt16 OdDbDatabase::dimfit() const
{
    // DIMFIT is not stored but worked out from two variables. DIMTMOVE decides first: 1 gives 4
    // and 2 gives 5, whatever DIMATFIT holds. Otherwise DIMATFIT is the answer.
    const OdInt16 move = getDIMTMOVE();
    if (move == 1)
        return 4;
    if (move == 2)
        return 5;
    return getDIMATFIT();
}

void OdDbDatabase::setDimfit(OdInt16 value)
{
    // Checked before either variable is touched, so a value out of range changes nothing.
    if (value < 0 || value > 5)
        throw OdError_InvalidSysvarValue(OdString("DIMFIT"));
    if (value <= 3) {
        setDIMATFIT(value);
        // DIMTMOVE must be reset as well. If it stayed at 1, setting 2 here would read back as 4.
        setDIMTMOVE(0);
    } else {
        // The inverse of dimfit for 4 and 5: a value of 5 stores 3 and 2, and reads back as 5. The
        // two variables are set one after the other, each with its own notifications and undo
        // record.
        setDIMATFIT(3);
        setDIMTMOVE(OdInt16(value == 4 ? 1 : 2));
    }
}

// ---- by name ----

namespace {

// Joins the two halves of a kind's conversion: stored groups to C++ value, then value to result
// buffer. K must match the kind of the id, which ODDB_KIND_SWITCH sees to.
template <class K>
OdResBufPtr getByName(const OdDbDatabase* db, int id)
{
    return Traits<K>::toRb(db, Traits<K>::read(db, id, OdDbDatabaseImpl::get(db)->headerGroups(id)));
}

template <class K>
void setByName(OdDbDatabase* db, int id, const OdResBuf* value)
{
    typename K::Type v{};
    // A missing buffer, a wrong type and a value that does not fit all raise the same error. One
    // that converts can still be refused by setVariable: 9 for LUNITS is a fine integer but lies
    // outside 1 to 5.
    if (!value || !Traits<K>::fromRb(db, value, v))
        throw OdError_InvalidSysvarValue(OdString(QString::fromLatin1(kVars[id].name)));
    setVariable(db, id, Traits<K>::write(db, kVars[id].code, v));
}

// Turns the kind known at run time into a template argument. The cases have no break, so the Call
// given must leave the function, or control would fall into the next kind. A new kind needs a case
// here.
#define ODDB_KIND_SWITCH(Call)                                                                     \
    switch (kVars[id].kind) {                                                                      \
    case kBool: Call(Bool);                                                                        \
    case kInt8: Call(Int8);                                                                        \
    case kInt16: Call(Int16);                                                                      \
    case kInt32: Call(Int32);                                                                      \
    case kInt64: Call(Int64);                                                                      \
    case kDouble: Call(Double);                                                                    \
    case kDate: Call(Date);                                                                        \
    case kString: Call(String);                                                                    \
    case kPoint2d: Call(Point2d);                                                                  \
    case kPoint3d: Call(Point3d);                                                                  \
    case kVector3d: Call(Vector3d);                                                                \
    case kHandle: Call(Handle);                                                                    \
    case kObjectId: Call(ObjectId);                                                                \
    case kLayerId: Call(LayerId);                                                                  \
    case kTextStyleId: Call(TextStyleId);                                                          \
    case kLinetypeId: Call(LinetypeId);                                                            \
    case kDimStyleId: Call(DimStyleId);                                                            \
    case kUcsId: Call(UcsId);                                                                      \
    case kMLineStyleId: Call(MLineStyleId);                                                        \
    case kColor: Call(Color);                                                                      \
    case kLineWeight: Call(LineWeight);                                                            \
    case kPlotStyleType: Call(PlotStyleType);                                                      \
    case kCodePage: Call(CodePage);                                                                \
    case kMeasurement: Call(Measurement);                                                          \
    case kUnits: Call(Units);                                                                      \
    }

} // namespace

// DIMFIT is named separately because it is computed and has no entry in the table.
bool OdDbDatabase::isHeaderVariable(const OdString& name)
{
    return idForName(name.qString()) >= 0 || name.qString().compare(QLatin1String("DIMFIT"), Qt::CaseInsensitive) == 0;
}

OdResBufPtr OdDbDatabase::getHeaderVar(const OdString& name) const
{
    // Handled before the lookup, which would not find it.
    if (name.qString().compare(QLatin1String("DIMFIT"), Qt::CaseInsensitive) == 0)
        return OdResBuf::newRb(OdResBuf::kRtInt16, dimfit());
    const int id = idForName(name.qString());
    if (id < 0)
        throw OdError(eKeyNotFound, name);
// Returns from inside the switch, so the statement after it is reached only for a kind without a
// case.
#define ODDB_GET_CALL(K) return getByName<OdDbHv::K>(this, id);
    ODDB_KIND_SWITCH(ODDB_GET_CALL)
#undef ODDB_GET_CALL
    return OdResBufPtr();
}

void OdDbDatabase::setHeaderVar(const OdString& name, const OdResBuf* value)
{
    if (name.qString().compare(QLatin1String("DIMFIT"), Qt::CaseInsensitive) == 0) {
        // Stricter than the table's variables: only a 16-bit buffer will do, and setDimfit then
        // checks the range.
        if (!value || value->valueKind() != OdResBuf::kInt16)
            throw OdError_InvalidSysvarValue(OdString("DIMFIT"));
        setDimfit(value->getInt16());
        return;
    }
    const int id = idForName(name.qString());
    if (id < 0)
        throw OdError(eKeyNotFound, name);
    // Read-only is enforced here, since setVariable does not look at the access flags. The test
    // comes before the value is examined, so a bad value for such a variable still reports write
    // protection.
    if (kVars[id].access & kReadOnly)
        throw OdError(eIsWriteProtected, name);
#define ODDB_SET_CALL(K)                                                                           \
    setByName<OdDbHv::K>(this, id, value);                                                         \
    return;
    ODDB_KIND_SWITCH(ODDB_SET_CALL)
#undef ODDB_SET_CALL
}

// ---- undo support ----

OdDxfGroupList OdDbDatabase::headerVarGroups(const OdString& name) const
{
    // Brings the name to the form m_header uses, upper case with a leading '$': for a name outside
    // the table, "foo" becomes "$FOO". Known names take their DXF spelling from the table.
    QString dxfName = name.qString().toUpper();
    const int id = idForName(dxfName);
    if (id >= 0)
        dxfName = QString::fromLatin1(kVars[id].dxfName);
    else if (!dxfName.startsWith(QLatin1Char('$')))
        dxfName.prepend(QLatin1Char('$'));
    const int at = m_pImpl->findHeaderVar(dxfName);
    // Gives only what the drawing holds and never a default, so an empty list can mean that it is
    // not held. headerGroups would give the default instead.
    return at >= 0 ? m_pImpl->m_header[at].groups : OdDxfGroupList();
}

// Puts back groups taken earlier. It writes straight to the storage, with no check against the
// rules, no reactor calls and no new undo record.
void OdDbDatabase::restoreHeaderVarGroups(const OdString& name, const OdDxfGroupList& groups)
{
    QString dxfName = name.qString().toUpper();
    const int id = idForName(dxfName);
    if (id >= 0) {
        // No groups means the variable was not held, so its entry is removed and reads return to
        // the default.
        if (groups.empty()) {
            const int at = m_pImpl->m_headerIndex[id];
            if (at >= 0) {
                m_pImpl->m_header.erase(m_pImpl->m_header.begin() + at);
                // Erasing moves the later entries down by one: after removing position 3, the
                // entry from 4 is at 3. Without the rebuild, the index would lead to the wrong
                // variables.
                m_pImpl->rebuildHeaderIndex();
            }
            return;
        }
        m_pImpl->setHeaderGroups(id, groups);
        return;
    }
    if (!dxfName.startsWith(QLatin1Char('$')))
        dxfName.prepend(QLatin1Char('$'));
    // A variable this table does not know is kept as the file had it: no
    // groups take it out, groups for one the drawing lacks add it.
    const int at = m_pImpl->findHeaderVar(dxfName);
    // The name now has the same form as in headerVarGroups, so both find the same entry.
    if (groups.empty()) {
        if (at >= 0) {
            m_pImpl->m_header.erase(m_pImpl->m_header.begin() + at);
            // Needed even though this variable has no slot of its own, because known variables
            // behind it have moved.
            m_pImpl->rebuildHeaderIndex();
        }
        return;
    }
    if (at >= 0) {
        m_pImpl->m_header[at].groups = groups;
        return;
    }
    OdDbDatabaseImpl::HeaderVar var;
    var.name = dxfName;
    var.groups = groups;
    // Appending moves no other entry and a name outside the table has no slot, so the index stays
    // right without a rebuild.
    m_pImpl->m_header.push_back(std::move(var));
}
