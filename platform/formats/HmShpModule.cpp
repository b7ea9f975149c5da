// The SHP format module: an ESRI shapefile (the .shp with its .shx index and,
// when present, its .dbf attribute table) read into a new drawing. Points
// and the vertices of multipoints become points, each part of a polyline an
// open polyline and each ring of a polygon a closed one, all in model space
// on layer 0. A shape's attribute record goes with every entity made from
// it, as extended data of the application "SHP_ATTRIBUTES": for each field
// its name (1000) and its value, a 32-bit integer (1071), a real (1040) or
// text (1000, also for dates, logicals and empty values).
//
// Shapes with measures only lose the measures; shapes with heights become
// flat polylines at the height of their first vertex; multipatches are
// skipped and counted in the message.

#include "formats/HmFormatModules.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbPoint.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmIO.h"
#include "kernel/CHmSystemServices.h"

#include <shapefil.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <memory>

const char16_t* const kHmShpAttributesApp = u"SHP_ATTRIBUTES";

namespace {

// The extended data of one entity may hold this many bytes.
constexpr int kXDataLimit = 16383;

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmShpModule", text);
}

struct ShapeFileCloser
{
    void operator()(SHPInfo* handle) const { SHPClose(handle); }
};
struct TableCloser
{
    void operator()(DBFInfo* handle) const { DBFClose(handle); }
};
struct ShapeDestroyer
{
    void operator()(SHPObject* shape) const { SHPDestroyObject(shape); }
};
using ShapeFile = std::unique_ptr<SHPInfo, ShapeFileCloser>;
using Table = std::unique_ptr<DBFInfo, TableCloser>;
using Shape = std::unique_ptr<SHPObject, ShapeDestroyer>;

// Text of the table: UTF-8 when it is valid UTF-8, otherwise Latin-1. Line
// breaks and other control characters become blanks, so that the value is
// one line of a drawing file.
QString TableText(const char* bytes)
{
    const QByteArray raw(bytes ? bytes : "");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text.trimmed();
}

bool IsFinite(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// The attribute record of a shape as an extended-data chain, or null when
// the shape has no record. Fields past the size limit are left out and the
// record is counted as cut.
class AttributeReader
{
public:
    explicit AttributeReader(DBFInfo* table) : m_table(table)
    {
        if (!m_table)
            return;
        const int count = DBFGetFieldCount(m_table);
        for (int field = 0; field < count; ++field) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0;
            int decimals = 0;
            const DBFFieldType type = DBFGetFieldInfo(m_table, field, name, &width, &decimals);
            m_fields.push_back({TableText(name), type});
        }
        m_records = DBFGetRecordCount(m_table);
    }

    OdResBufPtr Read(int record)
    {
        if (!m_table || record < 0 || record >= m_records || m_fields.empty())
            return OdResBufPtr();
        OdResBufPtr head = OdResBuf::newRb(1001, OdString(kHmShpAttributesApp));
        OdResBuf* tail = head.get();
        int size = 0;
        auto append = [&tail](const OdResBufPtr& item) { tail = tail->setNext(item.get()); };
        for (int field = 0; field < int(m_fields.size()); ++field) {
            const Field& f = m_fields[size_t(field)];
            QString text;
            OdResBufPtr value;
            if (DBFIsAttributeNULL(m_table, record, field)) {
                value = OdResBuf::newRb(1000, OdString());
            } else if (f.type == FTInteger) {
                value = OdResBuf::newRb(1071, OdInt32(DBFReadIntegerAttribute(m_table, record, field)));
            } else if (f.type == FTDouble) {
                value = OdResBuf::newRb(1040, DBFReadDoubleAttribute(m_table, record, field));
            } else {
                text = TableText(DBFReadStringAttribute(m_table, record, field));
                value = OdResBuf::newRb(1000, OdString(text));
            }
            const int bytes = 6 + int(f.name.toUtf8().size()) + 8 + int(text.toUtf8().size());
            if (size + bytes > kXDataLimit) {
                ++m_cut;
                break;
            }
            size += bytes;
            append(OdResBuf::newRb(1000, OdString(f.name)));
            append(value);
        }
        return head;
    }

    int CutRecords() const { return m_cut; }

private:
    struct Field
    {
        QString name;
        DBFFieldType type;
    };
    DBFInfo* m_table;
    std::vector<Field> m_fields;
    int m_records = 0;
    int m_cut = 0;
};

