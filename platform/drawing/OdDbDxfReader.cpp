// Reading a DXF file into a database: sections, objects by DXF name,
// containers built from the file's structure and owners, handles for objects
// the file gives none. Any fault is an OdError that names the line; the
// database is then left empty, never half read.

#include "drawing/OdDbDatabase.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbFileCheck.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdDxfStringPool.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdError.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <memory>

namespace {

// Objects the file gives no handle get one from here until they are
// renumbered after the whole file is read, so they cannot collide with a
// handle that comes later in the file.
constexpr OdUInt64 kTemporaryHandles = OdUInt64(1) << 62;

// Faults in a binary file name byte offsets, not lines.
thread_local bool t_binaryFile = false;

QString lineText(int64_t line)
{
    return OdDxfSyntaxError::positionText(line, t_binaryFile) + QStringLiteral(": ");
}

[[noreturn]] void fail(int64_t line, const QString& message, OdResult code = eBadDxfSequence)
{
    throw OdError(code, OdString(lineText(line) + message));
}

bool isValidLineWeight(int64_t v)
{
    switch (v) {
    case 0: case 5: case 9: case 13: case 15: case 18: case 20: case 25: case 30: case 35: case 40:
    case 50: case 53: case 60: case 70: case 80: case 90: case 100: case 106: case 120: case 140:
    case 158: case 200: case 211: case -1: case -2: case -3:
        return true;
    default:
        return false;
    }
}

// A value that no drawing can hold; empty when the value is fine.
QString badValue(const OdDxfGroup& g)
{
    switch (g.kind()) {
    case OdDxfGroup::Kind::Double:
        if (!std::isfinite(g.toDouble()))
            return QStringLiteral("group code %1 holds a real that is not a number").arg(g.code());
        return QString();
    case OdDxfGroup::Kind::Point:
        if (!std::isfinite(g.x()) || !std::isfinite(g.y()) || !std::isfinite(g.z()))
            return QStringLiteral("group code %1 holds a point that is not a number").arg(g.code());
        return QString();
    default:
        break;
    }
    switch (g.code()) {
    case 62:
        if (g.toInt() < -257 || g.toInt() > 257)
            return QStringLiteral("colour %1 is out of range").arg(g.toInt());
        return QString();
    case 370:
        if (!isValidLineWeight(g.toInt()))
            return QStringLiteral("line weight %1 is out of range").arg(g.toInt());
        return QString();
    case 60:
        if (g.toInt() < 0 || g.toInt() > 1)
            return QStringLiteral("visibility %1 is out of range").arg(g.toInt());
        return QString();
    default:
        return QString();
    }
}

class DxfIn
{
public:
    DxfIn(OdDbDatabase* db, const char* data, size_t size, bool recover, OdDbAuditInfo* info)
        : m_db(db), m_impl(OdDbDatabaseImpl::get(db)), m_tokens(data, size), m_recover(recover), m_info(info)
    {
        m_tokens.setStringPool(m_impl->m_strings);
        m_impl->reserve(size / 180);
    }

    void run();

private:
    enum class Where { Tables, Blocks, Entities, Objects };

    struct Complex
    {
        OdDbObject* parent = nullptr;
        QString memberType; // ATTRIB or VERTEX
        int64_t line = 0;
    };

    void readHeader();
    void readRaw(const QString& name);
    void readTables();
    void readBlocks();
    void readEntities();
    void readObjects();
    void finish(int64_t eofLine);

    // The next object of a section into m_scratch; false at ENDSEC.
    bool nextObject();
    QString objectType() const { return m_scratch.front().toString(); }
    int64_t objectLine() const { return int64_t(m_scratch.front().line()); }

    // Makes the object of m_scratch and gives it a record.
    OdDbObject* makeObject(Where where, OdRxClass* expected = nullptr);
    OdRxClass* classFor(const QString& type, Where where, bool& generic);
    void bind(OdDbObject* object, OdUInt64 handle, int64_t line);
    OdUInt64 handleOf(const OdDxfGroupList& groups) const;

    // One entity of ENTITIES or of a block's body, with the sub-entities of
    // block references and polylines.
    void readEntity(Where where, OdDbBlockTableRecord* block);
    OdDbBlockTableRecord* ownerBlock(OdDbObject* entity, int64_t line);
    void closeComplex(int64_t line);

