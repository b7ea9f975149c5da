// Writing a database as a DXF file. Objects are written from their groups,
// so what was read comes out as it was; the writer adds what a version needs
// and an object lacks (handles, owners, subclass layout of old files), drops
// what an older version cannot hold, and leaves out erased objects.

#include "drawing/OdDbDatabase.h"
#include "drawing/HmFileName.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbDxfWriteThreads.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLentGroups.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbRecordReader.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfOrderedPieces.h"
#include "drawing/OdDxfTokenWriter.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdStreamBuf.h"
#include "drawing/OdError.h"
#include "drawing/OdUsableCores.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What is laid out goes to the stream in pieces of about this size: large
// enough for few writes, small enough that its memory stays in the caches.
constexpr int64_t kFlushBytes = 1 << 20;

// The entities of a large drawing are formatted on several threads in
// pieces of this many, each a few hundred kilobytes of text; a drawing of
// fewer than two pieces is not worth the threads.
constexpr size_t kPieceEntities = 2048;
// More threads than this gain nothing: the one writing the file keeps up
// with no more.
constexpr unsigned kMostWriteThreads = 8;

// 0: as many threads as cores (see oddbSetDxfWriteThreads).
std::atomic<unsigned> g_writeThreads{0};

// Entity types a Release 12 file can hold.
bool isR12Entity(const QString& type)
{
    static const char* const kTypes[] = {"LINE", "POINT", "CIRCLE", "ARC", "TRACE", "SOLID", "TEXT", "SHAPE",
                                         "INSERT", "ATTDEF", "ATTRIB", "POLYLINE", "VERTEX", "SEQEND", "3DFACE",
                                         "VIEWPORT", "DIMENSION", "BLOCK", "ENDBLK"};
    for (const char* t : kTypes)
        if (type == QLatin1String(t))
            return true;
    return false;
}

// Group codes whose handle names another object of the drawing.
bool isReferenceCode(int code)
{
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || (code >= 480 && code <= 481);
}

bool opensBlock(const OdDxfGroup& g)
{
    return g.code() == 102 && g.toString().startsWith(QLatin1Char('{'));
}

class DxfOut
{
public:
    DxfOut(OdDbDatabase* db, OdStreamBuf* stream, OdDb::DwgVersion version, int precision, bool binary)
        : m_db(db), m_impl(OdDbDatabaseImpl::get(db)), m_stream(stream), m_version(version),
          m_r12(version < OdDb::vAC1012)
    {
        if (binary)
            m_w.setFormat(m_r12 ? OdDxfTokenWriter::Format::BinaryRelease12 : OdDxfTokenWriter::Format::Binary);
        m_w.setPrecision(precision);
        m_w.reserve(qsizetype(kFlushBytes) + (64 << 10));
        m_w.setTextEncoding(QByteArray(oddbDxfVersionName(version)), codePage());
        if (isSaved(m_impl->m_namedObjects))
            m_namedObjects = m_impl->m_namedObjects->m_handle;
    }

    // A formatter of pieces of the ENTITIES section for another thread: the
    // same file, its own text and caches, nothing handed to the stream.
    struct PieceFormatter
    {
    };
    DxfOut(const DxfOut& file, PieceFormatter);

    void run();

private:
    // The entities of model and paper space, each in the order they were
    // made, and the records they are written under.
    struct Spaces
    {
        const std::vector<OdDbStub*>& model;
        const std::vector<OdDbStub*>& paper;
        OdUInt64 modelOwner;
        OdUInt64 paperOwner;
    };
    // Both spaces' entities from the merge's (m, p) to (mEnd, pEnd), in the
    // order they were made (the file's order).
    void writeMerged(const Spaces& spaces, size_t m, size_t p, size_t mEnd, size_t pEnd);
    void writeEntitiesOnThreads(const Spaces& spaces, unsigned threads);
    // A piece formatter's part of the merge, its text handed over in bytes.
    void formatPiece(const Spaces& spaces, size_t m, size_t p, size_t mEnd, size_t pEnd, QByteArray& bytes);
    void putToStream(QByteArrayView data);

    QByteArray codePage() const;
    void flush(bool force = false);

    void section(const char* name);
    void endSection();
    void writeHeader();
    // The elapsed days of the user timer that counts from start.
    double userTimerElapsed(double start) const;
    void writeClasses();
    void writeTables();
    void writeBlocks();
    void writeEntities();
    void writeObjects();
    void writeRaw(const OdDbDatabaseImpl::RawSection& raw);