class ShapeReader
{
public:
    ShapeReader(OdDbDatabase& database, AttributeReader& attributes)
        : m_database(database), m_attributes(attributes),
          m_modelSpace(OdDbBlockTableRecord::cast(database.getModelSpaceId().openObject(OdDb::kForWrite).get()))
    {
    }

    void Read(const SHPObject& shape)
    {
        m_record = m_attributes.Read(shape.nShapeId);
        switch (shape.nSHPType) {
        case SHPT_POINT:
        case SHPT_POINTZ:
        case SHPT_POINTM:
        case SHPT_MULTIPOINT:
        case SHPT_MULTIPOINTZ:
        case SHPT_MULTIPOINTM:
            for (int i = 0; i < shape.nVertices; ++i)
                AddPoint(shape, i);
            break;
        case SHPT_ARC:
        case SHPT_ARCZ:
        case SHPT_ARCM:
            AddParts(shape, false);
            break;
        case SHPT_POLYGON:
        case SHPT_POLYGONZ:
        case SHPT_POLYGONM:
            AddParts(shape, true);
            break;
        case SHPT_NULL:
            break;
        default:
            ++m_skipped;
            break;
        }
    }

    int Skipped() const { return m_skipped; }
    int Entities() const { return m_entities; }

private:
    void Append(OdDbEntity* entity)
    {
        if (m_record)
            entity->setXData(m_record.get());
        m_modelSpace->appendOdDbEntity(entity);
        ++m_entities;
    }

    void AddPoint(const SHPObject& shape, int index)
    {
        if (!IsFinite(shape.padfX[index], shape.padfY[index])) {
            ++m_skipped;
            return;
        }
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(OdGePoint3d(shape.padfX[index], shape.padfY[index], Height(shape, index)));
        Append(point.get());
    }

    void AddParts(const SHPObject& shape, bool closed)
    {
        const int parts = shape.nParts > 0 ? shape.nParts : 1;
        for (int part = 0; part < parts; ++part) {
            const int first = shape.nParts > 0 ? shape.panPartStart[part] : 0;
            int end = part + 1 < shape.nParts ? shape.panPartStart[part + 1] : shape.nVertices;
            if (first < 0 || end > shape.nVertices || first >= end) {
                ++m_skipped;
                continue;
            }
            // A ring repeats its first vertex at its end; the polyline closes
            // itself instead.
            if (closed && end - first > 1 && shape.padfX[first] == shape.padfX[end - 1]
                && shape.padfY[first] == shape.padfY[end - 1])
                --end;
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            unsigned int vertex = 0;
            for (int i = first; i < end; ++i)
                if (IsFinite(shape.padfX[i], shape.padfY[i]))
                    polyline->addVertexAt(vertex++, OdGePoint2d(shape.padfX[i], shape.padfY[i]));
            if (vertex < 2) {
                ++m_skipped;
                continue;
            }
            polyline->setClosed(closed);
            polyline->setElevation(Height(shape, first));
            Append(polyline.get());
        }
    }

    static double Height(const SHPObject& shape, int index)
    {
        const bool hasHeights = shape.nSHPType == SHPT_POINTZ || shape.nSHPType == SHPT_MULTIPOINTZ
            || shape.nSHPType == SHPT_ARCZ || shape.nSHPType == SHPT_POLYGONZ;
        const double z = hasHeights && shape.padfZ ? shape.padfZ[index] : 0.0;
        return std::isfinite(z) ? z : 0.0;
    }