    void problem(int64_t line, const QString& what, const QString& fix);

    OdDbDatabase* m_db;
    OdDbDatabaseImpl* m_impl;
    OdDxfTokenReader m_tokens;
    bool m_recover;
    OdDbAuditInfo* m_info;

    OdDxfGroupList m_scratch;
    bool m_hasHeader = false;
    OdDb::DwgVersion m_version = OdDb::vAC1009;
    QByteArray m_acadVer;
    QByteArray m_codePage;
    QHash<QString, OdRxClass*> m_classCache;
    QHash<QString, bool> m_classIsEntity;
    OdUInt64 m_nextTemporary = kTemporaryHandles;
    OdUInt64 m_maxHandle = 0;
    Complex m_complex;
    bool m_sawObjects = false;
};

void DxfIn::problem(int64_t line, const QString& what, const QString& fix)
{
    if (!m_recover)
        fail(line, what);
    if (m_info) {
        m_info->errorsFound(1);
        m_info->errorsFixed(1);
        m_info->printError(OdString(lineText(line) + what), OdString(), OdString(), OdString(fix));
    }
}

void DxfIn::run()
{
    OdDxfGroup g;
    for (;;) {
        if (!m_tokens.next(g))
            fail(m_tokens.line(), QStringLiteral("the file ends without EOF"), eUnexpectedEndOfFile);
        if (g.code() == 999)
            continue;
        if (g.code() != 0)
            fail(m_tokens.line(), QStringLiteral("group code 0 expected, found %1").arg(g.code()));
        const QString type = g.toString();
        if (type == QLatin1String("EOF"))
            break;
        if (type != QLatin1String("SECTION"))
            fail(m_tokens.line(), QStringLiteral("SECTION expected, found %1").arg(type));
        if (!m_tokens.next(g) || g.code() != 2)
            fail(m_tokens.line(), QStringLiteral("the section has no name"));
        const QString name = g.toString();
        m_impl->m_sectionOrder.push_back(name);
        if (name == QLatin1String("HEADER"))
            readHeader();
        else if (name == QLatin1String("TABLES"))
            readTables();
        else if (name == QLatin1String("BLOCKS"))
            readBlocks();
        else if (name == QLatin1String("ENTITIES"))
            readEntities();
        else if (name == QLatin1String("OBJECTS"))
            readObjects();
        else
            readRaw(name);
    }
    finish(m_tokens.line());
}

// ---- header ----

void DxfIn::readHeader()
{
    m_hasHeader = true;
    OdDxfGroup g;
    OdDbDatabaseImpl::HeaderVar* current = nullptr;
    for (;;) {
        if (!m_tokens.next(g))
            fail(m_tokens.line(), QStringLiteral("the file ends in the HEADER section"), eUnexpectedEndOfFile);
        if (g.code() == 0) {
            if (g.toString() != QLatin1String("ENDSEC"))
                fail(m_tokens.line(), QStringLiteral("ENDSEC expected, found %1").arg(g.toString()));
            break;
        }
        if (g.code() == 9) {
            OdDbDatabaseImpl::HeaderVar var;
            var.name = g.toString();
            m_impl->m_header.push_back(std::move(var));
            current = &m_impl->m_header.back();
            continue;
        }
        if (!current)
            fail(m_tokens.line(), QStringLiteral("group code %1 stands outside a header variable").arg(g.code()));
        const QString bad = badValue(g);
        if (!bad.isEmpty())
            fail(m_tokens.line(), bad);
        current->groups.push_back(g);
        // Strings after these two are read in the encoding they name.
        if (current->name == QLatin1String("$ACADVER") && g.code() == 1) {
            m_acadVer = g.toString().toLatin1();
            m_version = oddbDxfVersionFromName(m_acadVer.constData());
            if (m_version == OdDb::kDHL_Unknown) {
                if (!m_acadVer.startsWith("AC1") || m_acadVer.size() != 6)
                    fail(m_tokens.line(), QStringLiteral("unknown drawing version %1").arg(g.toString()));
                m_version = m_acadVer > QByteArray("AC1027") ? OdDb::vAC1027 : OdDb::vAC1009;
            }
            m_tokens.setTextEncoding(m_acadVer, m_codePage);
        } else if (current->name == QLatin1String("$DWGCODEPAGE") && g.code() == 3) {
            m_codePage = g.toString().toLatin1();
            m_tokens.setTextEncoding(m_acadVer, m_codePage);
        }
    }
    m_impl->rebuildHeaderIndex();
    // Known variables must have the kind of value their table gives.
    for (const OdDbDatabaseImpl::HeaderVar& var : m_impl->m_header) {
        if (var.id < 0)
            continue;
        const OdDbHv::VarDesc& d = OdDbHv::desc(var.id);
        const int64_t line = var.groups.empty() ? m_tokens.line() : int64_t(var.groups.front().line());
        if (var.groups.empty())
            fail(line, QStringLiteral("%1 has no value").arg(var.name));
        const OdDxfGroup& v = var.groups.front();
        const bool wantsPoint = d.kind == OdDbHv::kPoint2d || d.kind == OdDbHv::kPoint3d || d.kind == OdDbHv::kVector3d;
        const bool isPoint = v.kind() == OdDxfGroup::Kind::Point;
        if (wantsPoint != isPoint && var.name != QLatin1String("$HANDSEED"))
            fail(line, QStringLiteral("%1 needs %2").arg(var.name, wantsPoint ? QStringLiteral("a point")
                                                                                : QStringLiteral("a single value")));
        if (!OdDbHv::isValidValue(var.id, var.groups))
            fail(line, QStringLiteral("the value of %1 is out of range").arg(var.name), eOutOfRange);
    }
    const int measurement = m_impl->m_headerIndex[OdDbHv::hv_MEASUREMENT];
    m_impl->m_defaultsFor = measurement >= 0 && !m_impl->m_header[measurement].groups.empty()
            && m_impl->m_header[measurement].groups.front().toInt() == 1
        ? OdDb::kMetric
        : OdDb::kEnglish;
}

void DxfIn::readRaw(const QString& name)
{
    OdDbDatabaseImpl::RawSection section;
    section.name = name;
    OdDxfGroup g;
    for (;;) {
        if (!m_tokens.next(g))
            fail(m_tokens.line(), QStringLiteral("the file ends in the %1 section").arg(name), eUnexpectedEndOfFile);
        if (g.code() == 0 && g.toString() == QLatin1String("ENDSEC"))
            break;
        if (g.code() == 0 && (g.toString() == QLatin1String("SECTION") || g.toString() == QLatin1String("EOF")))
            fail(m_tokens.line(), QStringLiteral("ENDSEC expected, found %1").arg(g.toString()));
        section.groups.push_back(g);
    }
    if (name == QLatin1String("CLASSES")) {
        // Which class names stand for entities.
        const OdDxfGroupList& list = section.groups;
        QString dxfName;
        for (const OdDxfGroup& c : list) {
            if (c.code() == 1)
                dxfName = c.toString();
            else if (c.code() == 281 && !dxfName.isEmpty())
                m_classIsEntity.insert(dxfName, c.toInt() != 0);
        }
    }
    m_impl->m_rawSections.push_back(std::move(section));
}

// ---- objects ----

bool DxfIn::nextObject()
{
    if (!m_tokens.readObject(m_scratch))
        fail(m_tokens.line(), QStringLiteral("the file ends inside a section"), eUnexpectedEndOfFile);
    const OdDxfGroup& first = m_scratch.front();
    if (first.code() != 0)
        fail(int64_t(first.line()), QStringLiteral("group code 0 expected, found %1").arg(first.code()));
    const QString type = first.toString();
    if (type == QLatin1String("ENDSEC"))
        return false;
    if (type == QLatin1String("EOF") || type == QLatin1String("SECTION"))
        fail(int64_t(first.line()), QStringLiteral("ENDSEC expected, found %1").arg(type), eUnexpectedEndOfFile);
    for (size_t i = 1; i < m_scratch.size(); ++i) {
        const QString bad = badValue(m_scratch[i]);
        if (!bad.isEmpty())
            fail(int64_t(m_scratch[i].line()), bad, eOutOfRange);
    }
    return true;
}

OdRxClass* DxfIn::classFor(const QString& type, Where where, bool& generic)
{
    generic = false;
    const auto cached = m_classCache.constFind(type);
    if (cached != m_classCache.constEnd()) {
        generic = cached.value() == nullptr;
        return cached.value();
    }
    OdRxClass* cls = OdDbClasses::classForDxfName(type);
    // Records are read inside their tables only.
    if (cls && cls->isDerivedFrom(OdDbSymbolTableRecord::desc()) && where != Where::Tables)
        cls = nullptr;
    m_classCache.insert(type, cls);
    generic = cls == nullptr;
    return cls;
}

OdUInt64 DxfIn::handleOf(const OdDxfGroupList& groups) const
{
    const size_t n = groups.size();
    for (size_t i = 1; i < n; ++i) {
        const OdDxfGroup& g = groups[i];
        if (g.code() == 100)
            break;
        if (g.code() == 5 || g.code() == 105) {
            if (g.kind() != OdDxfGroup::Kind::Handle || g.toHandle() == 0)
                fail(int64_t(g.line()), QStringLiteral("the handle is not valid"));
            return g.toHandle();
        }
    }
    return 0;
}

void DxfIn::bind(OdDbObject* object, OdUInt64 handle, int64_t line)
{
    if (handle != 0) {
        OdDbStub* existing = m_impl->findStub(handle);
        if (existing && existing->m_pObject) {
            problem(line, QStringLiteral("handle %1 is used twice").arg(OdDbHandle(handle).ascii().qString()),
                    QStringLiteral("the later object gets a new handle"));
            handle = 0;
        } else {
            if (handle >= kTemporaryHandles)
                fail(line, QStringLiteral("handle %1 is too large").arg(OdDbHandle(handle).ascii().qString()),
                     eOutOfRange);
            m_impl->bindObject(existing ? existing : m_impl->newStub(handle), object);
            if (handle > m_maxHandle)
                m_maxHandle = handle;
            return;
        }
    }
    // No handle (old files): a temporary one, renumbered at the end.
    OdDbStub& stub = m_impl->m_stubs.emplace_back();
    stub.m_pDb = m_db;
    stub.m_handle = m_nextTemporary++;
    stub.m_serial = OdUInt32(m_impl->m_stubs.size() - 1);
    m_impl->indexStub(&stub);
    m_impl->bindObject(&stub, object);
}

OdDbObject* DxfIn::makeObject(Where where, OdRxClass* expected)
{
    const QString type = objectType();
    const int64_t line = objectLine();
    bool generic = false;
    OdRxClass* cls = classFor(type, where, generic);
    // One DXF name can stand for several classes (POLYLINE, VERTEX, INSERT,
    // DIMENSION): the object's own groups decide.
    if (cls && !generic) {
        if (OdRxClass* refined = OdDbEntityClasses::classForGroups(type, m_scratch))
            cls = refined;
    }
    OdDbObjectPtr object;
    if (cls) {
        if (expected && !cls->isDerivedFrom(expected))
            fail(line, QStringLiteral("%1 cannot stand here").arg(type));
        object = OdDbObject::cast(cls->create());
    } else {
        if (expected && expected != OdDbEntity::desc() && expected != OdDbObject::desc())
            fail(line, QStringLiteral("%1 cannot stand here").arg(type));
        const bool entity = where == Where::Entities || where == Where::Blocks
            || m_classIsEntity.value(type, false);
        if (entity) {
            OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
            proxy->setOriginalDxfName(type);
            object = proxy;
        } else {
            OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
            proxy->setOriginalDxfName(type);
            object = proxy;
        }
    }
    if (object.isNull())
        fail(line, QStringLiteral("%1 cannot be made").arg(type));
    if ((where == Where::Entities || where == Where::Blocks) && !object->isKindOf(OdDbEntity::desc()))
        fail(line, QStringLiteral("%1 is not an entity").arg(type));

    const OdUInt64 handle = handleOf(m_scratch);
    // The leading handle group is the record's: not kept twice.
    size_t first = 1;
    int leading = 0;
    if (m_scratch.size() > 1 && (m_scratch[1].code() == 5 || m_scratch[1].code() == 105)) {
        leading = m_scratch[1].code();
        first = 2;
    }
    OdDxfGroupList groups;
    groups.reserve(m_scratch.size() - first);
    for (size_t i = first; i < m_scratch.size(); ++i)
        groups.push_back(std::move(m_scratch[i]));
    object->setGroups(std::move(groups), leading);
    bind(object, handle, line);
    OdDbObjectAccess::markNotNew(object);
    return object.get(); // the record holds it now
}

// ---- tables ----

void DxfIn::readTables()
{
    struct Kind
    {
        const char* name;
        OdDbDatabaseImpl::Table slot;
        OdRxClass* (*tableClass)();
    };
    static const Kind kKinds[] = {
        {"VPORT", OdDbDatabaseImpl::kViewportTable, &OdDbViewportTable::desc},
        {"LTYPE", OdDbDatabaseImpl::kLinetypeTable, &OdDbLinetypeTable::desc},
        {"LAYER", OdDbDatabaseImpl::kLayerTable, &OdDbLayerTable::desc},
        {"STYLE", OdDbDatabaseImpl::kTextStyleTable, &OdDbTextStyleTable::desc},
        {"VIEW", OdDbDatabaseImpl::kViewTable, &OdDbViewTable::desc},
        {"UCS", OdDbDatabaseImpl::kUCSTable, &OdDbUCSTable::desc},
        {"APPID", OdDbDatabaseImpl::kRegAppTable, &OdDbRegAppTable::desc},
        {"DIMSTYLE", OdDbDatabaseImpl::kDimStyleTable, &OdDbDimStyleTable::desc},
        {"BLOCK_RECORD", OdDbDatabaseImpl::kBlockTable, &OdDbBlockTable::desc},
    };
    while (nextObject()) {
        const int64_t line = objectLine();
        if (objectType() != QLatin1String("TABLE"))
            fail(line, QStringLiteral("TABLE expected, found %1").arg(objectType()));
        QString name;
        for (size_t i = 1; i < m_scratch.size(); ++i)
            if (m_scratch[i].code() == 2) {
                name = m_scratch[i].toString();
                break;
            }
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds)
            if (name == QLatin1String(k.name))
                kind = &k;
        if (!kind)
            fail(line, QStringLiteral("unknown table %1").arg(name.isEmpty() ? QStringLiteral("(no name)") : name));
        if (m_impl->m_tables[kind->slot])
            fail(line, QStringLiteral("the %1 table comes twice").arg(name));
        OdRxClass* tableClass = kind->tableClass();
        OdDbObjectPtr table = OdDbObject::cast(tableClass->create());
        const OdUInt64 tableHandle = handleOf(m_scratch);
        OdDxfGroupList groups;
        groups.reserve(m_scratch.size() - 1);
        for (size_t i = 1; i < m_scratch.size(); ++i)
            groups.push_back(std::move(m_scratch[i]));
        table->setGroups(std::move(groups));
        bind(table, tableHandle, line);
        OdDbObjectAccess::markNotNew(table);
        m_impl->m_tables[kind->slot] = table->stub();
        m_impl->m_tableOrder.push_back(table->stub());

        OdDbSymbolTable* symbols = static_cast<OdDbSymbolTable*>(table.get());
        OdRxClass* recordClass = symbols->recordClass();
        for (;;) {
            if (!nextObject())
                fail(objectLine(), QStringLiteral("ENDTAB expected, found ENDSEC"));
            if (objectType() == QLatin1String("ENDTAB"))
                break;
            OdDbObject* record = makeObject(Where::Tables, recordClass);
            symbols->appendRecordStub(record->stub());
        }
    }
}