    bool isSaved(const OdDbStub* stub) const
    {
        return isKept(stub) && !(m_r12 && (stub->m_flags & OdDbStub::kImplied));
    }
    // Saved, or an implied record whose content is written (model and paper
    // space of a Release 12 file have no record of their own, but entities).
    static bool isKept(const OdDbStub* stub)
    {
        return stub && stub->hasObject() && !stub->isErased() && !(stub->m_flags & OdDbStub::kNotSaved);
    }
    // The owner to write for a reference to owner: itself when it is
    // written, else the fallback.
    OdUInt64 writtenOwner(OdUInt64 owner, OdUInt64 fallback) const;
    // One object with its type line. nameOverride replaces the values of the
    // 2 and 3 groups (a BLOCK named as its record). ownerHandle: the owner to
    // write when the object's groups give none.
    void writeObject(const OdDbObject* object, OdUInt64 ownerHandle, const QString* nameOverride = nullptr);
    void writeObjectGroups(const OdDbObject* object, OdUInt64 ownerHandle, const QString* nameOverride);
    void writeEntity(const OdDbStub* stub, OdUInt64 ownerHandle);
    // Release 12 keeps a viewport's view in its extended data.
    void writeR12ViewportData(const OdDbObject* viewport);
    bool skipsEntry(const OdDxfGroupList& groups, size_t i) const;
    // A group of a text whose carets are written as "^ " (see OdDxfTextCodec).
    void writeCaretText(const OdDxfGroup& g)
    {
        if (g.kind() == OdDxfGroup::Kind::String && g.toString().contains(QLatin1Char('^')))
            m_w.writeString(g.code(), OdDxfTextCodec::escapeCarets(g.toString()));
        else
            m_w.write(g);
    }
    // What the writer asks of an object's class, found once per class.
    struct ClassKinds
    {
        bool table = false;
        bool dictionary = false;
        bool dimStyle = false;
        // Written in the OBJECTS section: neither an entity nor a table or
        // a record of one.
        bool object = false;
        // The type every object of the class writes; empty for proxies,
        // which each keep the name of what they stand for. Held here so
        // that threads writing many entities do not all count references
        // to the class's one text.
        QString typeName;
        // Which groups hold the text it shows, whose carets are written as
        // "^ " (see OdDxfTextCodec).
        OdDxfTextCodec::CaretText caretText = OdDxfTextCodec::CaretText::None;
    };
    const ClassKinds& kindsOf(const OdDbObject* object);

    OdDbDatabase* m_db;
    OdDbDatabaseImpl* m_impl;
    OdStreamBuf* m_stream;
    OdDb::DwgVersion m_version;
    bool m_r12;
    OdUInt64 m_namedObjects = 0;
    OdDxfTokenWriter m_w;
    int64_t m_flushed = 0;
    std::unordered_map<const OdRxClass*, ClassKinds> m_kinds;
    // A piece formatter opens each entity for read while it writes it, so
    // that it lends its groups read in place from the packed ones: the
    // threads then change no count of the texts all entities share, which
    // they would otherwise all wait for.
    bool m_lendsOpened = false;
    OdDxfGroupList m_lent;
};

DxfOut::DxfOut(const DxfOut& file, PieceFormatter)
    : m_db(file.m_db), m_impl(file.m_impl), m_stream(nullptr), m_version(file.m_version), m_r12(file.m_r12),
      m_namedObjects(file.m_namedObjects), m_lendsOpened(true)
{
    m_w.setTextCodec(file.m_w.textCodec());
    m_w.setPrecision(file.m_w.precision());
    if (file.m_w.isBinary()) {
        // The sentinel is the file's, not a piece's.
        m_w.setFormat(file.m_w.format());
        m_w.dropPending();
    }
}

const DxfOut::ClassKinds& DxfOut::kindsOf(const OdDbObject* object)
{
    const OdRxClass* cls = object->isA();
    const auto known = m_kinds.find(cls);
    if (known != m_kinds.end())
        return known->second;
    ClassKinds kinds;
    kinds.table = object->isKindOf(OdDbSymbolTable::desc());
    kinds.dictionary = object->isKindOf(OdDbDictionary::desc());
    kinds.dimStyle = object->isKindOf(OdDbDimStyleTableRecord::desc());
    kinds.object = !object->isKindOf(OdDbEntity::desc()) && !kinds.table
        && !object->isKindOf(OdDbSymbolTableRecord::desc());
    if (!object->isKindOf(OdDbProxyEntity::desc()) && !object->isKindOf(OdDbProxyObject::desc()))
        kinds.typeName = object->dxfName().qString();
    if (!kinds.typeName.isEmpty() && object->isKindOf(OdDbEntity::desc()))
        kinds.caretText = OdDxfTextCodec::caretText(kinds.typeName);
    return m_kinds.emplace(cls, std::move(kinds)).first->second;
}

OdUInt64 DxfOut::writtenOwner(OdUInt64 owner, OdUInt64 fallback) const
{
    if (owner == 0 || isSaved(m_impl->findStub(owner)))
        return owner;
    return fallback;
}

QByteArray DxfOut::codePage() const
{
    const int at = m_impl->m_headerIndex[OdDbHv::hv_DWGCODEPAGE];
    if (at >= 0 && !m_impl->m_header[at].groups.empty())
        return m_impl->m_header[at].groups.front().toString().toLatin1();
    return QByteArray("ANSI_1252");
}

void DxfOut::flush(bool force)
{
    // A piece's text stays with it until the piece is done.
    if (!m_stream || (!force && m_w.bytesWritten() - m_flushed < kFlushBytes))
        return;
    const QByteArrayView data = m_w.pendingData();
    m_flushed += data.size();
    putToStream(data);
    m_w.dropPending();
}

void DxfOut::putToStream(QByteArrayView data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const OdUInt32 chunk = OdUInt32(std::min<qsizetype>(data.size() - done, qsizetype(1) << 30));
        m_stream->putBytes(data.constData() + done, chunk);
        done += chunk;
    }
}

void DxfOut::section(const char* name)
{
    m_w.writeString(0, u"SECTION");
    m_w.writeString(2, QString::fromLatin1(name));
}

void DxfOut::endSection()
{
    m_w.writeString(0, u"ENDSEC");
    flush();
}