    OdDbDatabase& m_database;
    AttributeReader& m_attributes;
    OdDbBlockTableRecordPtr m_modelSpace;
    OdResBufPtr m_record;
    int m_skipped = 0;
    int m_entities = 0;
};

void RegisterAttributesApp(OdDbDatabase& database)
{
    OdDbSymbolTablePtr apps = OdDbSymbolTable::cast(database.getRegAppTableId().openObject(OdDb::kForWrite).get());
    if (apps.isNull() || apps->has(OdString(kHmShpAttributesApp)))
        return;
    OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
    app->setName(OdString(kHmShpAttributesApp));
    apps->add(app.get());
}

void Report(const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text));
}

// The shapefile's path with another suffix, in the case the file has on
// disk (".dbf" or ".DBF").
QString Sibling(const QString& path, const char* lower)
{
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.');
    const QString small = base + QLatin1String(lower);
    if (QFileInfo::exists(small))
        return small;
    const QString large = base + QString::fromLatin1(lower).toUpper();
    return QFileInfo::exists(large) ? large : QString();
}

OdDbDatabasePtr ReadShpFile(const char16_t* path)
{
    const QString fileName = QString::fromUtf16(path);
    if (!QFileInfo(fileName).isFile())
        throw OdError(eUnknownFileType, OdString(Tr("%1 is not a file.").arg(fileName)));
    const QByteArray native = QFile::encodeName(fileName);
    // The library's own complaints name its settings, not the file's fault:
    // the message below says what is wrong.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = [](const char*) {};
    ShapeFile shapes(SHPOpenLL(native.constData(), "rb", &hooks));
    if (!shapes)
        throw OdError(eUnknownFileType,
                      OdString(Tr("%1 is no shapefile, or its index (.shx) is missing or damaged.").arg(fileName)));
    const QString tableName = Sibling(fileName, "dbf");
    Table table(tableName.isEmpty() ? nullptr : DBFOpenLL(QFile::encodeName(tableName).constData(), "rb", &hooks));

    int count = 0;
    int type = 0;
    double lower[4] = {};
    double upper[4] = {};
    SHPGetInfo(shapes.get(), &count, &type, lower, upper);

    OdDbHostAppServices* host = oddbCurrentHostAppServices();
    if (!host)
        throw OdError(eNotInitializedYet);
    OdDbDatabasePtr database = host->createDatabase(true, OdDb::kMetric);
    RegisterAttributesApp(*database);
    AttributeReader attributes(table.get());
    ShapeReader reader(*database, attributes);
    int unreadable = 0;
    for (int index = 0; index < count; ++index) {
        Shape shape(SHPReadObject(shapes.get(), index));
        if (shape)
            reader.Read(*shape);
        else
            ++unreadable;
    }
    if (unreadable + reader.Skipped() > 0)
        Report(Tr("%1: %2 shapes or parts could not be drawn and were left out.")
                   .arg(QFileInfo(fileName).fileName())
                   .arg(unreadable + reader.Skipped()));
    if (attributes.CutRecords() > 0)
        Report(Tr("%1: the attributes of %2 shapes were too long to keep whole.")
                   .arg(QFileInfo(fileName).fileName())
                   .arg(attributes.CutRecords()));
    return database;
}

class CHmShpModule : public CHmFormatModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
    CHmFormatEntry::Any FindEntryPoint(const char* name) const override
    {
        if (name && std::strcmp(name, "SHPIO_READSHPFILE") == 0)
            return reinterpret_cast<CHmFormatEntry::Any>(static_cast<CHmFormatEntry::ReadShpFile>(&ReadShpFile));
        // Writing shapefiles is not offered: the save is refused with the
        // loader's message.
        return nullptr;
    }
};

OdRxModulePtr MakeShpModule()
{
    return OdRxModulePtr(OdRxObjectImpl<CHmShpModule>::createObject());
}

} // namespace

void RegisterHmFormatModules()
{
    odrxRegisterModule(OdString(u"HMSHPIO.DLL"), &MakeShpModule);
}