// ---- blocks and entities ----

OdDbBlockTableRecord* DxfIn::ownerBlock(OdDbObject* entity, int64_t line)
{
    const OdDbObjectId ownerId = entity->ownerId();
    if (!ownerId.isNull()) {
        OdDbStub* stub = ownerId.stub();
        if (stub->m_pObject && stub->m_pObject->isKindOf(OdDbBlockTableRecord::desc()))
            return static_cast<OdDbBlockTableRecord*>(stub->m_pObject);
        problem(line,
                QStringLiteral("the owner %1 of %2 is no block").arg(ownerId.getHandle().ascii().qString(),
                                                                     entity->dxfName().qString()),
                QStringLiteral("the entity goes to its space"));
    }
    // Old files: the paper-space flag says where.
    const bool paper = static_cast<OdDbEntity*>(entity)->isInPaperSpace();
    const OdDbObjectId blockId = paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
    if (blockId.isNull() || !blockId.stub()->m_pObject) {
        // Entities before any block record (a file of entities only): the
        // standard content is completed first.
        OdDbFileCheck::standardContent(m_db, false, [](const QString&, const QString&) { return true; }, true);
        const OdDbObjectId again = paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
        return static_cast<OdDbBlockTableRecord*>(again.stub()->m_pObject);
    }
    return static_cast<OdDbBlockTableRecord*>(blockId.stub()->m_pObject);
}