void DxfOut::run()
{
    QStringList standard = {QStringLiteral("HEADER"), QStringLiteral("CLASSES"), QStringLiteral("TABLES"),
                            QStringLiteral("BLOCKS"), QStringLiteral("ENTITIES"), QStringLiteral("OBJECTS")};
    if (m_r12) {
        standard.removeAll(QStringLiteral("CLASSES"));
        standard.removeAll(QStringLiteral("OBJECTS"));
    }
    // The file's order when it has every section this version needs in the
    // usual order; else the usual order, then the other sections.
    std::vector<QString> order;
    {
        QStringList seen;
        for (const QString& name : m_impl->m_sectionOrder)
            if (standard.contains(name))
                seen << name;
        if (seen == standard) {
            order = m_impl->m_sectionOrder;
        } else {
            for (const QString& name : standard)
                order.push_back(name);
            for (const QString& name : m_impl->m_sectionOrder)
                if (!standard.contains(name) && name != QLatin1String("CLASSES") && name != QLatin1String("OBJECTS"))
                    order.push_back(name);
        }
    }
    for (const QString& name : order) {
        if (m_r12 && (name == QLatin1String("CLASSES") || name == QLatin1String("OBJECTS")))
            continue;
        if (name == QLatin1String("HEADER"))
            writeHeader();
        else if (name == QLatin1String("CLASSES"))
            writeClasses();
        else if (name == QLatin1String("TABLES"))
            writeTables();
        else if (name == QLatin1String("BLOCKS"))
            writeBlocks();
        else if (name == QLatin1String("ENTITIES"))
            writeEntities();
        else if (name == QLatin1String("OBJECTS"))
            writeObjects();
        else if (!m_r12)
            if (const OdDbDatabaseImpl::RawSection* raw = m_impl->rawSection(name))
                writeRaw(*raw);
    }
    m_w.writeString(0, u"EOF");
    flush(true);
}

// ---- header ----

void DxfOut::writeHeader()
{
    section("HEADER");
    const QString versionName = QString::fromLatin1(oddbDxfVersionName(m_version));
    const bool sameVersion = m_version == m_impl->m_originalVersion;
    bool wroteVersion = false;
    bool wroteSeed = false;
    auto writeVersion = [&] {
        m_w.writeString(9, u"$ACADVER");
        m_w.writeString(1, versionName);
        wroteVersion = true;
    };
    auto writeSeed = [&] {
        m_w.writeString(9, u"$HANDSEED");
        m_w.writeHandle(5, m_db->handseed().value());
        wroteSeed = true;
    };
    if (m_impl->findHeaderVar(QStringLiteral("$ACADVER")) < 0)
        writeVersion();
    for (const OdDbDatabaseImpl::HeaderVar& var : m_impl->m_header) {
        if (var.id == OdDbHv::hv_CADVER) {
            // The file's own text when it named a version (a sub-release
            // stays); else the version's name.
            const QString text = var.groups.empty() ? QString() : var.groups.front().toString();
            if (sameVersion && text.startsWith(QLatin1String("AC1")) && text.size() == 6) {
                m_w.writeString(9, var.name);
                for (const OdDxfGroup& g : var.groups)
                    m_w.write(g);
                wroteVersion = true;
            } else {
                writeVersion();
            }
            continue;
        }
        if (var.id == OdDbHv::hv_HANDSEED) {
            writeSeed();
            continue;
        }
        if (var.id == OdDbHv::hv_TDUSRTIMER && !var.groups.empty()) {
            m_w.writeString(9, var.name);
            m_w.writeDouble(var.groups.front().code(), userTimerElapsed(var.groups.front().toDouble()));
            continue;
        }
        if (var.id >= 0) {
            const OdDbHv::VarDesc& d = OdDbHv::desc(var.id);
            if ((d.access & OdDbHv::kRuntime) || (!sameVersion && d.minVersion > m_version))
                continue;
        }
        m_w.writeString(9, var.name);
        const bool text = var.id >= 0 && OdDbHv::holdsText(var.id);
        for (const OdDxfGroup& g : var.groups) {
            if (text)
                writeCaretText(g);
            else
                m_w.write(g);
        }
    }
    // Old files without handles have no seed to write.
    if (!wroteSeed && !m_r12)
        writeSeed();
    (void)wroteVersion;
    endSection();
}

double DxfOut::userTimerElapsed(double start) const
{
    if (start < kOdDbUserTimerDateFloor)
        return start; // elapsed days already
    // Whole seconds: a drawing saved at once writes back what it read.
    auto wholeSeconds = [](double days) { return std::floor(std::max(days, 0.0) * 86400.0) / 86400.0; };
    const double now = OdDbDate(OdDbDate::kInitUniversalTime).julianFraction();
    const OdDbDatabaseImpl::UserTimerRead& read = m_impl->m_userTimer;
    if (read.read && start == read.start) {
        const int at = m_impl->m_headerIndex[OdDbHv::hv_USRTIMER];
        const bool running = at < 0 || m_impl->m_header[at].groups.empty() || m_impl->m_header[at].groups.front().toInt() != 0;
        return read.elapsed + (running ? wholeSeconds(now - read.at) : 0.0);
    }
    return wholeSeconds(now - start);
}

// ---- classes ----

void DxfOut::writeClasses()
{
    section("CLASSES");
    const OdDbDatabaseImpl::RawSection* raw = m_impl->rawSection(QStringLiteral("CLASSES"));
    const OdDxfGroupList defaults = raw ? OdDxfGroupList() : OdDbDatabaseImpl::defaultClasses();
    for (const OdDxfGroup& g : raw ? raw->groups : defaults) {
        // Instance counts came with 2004.
        if (g.code() == 91 && m_version < OdDb::vAC1018)
            continue;
        m_w.write(g);
    }
    endSection();
}

// ---- objects ----