void DxfIn::closeComplex(int64_t line)
{
    if (!m_complex.parent)
        return;
    problem(line, QStringLiteral("SEQEND expected after the %1 of line %2").arg(m_complex.memberType).arg(m_complex.line),
            QStringLiteral("the sequence is closed"));
    OdDbSequenceEndPtr end = OdDbSequenceEnd::createObject();
    const OdDbObjectId endId = m_db->addOdDbObject(end, m_complex.parent->objectId());
    OdDbObjectAccess::markNotNew(end);
    OdDbObjectAccess::extra(m_complex.parent, true)->sequenceEnd = endId.stub();
    m_complex = Complex();
}

void DxfIn::readEntity(Where where, OdDbBlockTableRecord* block)
{
    const QString type = objectType();
    const int64_t line = objectLine();
    if (m_complex.parent) {
        if (type == m_complex.memberType || type == QLatin1String("SEQEND")) {
            OdDbObject* member = makeObject(where, OdDbEntity::desc());
            OdDbObject::Extra* e = OdDbObjectAccess::extra(m_complex.parent, true);
            if (type == QLatin1String("SEQEND")) {
                e->sequenceEnd = member->stub();
                m_complex = Complex();
            } else {
                e->sequence.push_back(member->stub());
            }
            return;
        }
        closeComplex(line);
    } else if (type == QLatin1String("SEQEND") || type == QLatin1String("ATTRIB") || type == QLatin1String("VERTEX")) {
        problem(line, QStringLiteral("%1 stands outside a block reference or polyline").arg(type),
                QStringLiteral("it is dropped"));
        return;
    }
    OdDbObject* entity = makeObject(where, OdDbEntity::desc());
    OdDbBlockTableRecord* owner = block ? block : ownerBlock(entity, line);
    owner->appendEntityStub(entity->stub());
    if (type == QLatin1String("POLYLINE")) {
        m_complex.parent = entity;
        m_complex.memberType = QStringLiteral("VERTEX");
        m_complex.line = line;
    } else if (type == QLatin1String("INSERT")) {
        for (const OdDxfGroup& g : entity->groups()) {
            if (g.code() == 66 && g.toInt() != 0) {
                m_complex.parent = entity;
                m_complex.memberType = QStringLiteral("ATTRIB");
                m_complex.line = line;
                break;
            }
        }
    }
}

void DxfIn::readBlocks()
{
    while (nextObject()) {
        const int64_t line = objectLine();
        if (objectType() != QLatin1String("BLOCK"))
            fail(line, QStringLiteral("BLOCK expected, found %1").arg(objectType()));
        OdDbObject* begin = makeObject(Where::Blocks, OdDbBlockBegin::desc());
        QString name;
        for (const OdDxfGroup& g : begin->groups())
            if (g.code() == 2) {
                name = g.toString();
                break;
            }
        if (name.isEmpty())
            fail(line, QStringLiteral("the block has no name"));

        // The record: by owner, else by name, else made (old files have no
        // block records).
        OdDbBlockTableRecord* record = nullptr;
        const OdDbObjectId ownerId = begin->ownerId();
        if (!ownerId.isNull() && ownerId.stub()->m_pObject
            && ownerId.stub()->m_pObject->isKindOf(OdDbBlockTableRecord::desc()))
            record = static_cast<OdDbBlockTableRecord*>(ownerId.stub()->m_pObject);
        // Old files name the layout blocks "$MODEL_SPACE" and "$PAPER_SPACE".
        QString recordName = name;
        if (name.compare(QLatin1String("$MODEL_SPACE"), Qt::CaseInsensitive) == 0)
            recordName = OdDbBlockTableRecord::modelSpaceStr().qString();
        else if (name.compare(QLatin1String("$PAPER_SPACE"), Qt::CaseInsensitive) == 0)
            recordName = OdDbBlockTableRecord::paperSpaceStr().qString();
        if (!record) {
            OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(m_db->getBlockTableId().openObject());
            const OdDbObjectId found = blocks.get() ? blocks->getAt(OdString(recordName)) : OdDbObjectId();
            if (!found.isNull())
                record = static_cast<OdDbBlockTableRecord*>(found.stub()->m_pObject);
        }
        if (!record) {
            if (m_version >= OdDb::vAC1012 && m_impl->m_tables[OdDbDatabaseImpl::kBlockTable])
                problem(line, QStringLiteral("block %1 has no block record").arg(name),
                        QStringLiteral("a record is made"));
            if (!m_impl->m_tables[OdDbDatabaseImpl::kBlockTable]) {
                OdDbBlockTablePtr table = OdDbBlockTable::createObject();
                OdDbStub* stub = m_db->addOdDbObject(table).stub();
                stub->m_flags |= OdDbStub::kImplied;
                m_impl->m_tables[OdDbDatabaseImpl::kBlockTable] = stub;
                m_impl->m_tableOrder.push_back(stub);
                OdDbObjectAccess::markNotNew(table);
            }
            OdDbBlockTableRecordPtr made = OdDbBlockTableRecord::createObject();
            OdDxfGroupList groups;
            made->composeDefaultGroups(groups);
            for (OdDxfGroup& g : groups)
                if (g.code() == 2)
                    g = OdDxfGroup::fromString(2, recordName);
            made->setGroups(std::move(groups));
            OdDbSymbolTable* table =
                static_cast<OdDbSymbolTable*>(m_impl->m_tables[OdDbDatabaseImpl::kBlockTable]->m_pObject);
            const OdDbObjectId id = m_db->addOdDbObject(made, table->objectId());
            table->appendRecordStub(id.stub());
            OdDbObjectAccess::markNotNew(made);
            record = made.get();
        }
        if (!record->blockBeginId().isNull())
            fail(line, QStringLiteral("block %1 comes twice").arg(name));
        record->setBlockBeginStub(begin->stub());

        for (;;) {
            if (!nextObject())
                fail(objectLine(), QStringLiteral("ENDBLK expected, found ENDSEC"));
            if (objectType() == QLatin1String("ENDBLK")) {
                closeComplex(objectLine());
                OdDbObject* end = makeObject(Where::Blocks, OdDbBlockEnd::desc());
                record->setBlockEndStub(end->stub());
                break;
            }
            if (objectType() == QLatin1String("BLOCK"))
                fail(objectLine(), QStringLiteral("ENDBLK expected, found BLOCK"));
            readEntity(Where::Blocks, record);
        }
    }
}