bool DxfOut::skipsEntry(const OdDxfGroupList& groups, size_t i) const
{
    // A dictionary entry whose object is gone.
    if (groups[i].code() != 3 || i + 1 >= groups.size())
        return false;
    const OdDxfGroup& id = groups[i + 1];
    if (id.code() != 350 && id.code() != 360)
        return false;
    const OdDbStub* stub = m_impl->findStub(id.toHandle());
    return !isSaved(stub);
}

void DxfOut::writeObject(const OdDbObject* object, OdUInt64 ownerHandle, const QString* nameOverride)
{
    writeObjectGroups(object, ownerHandle, nameOverride);
    // A list unpacked for writing goes again: saving a large drawing does
    // not unpack all of it at once.
    OdDbObjectAccess::releaseUnpackedGroups(const_cast<OdDbObject*>(object));
}

void DxfOut::writeObjectGroups(const OdDbObject* object, OdUInt64 ownerHandle, const QString* nameOverride)
{
    const ClassKinds& kinds = kindsOf(object);
    if (kinds.typeName.isEmpty())
        m_w.writeString(0, object->dxfName().qString());
    else
        m_w.writeString(0, kinds.typeName);
    const bool isTable = kinds.table;
    const bool isDictionary = kinds.dictionary;
    // Groups are kept as objects of a class this library does not model, one
    // class for every such type: asked of each object.
    const OdDbProxyObject* proxy = kinds.typeName.isEmpty() ? OdDbProxyObject::cast(object).get() : nullptr;
    const bool isGroup = proxy && proxy->originalDxfName() == OdString("GROUP");

    OdDxfGroupList laid;
    const OdDxfGroupList* groups = &object->groups();
    const OdUInt64 handle = object->getDbHandle().value();
    if (!m_r12 && !object->hasSubclassMarkers()) {
        // An old file's object in its class's layout, with owner; the handle
        // is written below.
        laid = object->groupsInClassLayout();
        for (size_t k = 0; k < laid.size() && laid[k].code() != 100; ++k) {
            if (laid[k].code() == 5 || laid[k].code() == 105) {
                laid.erase(laid.begin() + std::ptrdiff_t(k));
                --k;
            } else if (laid[k].code() == 330 && laid[k].toHandle() == 0) {
                laid[k] = OdDxfGroup::fromHandle(330, ownerHandle);
            }
        }
        groups = &laid;
    }
    // Each section in the order the object's class writes, whatever order
    // the file it came from gave.
    OdDxfGroupList inOrder;
    if (object->groupsInStandardOrder(*groups, inOrder))
        groups = &inOrder;
    const OdDxfGroupList& list = *groups;
    const size_t n = list.size();

    // The head: handle and owner, added when the version needs them.
    bool hasHandle = false;
    bool hasOwner = false;
    const bool dimStyle = kinds.dimStyle;
    for (size_t i = 0; i < n && list[i].code() != 100; ++i) {
        if ((list[i].code() == 105 || (list[i].code() == 5 && !dimStyle))
            && list[i].kind() == OdDxfGroup::Kind::Handle)
            hasHandle = true;
        else if (list[i].code() == 330)
            hasOwner = true;
        else if (opensBlock(list[i]))
            while (i < n && !(list[i].code() == 102 && list[i].toString() == QLatin1String("}")))
                ++i;
    }
    bool ownerPending = !hasOwner && !m_r12;
    const int leading = object->leadingHandleCode();
    // Where the owner is not written, the object goes under the one it is
    // written with (its block, the named-objects dictionary); that dictionary
    // itself is owned by nothing, or a reader takes another for it.
    OdUInt64 fallbackOwner = ownerHandle ? ownerHandle : m_namedObjects;
    if (fallbackOwner == handle)
        fallbackOwner = 0;
    if (leading || (!hasHandle && !m_r12 && !isTable)) {
        m_w.writeHandle(leading ? leading : (dimStyle ? 105 : 5), handle);
        hasHandle = true;
        if (ownerPending) {
            m_w.writeHandle(330, ownerHandle);
            ownerPending = false;
        }
    }
    size_t i = 0;
    if (isTable && n > 0 && list[0].code() == 2) {
        m_w.write(list[0]);
        i = 1;
    }
    if (!hasHandle && !m_r12) {
        m_w.writeHandle(5, handle);
        if (ownerPending) {
            m_w.writeHandle(330, ownerHandle);
            ownerPending = false;
        }
    }
    bool inBlock = false;
    bool inHead = true;
    for (; i < n; ++i) {
        const OdDxfGroup& g = list[i];
        const int code = g.code();
        if (code == 100 || code == 1001)
            inHead = false;
        if (!m_r12 && inHead) {
            if (code == 102)
                inBlock = g.toString().startsWith(QLatin1Char('{'));
            if (g.kind() == OdDxfGroup::Kind::Handle && g.toHandle() != 0 && code >= 330 && code <= 369) {
                if (inBlock) {
                    // Reactors and extension dictionaries that are not written.
                    if (!isSaved(m_impl->findStub(g.toHandle())))
                        continue;
                } else if (code == 330) {
                    // No object owns itself (a damaged file's may claim to).
                    m_w.writeHandle(330, g.toHandle() == handle ? fallbackOwner
                                                                 : writtenOwner(g.toHandle(), fallbackOwner));
                    continue;
                }
            }
            // A DIMSTYLE's block name of an old file has a handle of its
            // own from 2000 on.
            if (dimStyle && code == 5 && g.kind() != OdDxfGroup::Kind::Handle)
                continue;
        }
        if (m_r12) {
            // Release 12 has no subclass markers, owners, brace blocks or
            // references by handle beyond the object's own.
            if (code == 102) {
                inBlock = g.toString().startsWith(QLatin1Char('{'));
                continue;
            }
            if (inBlock || code == 100 || (code >= 330 && code <= 369) || (code >= 390 && code <= 399)
                || code == 410)
                continue;
        }
        // A group lists its members: one that is not written (erased) is
        // left out of the list, where a reference to nothing would stand.
        if (isGroup && code == 340 && g.kind() == OdDxfGroup::Kind::Handle && !inHead
            && !isSaved(m_impl->findStub(g.toHandle())))
            continue;
        if (isDictionary && skipsEntry(list, i)) {
            ++i;
            continue;
        }
        if (nameOverride && (code == 2 || code == 3) && g.kind() == OdDxfGroup::Kind::String) {
            m_w.writeString(code, *nameOverride);
            continue;
        }
        // A reference to an object that is not written points at nothing
        // in the file: it is written as no reference.
        if (!m_r12 && g.kind() == OdDxfGroup::Kind::Handle && g.toHandle() != 0 && isReferenceCode(code)
            && !isSaved(m_impl->findStub(g.toHandle()))) {
            m_w.writeHandle(code, 0);
            continue;
        }
        if (OdDxfTextCodec::isCaretTextGroup(kinds.caretText, code))
            writeCaretText(g);
        else
            m_w.write(g);
        if (ownerPending && (code == 5 || code == 105)) {
            m_w.writeHandle(330, ownerHandle);
            ownerPending = false;
        }
    }
    (void)ownerPending;
    flush();
}