void DxfIn::readEntities()
{
    while (nextObject())
        readEntity(Where::Entities, nullptr);
    closeComplex(objectLine());
}

void DxfIn::readObjects()
{
    m_sawObjects = true;
    while (nextObject()) {
        const int64_t line = objectLine();
        OdDbObject* object = makeObject(Where::Objects, OdDbObject::desc());
        if (object->isKindOf(OdDbEntity::desc()))
            fail(line, QStringLiteral("%1 is an entity").arg(object->dxfName().qString()));
        // The first dictionary owned by nothing is the named-objects dictionary.
        if (!m_impl->m_namedObjects && object->isKindOf(OdDbDictionary::desc()) && object->ownerId().isNull())
            m_impl->m_namedObjects = object->stub();
    }
}

// ---- after the file ----

void DxfIn::finish(int64_t eofLine)
{
    // Handles for the objects that had none, after the highest in the file and
    // the seed the file gives.
    // Records made while reading already have handles of their own.
    OdUInt64 next = std::max(m_maxHandle + 1, m_impl->m_nextHandle);
    const int seedAt = m_impl->m_headerIndex[OdDbHv::hv_HANDSEED];
    if (seedAt >= 0 && !m_impl->m_header[seedAt].groups.empty()) {
        const OdDxfGroup& seed = m_impl->m_header[seedAt].groups.front();
        const OdUInt64 value = seed.kind() == OdDxfGroup::Kind::Handle ? seed.toHandle()
                                                                      : OdDbHandle(OdString(seed.toString())).value();
        if (value > next)
            next = value;
    }
    for (OdDbStub& stub : m_impl->m_stubs) {
        if (stub.m_handle < kTemporaryHandles)
            continue;
        m_impl->unindexStub(stub.m_handle);
        stub.m_handle = next++;
        m_impl->indexStub(&stub);
        // An object that gave a handle another one had keeps the new one.
        if (stub.m_pObject) {
            for (OdDxfGroup& g : stub.m_pObject->groupsForWrite()) {
                if (g.code() == 100)
                    break;
                if (g.code() == 5 || g.code() == 105) {
                    g = OdDxfGroup::fromHandle(g.code(), stub.m_handle);
                    break;
                }
            }
        }
    }
    m_impl->m_nextHandle = next;

    const bool structured = m_hasHeader && m_version >= OdDb::vAC1012;
    const bool layouts = m_hasHeader && m_version >= OdDb::vAC1015;
    if (structured && !m_sawObjects)
        problem(eofLine, QStringLiteral("the OBJECTS section is missing"), QStringLiteral("its content is made"));
    OdDbFileCheck::Problem onProblem = [&](const QString& what, const QString& fix) {
        if (structured)
            problem(eofLine, what, fix);
        return true;
    };
    OdDbFileCheck::standardContent(m_db, layouts, onProblem, !structured);
    if (structured)
        OdDbFileCheck::owners(m_db, [&](const QString& what, const QString& fix) {
            problem(eofLine, what, fix);
            return true;
        });

    m_impl->m_originalVersion = m_hasHeader ? m_version : OdDb::vAC1009;
    if (!m_hasHeader)
        m_impl->m_defaultsFor = OdDb::kEnglish;
    for (OdDbStub& stub : m_impl->m_stubs)
        if (stub.m_pObject)
            OdDbObjectAccess::markNotNew(stub.m_pObject);
}

// ---- the database's entry points ----

void readDxf(OdDbDatabase* db, const char* data, size_t size, bool recover, OdDbAuditInfo* info)
{
    // Whatever the database held goes, whether the file reads or not.
    OdDbDatabaseImpl::get(db)->clear();
    const OdDxfSniffResult kind = odDxfSniff(QByteArrayView(data, qsizetype(std::min<size_t>(size, 8192))));
    switch (kind.kind) {
    case OdDxfContentKind::Dwg:
        throw OdError(eInvalidDwgFileVersion,
                      OdString(QStringLiteral("The file is a DWG drawing (%1). This build reads and writes DXF "
                                              "drawings only; save it as DXF first.")
                                   .arg(QString::fromLatin1(kind.dwgVersion))));
    case OdDxfContentKind::Unknown:
        throw OdError(eUnknownFileType, OdString("The file is not a DXF drawing."));
    case OdDxfContentKind::DxfAscii:
    case OdDxfContentKind::DxfBinary:
        break;
    }
    t_binaryFile = kind.kind == OdDxfContentKind::DxfBinary;
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    impl->clear();
    try {
        DxfIn reader(db, data, size, recover, info);
        reader.run();
    } catch (const OdDxfSyntaxError& e) {
        impl->clear();
        throw OdError(eBadDxfSequence, OdString(lineText(e.line()) + e.message()));
    } catch (...) {
        impl->clear();
        throw;
    }
}

} // namespace