void DxfOut::writeEntity(const OdDbStub* stub, OdUInt64 ownerHandle)
{
    // An entity not made yet is read through a stand-in, not made.
    const bool unmade = stub->isUnmade();
    const OdDbRecordReader reader(unmade ? const_cast<OdDbStub*>(stub) : nullptr);
    const OdDbObjectPtr opened =
        m_lendsOpened && !unmade ? OdDbObjectId(const_cast<OdDbStub*>(stub)).openObject() : OdDbObjectPtr();
    const OdDbObject* entity = unmade ? reader.object() : stub->object();
    if (!entity)
        return;
    const OdDbLentGroups lending(unmade ? entity : opened.get(), m_lent);
    if (m_r12) {
        const QString type = entity->dxfName().qString();
        if (!isR12Entity(type))
            return;
        writeObject(entity, ownerHandle);
        if (type == QLatin1String("VIEWPORT"))
            writeR12ViewportData(entity);
    } else {
        writeObject(entity, ownerHandle);
    }
    OdDbObject::Extra* extra = OdDbObjectAccess::extra(const_cast<OdDbObject*>(entity), false);
    if (!extra)
        return;
    for (const OdDbStub* member : extra->sequence)
        if (isSaved(member))
            writeObject(member->object(), stub->m_handle);
    if (isSaved(extra->sequenceEnd))
        writeObject(extra->sequenceEnd->object(), stub->m_handle);
}

void DxfOut::writeR12ViewportData(const OdDbObject* viewport)
{
    const OdDxfGroupList& groups = viewport->groups();
    for (const OdDxfGroup& g : groups)
        if (g.code() == 1001 && g.toString() == QLatin1String("ACAD"))
            return; // a Release 12 file's viewport has its data already
    auto value = [&](int code, double fallback) {
        for (const OdDxfGroup& g : groups) {
            if (g.code() == 1001)
                break;
            if (g.code() == code)
                return g.kind() == OdDxfGroup::Kind::Point ? g.x() : g.isInteger() ? double(g.toInt()) : g.toDouble();
        }
        return fallback;
    };
    auto point = [&](int code, double x, double y, double z) {
        for (const OdDxfGroup& g : groups) {
            if (g.code() == 1001)
                break;
            if (g.code() == code && g.kind() == OdDxfGroup::Kind::Point)
                return OdDxfGroup::fromPoint(code, g.x(), g.y(), g.z());
        }
        return OdDxfGroup::fromPoint(code, x, y, z);
    };
    const OdDxfGroup target = point(17, 0, 0, 0);
    const OdDxfGroup direction = point(16, 0, 0, 1);
    const OdDxfGroup center = point(12, 0, 0, 0);
    const OdDxfGroup snapBase = point(13, 0, 0, 0);
    const OdDxfGroup snapSpacing = point(14, 1, 1, 0);
    const OdDxfGroup gridSpacing = point(15, 1, 1, 0);
    const int status = int(value(90, 0));
    m_w.writeString(1001, u"ACAD");
    m_w.writeString(1000, u"MVIEW");
    m_w.writeString(1002, u"{");
    m_w.writeInt(1070, 16);
    m_w.writePoint(1010, target.x(), target.y(), target.z());
    m_w.writePoint(1010, direction.x(), direction.y(), direction.z());
    m_w.writeDouble(1040, value(51, 0.0));
    m_w.writeDouble(1040, value(45, 1.0));
    m_w.writeDouble(1040, center.x());
    m_w.writeDouble(1040, center.y());
    m_w.writeDouble(1040, value(42, 50.0));
    m_w.writeDouble(1040, value(43, 0.0));
    m_w.writeDouble(1040, value(44, 0.0));
    m_w.writeInt(1070, status & 0x1F);
    m_w.writeInt(1070, int(value(72, 100)));
    m_w.writeInt(1070, 1);
    m_w.writeInt(1070, (status >> 5) & 3);
    m_w.writeInt(1070, (status & 0x8000) ? 1 : 0);
    m_w.writeInt(1070, (status & 0x80000) ? 1 : 0);
    m_w.writeInt(1070, (status & 0x10000) ? 1 : 0);
    m_w.writeInt(1070, 0);
    m_w.writeDouble(1040, value(50, 0.0));
    m_w.writeDouble(1040, snapBase.x());
    m_w.writeDouble(1040, snapBase.y());
    m_w.writeDouble(1040, snapSpacing.x());
    m_w.writeDouble(1040, snapSpacing.y());
    m_w.writeDouble(1040, gridSpacing.x());
    m_w.writeDouble(1040, gridSpacing.y());
    m_w.writeInt(1070, 0);
    m_w.writeString(1002, u"{");
    m_w.writeString(1002, u"}");
    m_w.writeString(1002, u"}");
}