void OdDbDatabase::readFile(const OdString& fileName, bool recover, OdDbAuditInfo* auditInfo)
{
    QFile file(fileName.qString());
    if (!file.exists())
        throw OdError_FileNotFound(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw OdError_CantOpenFile(fileName);
    const qint64 size = file.size();
    if (uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
        readDxf(this, reinterpret_cast<const char*>(mapped), size_t(size), recover, auditInfo);
        file.unmap(mapped);
    } else {
        const QByteArray data = file.readAll();
        readDxf(this, data.constData(), size_t(data.size()), recover, auditInfo);
    }
    m_pImpl->m_fileName = fileName;
}

void OdDbDatabase::readFile(OdStreamBuf* stream, bool recover, OdDbAuditInfo* auditInfo)
{
    if (!stream)
        throw OdError(eNullObjectPointer);
    if (OdMemoryStream* memory = dynamic_cast<OdMemoryStream*>(stream)) {
        const QByteArray bytes = memory->bytes();
        readDxf(this, bytes.constData(), size_t(bytes.size()), recover, auditInfo);
    } else {
        QByteArray bytes;
        const OdUInt64 length = stream->length();
        const OdUInt64 start = stream->tell();
        bytes.resize(qsizetype(length - start));
        OdUInt64 done = 0;
        while (done < length - start) {
            const OdUInt32 chunk = OdUInt32(std::min<OdUInt64>(length - start - done, 1u << 30));
            stream->getBytes(bytes.data() + done, chunk);
            done += chunk;
        }
        readDxf(this, bytes.constData(), size_t(bytes.size()), recover, auditInfo);
    }
    m_pImpl->m_fileName = stream->fileName();
}