// ---- tables ----

void DxfOut::writeTables()
{
    section("TABLES");
    for (const OdDbStub* tableStub : m_impl->m_tableOrder) {
        if (!isSaved(tableStub))
            continue;
        const OdDbSymbolTable* table = static_cast<const OdDbSymbolTable*>(tableStub->object());
        if (m_r12 && table->isKindOf(OdDbBlockTable::desc()))
            continue;
        writeObject(table, 0);
        for (const OdDbStub* record : table->recordStubs())
            if (isSaved(record))
                writeObject(record->object(), tableStub->m_handle);
        m_w.writeString(0, u"ENDTAB");
    }
    endSection();
}

// ---- blocks ----

void DxfOut::writeBlocks()
{
    section("BLOCKS");
    // Release 12 files have blocks but no block table: it may be implied.
    const OdDbStub* blockTable = m_impl->m_tables[OdDbDatabaseImpl::kBlockTable];
    if (blockTable && blockTable->hasObject()) {
        const OdDbStub* model = m_db->getModelSpaceId().stub();
        const OdDbStub* paper = m_db->getPaperSpaceId().stub();
        for (const OdDbStub* stub : static_cast<const OdDbSymbolTable*>(blockTable->object())->recordStubs()) {
            if (!isSaved(stub))
                continue;
            const OdDbBlockTableRecord* record = static_cast<const OdDbBlockTableRecord*>(stub->object());
            const OdDbStub* begin = record->blockBeginId().stub();
            const OdDbStub* end = record->blockEndId().stub();
            if (!isSaved(begin) || !isSaved(end))
                continue;
            const QString name = record->getName().qString();
            // Release 12 has one paper space: the blocks of other layouts go.
            if (m_r12 && stub != paper && stub != model && record->isLayout())
                continue;
            // A record whose name its groups do not give keeps the BLOCK's own.
            writeObject(begin->object(), stub->m_handle, m_r12 || name.isEmpty() ? nullptr : &name);
            if (stub != model && stub != paper)
                for (const OdDbStub* entity : record->entityStubs())
                    if (isSaved(entity))
                        writeEntity(entity, stub->m_handle);
            writeObject(end->object(), stub->m_handle);
        }
    }
    endSection();
}

// ---- entities ----

void DxfOut::writeEntities()
{
    section("ENTITIES");
    const OdDbStub* modelStub = m_db->getModelSpaceId().stub();
    const OdDbStub* paperStub = m_db->getPaperSpaceId().stub();
    static const std::vector<OdDbStub*> kNone;
    // The spaces of a Release 12 file or of a file of entities only are
    // implied records: their entities are written all the same.
    const std::vector<OdDbStub*>& model =
        isKept(modelStub) ? static_cast<const OdDbBlockTableRecord*>(modelStub->object())->entityStubs() : kNone;
    const std::vector<OdDbStub*>& paper =
        isKept(paperStub) ? static_cast<const OdDbBlockTableRecord*>(paperStub->object())->entityStubs() : kNone;
    const Spaces spaces{model, paper, modelStub ? modelStub->m_handle : 0, paperStub ? paperStub->m_handle : 0};
    const unsigned chosen = g_writeThreads.load(std::memory_order_relaxed);
    const unsigned threads = std::min(chosen ? chosen : odUsableCores(), kMostWriteThreads);
    if (threads > 1 && model.size() + paper.size() >= 2 * kPieceEntities)
        writeEntitiesOnThreads(spaces, threads);
    else
        writeMerged(spaces, 0, 0, model.size(), paper.size());
    endSection();
}

void DxfOut::writeMerged(const Spaces& spaces, size_t m, size_t p, size_t mEnd, size_t pEnd)
{
    while (m < mEnd || p < pEnd) {
        const bool takeModel = p >= pEnd || (m < mEnd && spaces.model[m]->m_serial < spaces.paper[p]->m_serial);
        const OdDbStub* stub = takeModel ? spaces.model[m++] : spaces.paper[p++];
        if (isSaved(stub))
            writeEntity(stub, takeModel ? spaces.modelOwner : spaces.paperOwner);
    }
}

namespace {

// How many of the first `count` entities of both spaces' merge come from
// model space (the rest from paper space): found by halving, so cutting the
// merge into pieces touches few entities.
size_t modelShareOfMerge(const std::vector<OdDbStub*>& model, const std::vector<OdDbStub*>& paper, size_t count)
{
    size_t low = count > paper.size() ? count - paper.size() : 0;
    size_t high = std::min(count, model.size());
    while (low < high) {
        const size_t m = (low + high) / 2;
        const size_t p = count - m;
        // Too few from model space while its next entity came before the
        // last one taken from paper space.
        if (p > 0 && m < model.size() && model[m]->m_serial < paper[p - 1]->m_serial)
            low = m + 1;
        else
            high = m;
    }
    return low;
}

} // namespace

void DxfOut::writeEntitiesOnThreads(const Spaces& spaces, unsigned threads)
{
    // What is laid out before the entities goes first.
    flush(true);
    std::vector<std::unique_ptr<DxfOut>> formatters;
    for (unsigned t = 0; t < threads; ++t)
        formatters.push_back(std::make_unique<DxfOut>(*this, PieceFormatter{}));
    const size_t total = spaces.model.size() + spaces.paper.size();
    const size_t pieces = (total + kPieceEntities - 1) / kPieceEntities;
    odDxfWriteOrderedPieces(
        pieces, threads,
        [&](unsigned worker, size_t piece, QByteArray& bytes) {
            const size_t begin = piece * kPieceEntities;
            const size_t end = std::min(begin + kPieceEntities, total);
            const size_t m = modelShareOfMerge(spaces.model, spaces.paper, begin);
            const size_t mEnd = modelShareOfMerge(spaces.model, spaces.paper, end);
            formatters[worker]->formatPiece(spaces, m, begin - m, mEnd, end - mEnd, bytes);
        },
        [&](const QByteArray& bytes) { putToStream(bytes); });
}

void DxfOut::formatPiece(const Spaces& spaces, size_t m, size_t p, size_t mEnd, size_t pEnd, QByteArray& bytes)
{
    writeMerged(spaces, m, p, mEnd, pEnd);
    m_w.swapPending(bytes);
}

// ---- objects ----

void DxfOut::writeObjects()
{
    section("OBJECTS");
    const OdDbStub* nod = m_impl->m_namedObjects;
    if (isSaved(nod))
        writeObject(nod->object(), 0);
    for (const OdDbStub& stub : m_impl->m_stubs) {
        if (&stub == nod || !isSaved(&stub))
            continue;
        // Entities (most not made yet) are written with their blocks.
        const OdRxClass* type = stub.objectClass();
        if (!type || type->isDerivedFrom(OdDbEntity::desc()))
            continue;
        const OdDbObject* object = stub.object();
        if (!kindsOf(object).object)
            continue;
        writeObject(object, m_impl->m_namedObjects ? m_impl->m_namedObjects->m_handle : 0);
    }
    endSection();
}

void DxfOut::writeRaw(const OdDbDatabaseImpl::RawSection& raw)
{
    section(raw.name.toLatin1().constData());
    for (const OdDxfGroup& g : raw.groups)
        m_w.write(g);
    endSection();
}

// Hands what the writer gives on to a file being saved; the first refusal
// stops the writing of the rest.
class SaveFileStream : public OdStreamBuf
{
public:
    SaveFileStream(QSaveFile& file, const OdString& fileName) : m_file(file), m_fileName(fileName) {}

    bool failed() const { return m_failed; }

    OdString fileName() override { return m_fileName; }
    OdUInt64 tell() override { return OdUInt64(m_file.pos()); }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override
    {
        OdInt64 to = offset;
        if (from == OdDb::kSeekFromCurrent)
            to += m_file.pos();
        else if (from == OdDb::kSeekFromEnd)
            to += m_file.size();
        if (to < 0 || !m_file.seek(to))
            throw OdError(eInvalidInput);
        return OdUInt64(to);
    }
    OdUInt64 length() override { return OdUInt64(m_file.size()); }
    void getBytes(void*, OdUInt32) override { throw OdError(eNotApplicable); }
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        if (m_failed)
            return;
        if (m_file.write(static_cast<const char*>(buffer), qint64(count)) != qint64(count)) {
            m_failed = true;
            throw OdError(eFileWriteError, OdString(m_file.errorString()));
        }
        startWriteBack(false);
    }

    // Hands what is written so far to the disk without waiting for it, a
    // large stretch at a time: the one sync of the commit then finds little
    // left to wait for. all: whatever is written, however little.
    void startWriteBack(bool all)
    {
#ifdef __linux__
        const qint64 at = m_file.pos();
        if (at - m_handedToDisk < (all ? 1 : kWriteBackBytes) || !m_file.flush())
            return;
        // Only a hint: a refusal leaves it all to the commit's sync.
        ::sync_file_range(m_file.handle(), m_handedToDisk, at - m_handedToDisk, SYNC_FILE_RANGE_WRITE);
        m_handedToDisk = at;
#else
        (void)all;
#endif
    }

private:
    // A few megabytes: the disk keeps busy while the rest is formatted.
    static constexpr qint64 kWriteBackBytes = qint64(8) << 20;

    QSaveFile& m_file;
    OdString m_fileName;
    bool m_failed = false;
    qint64 m_handedToDisk = 0;
};

// The file a save replaces, held open across the commit: its blocks are
// then given back by the system when this lets it go, not within the
// rename. Freeing a large file's blocks takes long on some disks, and the
// save has nothing left to wait for then, so it is let go on a thread of
// its own.
class ReplacedFile
{
public:
    explicit ReplacedFile(const QString& path)
    {
#ifdef __linux__
        // Without waiting, whatever the path is; only a plain file is held.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat status = {};
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)))
            ::close(std::exchange(m_fd, -1));
#else
        (void)path;
#endif
    }
    ~ReplacedFile()
    {
#ifdef __linux__
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // After the commit: lets the old file go in the background.
    void releaseLater()
    {
#ifdef __linux__
        if (m_fd < 0)
            return;
        const int fd = std::exchange(m_fd, -1);
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd);
        }
#endif
    }

private:
    int m_fd = -1;
};

OdDb::DwgVersion checkedVersion(const OdDbDatabase* db, OdDb::SaveType type, OdDb::DwgVersion version)
{
    if (type == OdDb::kDwg)
        throw OdError(eNotImplementedYet,
                      OdString("DWG files cannot be written by this build; save the drawing as DXF."));
    if (type != OdDb::kDxf && type != OdDb::kDxb)
        throw OdError(eNotImplementedYet, OdString("Files of this type cannot be written; save the drawing as DXF."));
    if (version == OdDb::kDHL_Unknown)
        version = db->originalFileVersion();
    // Every version read is written, in itself or the nearest one written:
    // older than R12 as R12 (2018 reads as 2013 and keeps its own name).
    static const OdDb::DwgVersion kWritten[] = {OdDb::vAC1009, OdDb::vAC1012, OdDb::vAC1014, OdDb::vAC1015,
                                                OdDb::vAC1018, OdDb::vAC1021, OdDb::vAC1024, OdDb::vAC1027};
    OdDb::DwgVersion nearest = kWritten[0];
    for (OdDb::DwgVersion written : kWritten)
        if (written <= version)
            nearest = written;
    return nearest;
}

} // namespace

QStringList oddbDxfLeftOut(const OdDbDatabase* db, OdDb::DwgVersion version)
{
    QStringList leftOut;
    if (!db)
        return leftOut;
    const OdDb::DwgVersion target = checkedVersion(db, OdDb::kDxf, version);
    if (target >= OdDb::vAC1012)
        return leftOut;
    // Release 12: the entities of kinds it has no place for, and the sheets
    // beyond the current one.
    const auto kept = [](const OdDbStub* stub) {
        return stub && stub->hasObject() && !stub->isErased() && !(stub->m_flags & OdDbStub::kNotSaved);
    };
    std::map<QString, int> entities;
    QStringList sheets;
    OdDbBlockTablePtr table = OdDbBlockTable::cast(db->getBlockTableId().openObject());
    if (table.isNull())
        return leftOut;
    const OdDbStub* model = db->getModelSpaceId().stub();
    const OdDbStub* paper = db->getPaperSpaceId().stub();
    for (const OdDbStub* stub : table->recordStubs()) {
        if (!kept(stub))
            continue;
        const OdDbBlockTableRecord* record = static_cast<const OdDbBlockTableRecord*>(stub->object());
        if (stub != paper && stub != model && record->isLayout()) {
            OdDbLayoutPtr layout = OdDbLayout::cast(record->getLayoutId().openObject());
            bool empty = true;
            for (const OdDbStub* entity : record->entityStubs())
                empty = empty && !kept(entity);
            if (!empty)
                sheets << (layout.isNull() ? record->getName().qString() : layout->getLayoutName().qString());
            continue;
        }
        for (const OdDbStub* entity : record->entityStubs()) {
            if (!kept(entity))
                continue;
            const OdDbRecordReader reader(entity->isUnmade() ? const_cast<OdDbStub*>(entity) : nullptr);
            const OdDbObject* object = entity->isUnmade() ? reader.object() : entity->object();
            if (!object)
                continue;
            const QString type = object->dxfName().qString();
            if (!isR12Entity(type))
                ++entities[type];
        }
    }
    for (const auto& [type, count] : entities)
        leftOut << QStringLiteral("%1 %2").arg(count).arg(type);
    if (!sheets.isEmpty())
        leftOut << QStringLiteral("the sheets %1 with what is on them").arg(sheets.join(QStringLiteral(", ")));
    return leftOut;
}

unsigned oddbSetDxfWriteThreads(unsigned threads)
{
    return g_writeThreads.exchange(threads);
}

void OdDbDatabase::writeFile(OdStreamBuf* stream, OdDb::SaveType type, OdDb::DwgVersion version, bool,
                             int dxfPrecision)
{
    if (!stream)
        throw OdError(eNullObjectPointer);
    const OdDb::DwgVersion target = checkedVersion(this, type, version);
    if (!m_pImpl->m_tables[OdDbDatabaseImpl::kBlockTable])
        throw OdError(eNoDatabase, OdString("The database is empty: it was neither created nor read."));
    DxfOut out(this, stream, target, dxfPrecision, type == OdDb::kDxb);
    out.run();
}

void OdDbDatabase::writeFile(const OdString& fileName, OdDb::SaveType type, OdDb::DwgVersion version,
                             int dxfPrecision)
{
    const OdDb::DwgVersion target = checkedVersion(this, type, version);
    // QSaveFile would write bytes that are not UTF-8 as the replacement
    // character's, beside the file named: such a name is refused here.
    if (HmFileName::HasUndecodedBytes(fileName.qString()))
        throw OdError_CantOpenFile(fileName);
    // Written in large pieces straight to a temporary file beside the
    // drawing, which replaces it only once all is written.
    QSaveFile file(fileName.qString());
    if (!file.open(QIODevice::WriteOnly))
        throw OdError_CantOpenFile(fileName);
    OdStaticRxObject<SaveFileStream> stream(file, fileName);
    writeFile(&stream, type, target, false, dxfPrecision);
    if (!stream.failed())
        stream.startWriteBack(true);
    ReplacedFile replaced(fileName.qString());
    if (stream.failed() || !file.commit())
        throw OdError(eFileWriteError, OdString(file.errorString()));
    replaced.releaseLater();
}
