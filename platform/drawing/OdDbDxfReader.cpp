// Reading a DXF file into a database: sections, objects by DXF name,
// containers built from the file's structure and owners, handles for objects
// the file gives none. What real writers get wrong (values out of range,
// empty or repeated handles, missing records, tables and owners) is repaired
// and each repair reported; a file whose structure cannot be followed is an
// OdError that names the line, and the database is then left empty, never
// half read.

#include "drawing/OdDbDatabase.h"
#include "drawing/HmRegularFile.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbFileCheck.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbObjectArena.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfObjectPrefetch.h"
#include "drawing/OdDxfParallelSection.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdDxfStringPool.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBytes.h"
#include "drawing/OdLargeBlock.h"
#include "drawing/OdLargeBuffer.h"
#include "drawing/OdMappedRelease.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

namespace {

// Told how many bytes of the file are read, now and then.
using DxfProgress = std::function<void(size_t)>;
// Told that the bytes before an offset are read for good: their owner may
// give their memory back, so that a large file is not held whole beside the
// drawing made of it.
using DxfRelease = std::function<void(size_t)>;
// Bytes read between two releases: few calls, little held.
constexpr size_t kReleaseStep = size_t(8) << 20;

// While a file is read, objects it gives no handle, and records the reader
// makes, get handles from here; they are renumbered after the largest handle
// of the file once it is all read, so they never take a handle the file uses
// later.
constexpr OdUInt64 kTemporaryHandles = kOdDbHandleLimit;
// Room is made ahead for one entity in this many bytes of the file: the
// smallest entities of a drawing of many (a LINE with its handle, owner,
// layer and points) take more than that.
constexpr size_t kLeastEntityBytes = 64;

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

// The name a record's type or a dictionary's entry is kept and saved under:
// a control character (a NUL, a line end) has no place in a name and would
// not read back from the saved copy as it was (it is written as a caret
// pair), so each becomes "_".
QString keptName(const QString& name)
{
    QString kept = name;
    for (QChar& ch : kept)
        if (ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return kept;
}

const int kLineWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

bool isValidLineWeight(int64_t v)
{
    if (v == -1 || v == -2 || v == -3)
        return true;
    for (int w : kLineWeights)
        if (w == v)
            return true;
    return false;
}

// The standard line weight nearest to v.
int nearestLineWeight(int64_t v)
{
    int best = 0;
    for (int w : kLineWeights)
        if (std::llabs(v - w) < std::llabs(v - best))
            best = w;
    return best;
}

// A value that no drawing can hold, with the value that replaces it; what is
// empty when the value is fine. entity: the group belongs to an entity (group
// 60 of an entity is its visibility, of a VPORT record a set of flags).
struct BadValue
{
    QString what;
    QString fix;
    OdDxfGroup replacement;
};

BadValue badValue(const OdDxfGroup& g, bool entity)
{
    switch (g.kind()) {
    case OdDxfGroup::Kind::Double:
        if (!std::isfinite(g.toDouble()))
            return {QStringLiteral("group code %1 holds a real that is not a number").arg(g.code()),
                    QStringLiteral("it is set to 0"), OdDxfGroup::fromDouble(g.code(), 0.0)};
        return {};
    case OdDxfGroup::Kind::Point:
        if (!std::isfinite(g.x()) || !std::isfinite(g.y()) || !std::isfinite(g.z()))
            return {QStringLiteral("group code %1 holds a point that is not a number").arg(g.code()),
                    QStringLiteral("it is set to the origin"), OdDxfGroup::fromPoint(g.code(), 0.0, 0.0, 0.0)};
        return {};
    case OdDxfGroup::Kind::String:
    case OdDxfGroup::Kind::Binary:
    case OdDxfGroup::Kind::Handle:
    case OdDxfGroup::Kind::None:
        return {};
    default:
        break;
    }
    switch (g.code()) {
    case 62:
        if (g.toInt() < -257 || g.toInt() > 257)
            return {QStringLiteral("colour %1 is out of range").arg(g.toInt()), QStringLiteral("it is set to ByLayer"),
                    OdDxfGroup::fromInteger(62, g.kind(), 256)};
        return {};
    case 370:
        if (!isValidLineWeight(g.toInt())) {
            const int weight = nearestLineWeight(g.toInt());
            return {QStringLiteral("line weight %1 is out of range").arg(g.toInt()),
                    QStringLiteral("it is set to %1").arg(weight), OdDxfGroup::fromInteger(370, g.kind(), weight)};
        }
        return {};
    case 60:
        if (entity && (g.toInt() < 0 || g.toInt() > 1))
            return {QStringLiteral("visibility %1 is out of range").arg(g.toInt()),
                    QStringLiteral("the entity is invisible"), OdDxfGroup::fromInteger(60, g.kind(), 1)};
        return {};
    default:
        return {};
    }
}

// The X of a point whose Y does not follow at once (old files give a line's
// points as 10, 11, 20, 21): read as a single value, it would be written so.
inline bool isLoneCoordinate(const OdDxfGroup& g)
{
    return g.kind() == OdDxfGroup::Kind::Double && g.code() < 1000 && OdDxfGroup::isPointCode(g.code());
}

// Joins each lone X with the lone Y and Z of its point found after it
// (before the next X of that code), so each point is one group at the place
// of its X and is written whole.
void joinLoneCoordinates(OdDxfGroupList& groups)
{
    for (size_t i = 1; i < groups.size(); ++i) {
        if (!isLoneCoordinate(groups[i]))
            continue;
        const int code = groups[i].code();
        auto find = [&](int wanted) -> size_t {
            for (size_t j = i + 1; j < groups.size(); ++j) {
                if (groups[j].code() == code)
                    return 0;
                if (groups[j].code() == wanted && groups[j].kind() == OdDxfGroup::Kind::Double)
                    return j;
            }
            return 0;
        };
        const size_t y = find(code + 10);
        if (!y)
            continue;
        const size_t z = find(code + 20);
        const uint32_t line = groups[i].line();
        const double x = groups[i].toDouble();
        groups[i] = z ? OdDxfGroup::fromPoint(code, x, groups[y].toDouble(), groups[z].toDouble())
                      : OdDxfGroup::fromPoint2d(code, x, groups[y].toDouble());
        groups[i].setLine(line);
        for (size_t gone : {std::max(y, z), std::min(y, z)})
            if (gone)
                groups.erase(groups.begin() + std::ptrdiff_t(gone));
    }
}

// The quick test of every value read: true for the few that need a look.
inline bool mayBeBad(const OdDxfGroup& g, bool entity)
{
    switch (g.kind()) {
    case OdDxfGroup::Kind::Double:
        return !std::isfinite(g.toDouble()) || isLoneCoordinate(g);
    case OdDxfGroup::Kind::Point:
        return !std::isfinite(g.x()) || !std::isfinite(g.y()) || !std::isfinite(g.z());
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
    case OdDxfGroup::Kind::Int32:
    case OdDxfGroup::Kind::Int64:
    case OdDxfGroup::Kind::Bool:
        return g.code() == 62 || g.code() == 370 || (g.code() == 60 && entity);
    default:
        return false;
    }
}

// What a type means to the reading of ENTITIES, blocks and objects.
// Record: the name of a table record, which no entity has.
enum class EntityRole : uint8_t { Plain, Text, Insert, Polyline, SequenceEnd, Attribute, Vertex, Structural, Record };

EntityRole entityRole(const QString& type)
{
    switch (type.size()) {
    case 3:
        if (type == QLatin1String("UCS"))
            return EntityRole::Record;
        break;
    case 4:
        if (type == QLatin1String("TEXT"))
            return EntityRole::Text;
        if (type == QLatin1String("VIEW"))
            return EntityRole::Record;
        break;
    case 5:
        if (type == QLatin1String("TABLE") || type == QLatin1String("BLOCK"))
            return EntityRole::Structural;
        if (type == QLatin1String("LAYER") || type == QLatin1String("LTYPE") || type == QLatin1String("STYLE")
            || type == QLatin1String("VPORT") || type == QLatin1String("APPID"))
            return EntityRole::Record;
        break;
    case 6:
        if (type == QLatin1String("ATTDEF"))
            return EntityRole::Text;
        if (type == QLatin1String("INSERT"))
            return EntityRole::Insert;
        if (type == QLatin1String("SEQEND"))
            return EntityRole::SequenceEnd;
        if (type == QLatin1String("ATTRIB"))
            return EntityRole::Attribute;
        if (type == QLatin1String("VERTEX"))
            return EntityRole::Vertex;
        if (type == QLatin1String("ENDTAB") || type == QLatin1String("ENDBLK"))
            return EntityRole::Structural;
        break;
    case 7:
        if (type == QLatin1String("SECTION"))
            return EntityRole::Structural;
        break;
    case 8:
        if (type == QLatin1String("POLYLINE"))
            return EntityRole::Polyline;
        if (type == QLatin1String("DIMSTYLE"))
            return EntityRole::Record;
        break;
    case 12:
        if (type == QLatin1String("BLOCK_RECORD"))
            return EntityRole::Record;
        break;
    default:
        break;
    }
    return EntityRole::Plain;
}

// Class look-ups by DXF name: the registry is read by several threads at
// once while a large section is read.
std::mutex g_classLookup;

OdRxClass* lookUpClass(const QString& type, bool inTables)
{
    OdRxClass* cls = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_classLookup);
        cls = OdDbClasses::classForDxfName(type);
    }
    // Records are read inside their tables only.
    if (cls && cls->isDerivedFrom(OdDbSymbolTableRecord::desc()) && !inTables)
        cls = nullptr;
    return cls;
}

// The object's own handle among its groups: group 5, or 105 in dimension
// styles, whose group 5 is a block's name in files before 2000. The leading
// handle group is the record's: not kept twice; one that holds no handle goes.
struct OwnHandle
{
    OdUInt64 handle = 0;
    size_t first = 1;  // the first group the object keeps
    size_t dropAt = 0;  // a group left out, 0 for none
    size_t badAt = 0;  // a handle group that holds no handle, 0 for none
    int leading = 0;
};

OwnHandle ownHandle(const OdDxfGroupList& groups, bool dimStyle)
{
    OwnHandle own;
    for (size_t i = 1; i < groups.size(); ++i) {
        const OdDxfGroup& g = groups[i];
        const int code = g.code();
        if (code == 100)
            break;
        if (code == 105 || (code == 5 && !dimStyle)) {
            if (g.kind() == OdDxfGroup::Kind::Handle && g.toHandle() != 0) {
                own.handle = g.toHandle();
            } else {
                own.badAt = i;
                own.dropAt = i;
            }
            if (i == 1) {
                own.leading = code;
                own.first = 2;
                own.dropAt = 0;
            }
            break;
        }
    }
    return own;
}

bool hasSubclassMarker(const OdDxfGroupList& groups)
{
    return std::any_of(groups.begin() + 1, groups.end(), [](const OdDxfGroup& g) { return g.code() == 100; });
}

bool saysAttributesFollow(const OdDxfGroupList& groups)
{
    return std::any_of(groups.begin() + 1, groups.end(),
                       [](const OdDxfGroup& g) { return g.code() == 66 && g.toInt() != 0; });
}

// Whether an entity of that role may be left unmade until first opened:
// every one but those that lead or follow in a sequence (a polyline and its
// vertices, a reference and its attributes), which the read links together.
bool mayWaitUnmade(EntityRole role, bool attributesFollow)
{
    return (role == EntityRole::Plain || role == EntityRole::Text || role == EntityRole::Insert) && !attributesFollow;
}

// A text group's caret pairs to the characters they stand for.
void decodeCaretGroup(OdDxfGroup& g)
{
    // Looked at in place: most texts have no caret, and a copy would touch
    // the count of a pooled text that other threads share.
    if (g.kind() != OdDxfGroup::Kind::String || !g.toString().contains(QLatin1Char('^')))
        return;
    QString text = g.toString();
    if (!OdDxfTextCodec::decodeCarets(text))
        return;
    const uint32_t line = g.line();
    g = OdDxfGroup::fromString(g.code(), std::move(text));
    g.setLine(line);
}

// The caret pairs of the text an entity shows, decoded where it is read: once
// for each object, on whichever thread takes it.
void decodeCaretText(OdDxfGroupList& groups, OdDxfTextCodec::CaretText kind)
{
    if (kind == OdDxfTextCodec::CaretText::None)
        return;
    for (size_t i = 1; i < groups.size(); ++i)
        if (OdDxfTextCodec::isCaretTextGroup(kind, groups[i].code()))
            decodeCaretGroup(groups[i]);
}

// What the threads reading a large section of entities do for each entity:
// find its class and handle, make it in their lane of the database's arena
// and pack its groups in their lane of its packed groups. Anything that may
// need a repair, or is not an entity, is left to the joining thread as it is.
class DxfEntityPreparer final : public OdDxfObjectPreparer
{
public:
    DxfEntityPreparer(OdDxfGroupPack& pack, OdDbObjectArena* arena, const QHash<QString, OdRxClass*>& known)
        : m_pack(pack), m_arena(arena)
    {
        for (QHash<QString, OdRxClass*>& cache : m_classes)
            cache = known;
    }

    bool prepare(OdDxfGroupList& groups, std::size_t lane, OdDxfReadyObject& ready) override
    {
        const QString& type = groups.front().toString();
        const TypeFacts& facts = factsFor(lane, type);
        const EntityRole role = facts.role;
        if (role == EntityRole::Structural || role == EntityRole::Record)
            return false;
        for (size_t i = 1; i < groups.size(); ++i)
            if (groups[i].kind() == OdDxfGroup::Kind::None || mayBeBad(groups[i], true))
                return false;
        OdRxClass* cls = facts.cls;
        if (cls) {
            bool entity = facts.entity;
            if (facts.shared) {
                if (OdRxClass* refined = OdDbEntityClasses::classForGroups(type, groups)) {
                    cls = refined;
                    // Entities of a shared name come in runs of one class:
                    // the verdict of the last class spares three walks up the
                    // class tree for each.
                    LastClass& last = m_last[lane];
                    if (cls != last.cls) {
                        last.cls = cls;
                        last.entity = makesEntities(cls);
                    }
                    entity = last.entity;
                }
            }
            if (!entity)
                return false;
        }
        const OwnHandle own = ownHandle(groups, facts.dimStyle);
        if (own.badAt)
            return false;
        // Nothing below leaves the object to the joining thread, which would
        // decode it again.
        decodeCaretText(groups, facts.caretText);
        ready.rxClass = cls;
        ready.handle = own.handle;
        ready.leading = own.leading;
        ready.owner = OdDbObject::ownerHandleIn(groups.data() + 1, groups.size() - 1);
        ready.subclassed = hasSubclassMarker(groups);
        ready.role = uint8_t(role);
        ready.attributes = role == EntityRole::Insert && saysAttributesFollow(groups);
        ready.packed = m_pack.packInLane(lane, groups.data() + own.first, groups.size() - own.first);
        // Made when first opened (see DxfIn::bindUnmadeEntity).
        if (cls && mayWaitUnmade(role, ready.attributes)) {
            ready.head = std::move(groups.front());
            return true;
        }
        {
            // Made where the thread's lane of the database's arena puts it.
            const OdDbObjectArena::Scope scope(m_arena, lane);
            if (cls) {
                ready.made = cls->create();
            } else {
                OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
                proxy->setOriginalDxfName(keptName(type));
                ready.made = proxy;
            }
        }
        ready.head = std::move(groups.front());
        return true;
    }

    // Adds what the lanes learnt of classes to cache.
    void learnInto(QHash<QString, OdRxClass*>& cache) const
    {
        for (const QHash<QString, OdRxClass*>& lane : m_classes)
            for (auto it = lane.constBegin(); it != lane.constEnd(); ++it)
                if (!cache.contains(it.key()))
                    cache.insert(it.key(), it.value());
    }

private:
    // Whether a class makes entities that may be read on the lanes.
    static bool makesEntities(const OdRxClass* cls)
    {
        return cls->isDerivedFrom(OdDbEntity::desc()) && !cls->isDerivedFrom(OdDbBlockBegin::desc())
            && !cls->isDerivedFrom(OdDbBlockEnd::desc());
    }

    // What the reading makes of a type, worked out once per lane.
    struct TypeFacts
    {
        QString type;  // held, so that its characters are not another's while kept
        OdRxClass* cls = nullptr;
        EntityRole role = EntityRole::Plain;
        bool filled = false;
        bool entity = false;  // cls makes entities read on the lanes
        bool shared = false;  // the groups may choose another class
        bool dimStyle = false;
        OdDxfTextCodec::CaretText caretText = OdDxfTextCodec::CaretText::None;
    };
    static constexpr std::size_t kTypeSlots = 16;
    struct alignas(64) LaneTypes
    {
        TypeFacts byAddress[kTypeSlots];
    };

    // The facts of type, found by its characters' address: types are pooled
    // names, one copy of each per reading thread.
    const TypeFacts& factsFor(std::size_t lane, const QString& type)
    {
        TypeFacts& facts = m_types[lane].byAddress[(reinterpret_cast<std::uintptr_t>(type.constData()) >> 4) % kTypeSlots];
        if (facts.filled && facts.type.constData() == type.constData() && facts.type.size() == type.size())
            return facts;
        facts = TypeFacts();
        facts.type = type;
        facts.filled = true;
        facts.role = entityRole(type);
        if (facts.role == EntityRole::Structural || facts.role == EntityRole::Record)
            return facts;
        QHash<QString, OdRxClass*>& cache = m_classes[lane];
        auto cached = cache.constFind(type);
        if (cached == cache.constEnd())
            cached = cache.insert(type, lookUpClass(type, false));
        facts.cls = cached.value();
        facts.entity = facts.cls && makesEntities(facts.cls);
        facts.shared = facts.cls && OdDbEntityClasses::sharesDxfName(type);
        facts.dimStyle = type == QLatin1String("DIMSTYLE");
        facts.caretText = OdDxfTextCodec::caretText(type);
        return facts;
    }

    // A lane's last class of a shared name and whether it makes entities
    // that may be read here; each lane apart from the others' cache lines.
    struct alignas(64) LastClass
    {
        const OdRxClass* cls = nullptr;
        bool entity = false;
    };
    OdDxfGroupPack& m_pack;
    OdDbObjectArena* m_arena;
    QHash<QString, OdRxClass*> m_classes[OdDxfGroupPack::kLanes];
    LaneTypes m_types[OdDxfGroupPack::kLanes];
    LastClass m_last[OdDxfGroupPack::kLanes];
};

class DxfIn
{
public:
    DxfIn(OdDbDatabase* db, const char* data, size_t size, bool recover, OdDbAuditInfo* info,
          const DxfProgress& progress, const DxfRelease& release)
        : m_db(db), m_impl(OdDbDatabaseImpl::get(db)), m_tokens(data, size), m_recover(recover), m_info(info),
          m_progress(progress), m_release(release), m_progressStep(std::max<size_t>(size / 128, 1 << 16)),
          m_data(data), m_size(size)
    {
        m_tokens.setStringPool(m_impl->m_strings);
        // Room for the handles of the largest drawings that size holds; pages
        // never reached are never touched.
        m_impl->reserve(size / 64);
        m_impl->m_nextHandle = kTemporaryHandles;
    }

    void run();

    // A repair made before the reading (what, and how it was mended).
    void repairedBefore(const QString& what, const QString& fix) { reportPlaced(what, fix); }

private:
    void readSections();
    enum class Where { Tables, Blocks, Entities, Objects };

    struct Complex
    {
        OdDbObject* parent = nullptr;
        QString memberType; // ATTRIB or VERTEX
        EntityRole memberRole = EntityRole::Plain;
        int64_t line = 0;
    };

    void readHeader();
    // keep: false for a section that is dropped.
    void readRaw(const QString& name, bool keep);
    void readTables();
    void readBlocks();
    void readEntities();
    void readObjects();
    void finish(int64_t eofLine);

    // The next object of a section into m_scratch; false at ENDSEC.
    bool nextObject();
    // While one lives, a large section's objects are read on several
    // threads (see OdDxfParallelSection), or read ahead on another thread
    // (see OdDxfObjectPrefetch).
    struct ReadAhead
    {
        explicit ReadAhead(DxfIn& in) : in(in)
        {
            in.m_preparer = std::make_unique<DxfEntityPreparer>(in.m_impl->m_packedGroups, in.m_impl->m_objectArena,
                                                                in.m_classCache);
            {
                // The registry is made before threads look in it.
                const std::lock_guard<std::mutex> lock(g_classLookup);
                OdDbClasses::classForDxfName(QStringLiteral("LINE"));
            }
            try {
                in.m_parallel = OdDxfParallelSection::start(in.m_tokens, in.m_data, in.m_size, *in.m_preparer,
                                                            in.m_dxfVersionName, in.m_codePage);
            } catch (const std::system_error&) {
                // No thread to be had: the section is read on this one.
                in.trimThreadLanes();
            }
            if (!in.m_parallel && OdDxfObjectPrefetch::worthIt(in.m_size - in.m_tokens.offset()))
                in.m_prefetch = std::make_unique<OdDxfObjectPrefetch>(in.m_tokens);
        }
        ~ReadAhead()
        {
            in.endParallel();
            in.m_preparer.reset();
            in.m_prefetch.reset();
        }
        DxfIn& in;
    };
    // Stops the threads of a section read in parallel and keeps what they learnt.
    void endParallel();
    // Gives back what the lanes of reading threads took ahead.
    void trimThreadLanes();
    const OdDxfGroup& objectHead() const { return m_ready ? m_ready->head : m_scratch.front(); }
    QString objectType() const { return objectHead().toString(); }
    int64_t objectLine() const { return int64_t(objectHead().line()); }

    // Makes the object of m_scratch and gives it a record.
    OdDbObject* makeObject(Where where, OdRxClass* expected = nullptr);
    // The same for the object of m_ready.
    OdDbObject* makeReadyObject(OdRxClass* expected);
    OdRxClass* classFor(const QString& type, Where where, bool& generic);
    void bind(OdDbObject* object, OdUInt64 handle, int64_t line);
    // Gives the entity of m_ready or m_scratch a record whose object is made
    // when first opened; null, and nothing done, for one that needs its
    // object now (one that needs a repair, or is of a class that is not
    // known or cannot stand there).
    OdDbStub* bindUnmadeEntity(Where where);
    // Whether the object made from m_scratch keeps its groups packed.
    bool packs(Where where, const OdDbObject* object) const;

    // One entity of ENTITIES or of a block's body, with the sub-entities of
    // block references and polylines.
    void readEntity(Where where, OdDbBlockTableRecord* block);
    // A recovering read that met an entity outside the ENTITIES and BLOCKS
    // sections (the object read, in m_scratch) reads it into model space;
    // false, and nothing done, for anything else.
    bool readStrayEntity();
    // ownerHandle: the owner the entity's groups name, 0 for none.
    OdDbBlockTableRecord* ownerBlock(OdDbStub* entity, int64_t line, OdUInt64 ownerHandle);
    void closeComplex(int64_t line);

    // A fault only a recovering read fixes: else the file is refused.
    void problem(int64_t line, const QString& what, const QString& fix);
    // A fault every read fixes, and reports.
    void repair(int64_t line, const QString& what, const QString& fix);
    // Release 12: block records listed without their BLOCK definition.
    void reportRecordsWithoutBlock(int64_t line);
    // Names a record that has none, telling of the repair.
    void nameNamelessRecord(OdDbSymbolTable* table, OdDbSymbolTableRecord* record, int64_t line);
    // The records nameNamelessRecord named, until their BLOCK comes.
    std::set<const OdDbObject*> m_namedByRead;
    void report(int64_t line, const QString& what, const QString& fix);
    // The same for a fault whose text names its place already.
    void reportPlaced(const QString& placedWhat, const QString& fix);
    void renumberTemporaryHandles(int64_t eofLine);
    void startUserTimer();
    void restoreSubclassMarkers(OdDbSymbolTableRecord* record, const QString& rawName, int64_t line);
    void renameRepeatedBlock(OdDbSymbolTable* blocks, OdDbSymbolTableRecord* record, int64_t line);
    OdDb::DwgVersion versionOfContent() const;

    OdDbDatabase* m_db;
    OdDbDatabaseImpl* m_impl;
    OdDxfTokenReader m_tokens;
    bool m_recover;
    OdDbAuditInfo* m_info;
    DxfProgress m_progress;
    DxfRelease m_release;
    size_t m_nextRelease = kReleaseStep;
    // Where the object being read lies in the data, as far as is known.
    size_t m_at = 0;
    size_t m_progressStep;
    size_t m_nextProgress = 0;
    const char* m_data;
    size_t m_size;
    std::unique_ptr<OdDxfObjectPrefetch> m_prefetch;
    std::unique_ptr<DxfEntityPreparer> m_preparer;
    std::unique_ptr<OdDxfParallelSection> m_parallel;
    // The object made ready on a reading thread, when the current one is.
    OdDxfReadyObject* m_ready = nullptr;

    OdDxfGroupList m_scratch;
    Where m_where = Where::Tables;
    bool m_hasHeader = false;
    bool m_versionGiven = false;
    bool m_sawSubclass = false;
    bool m_sawHandles = false;
    OdDb::DwgVersion m_version = OdDb::vAC1009;
    QByteArray m_dxfVersionName;
    QByteArray m_codePage;
    QHash<QString, OdRxClass*> m_classCache;
    QHash<QString, bool> m_classIsEntity;
    Complex m_complex;
    int m_unnamed = 0;
    bool m_sawObjects = false;
    // A recovering read that met a SECTION where the section before should
    // have ended: the name of the section it begins, read already.
    QString m_nextSection;
    bool m_sectionBegun = false;
    // Whether the SECTION met in place of an ENDSEC ends the section before
    // (a recovering read, with the new section's name at hand).
    bool sectionBegunEarly(int64_t line, const QString& name);
    // The same where the groups are read one by one: g is the 0 group read;
    // the name after it is read here.
    bool beginsSection(const OdDxfGroup& g);
};

void DxfIn::problem(int64_t line, const QString& what, const QString& fix)
{
    if (!m_recover)
        fail(line, what);
    report(line, what, fix);
}

bool DxfIn::sectionBegunEarly(int64_t line, const QString& name)
{
    if (!m_recover)
        return false;
    problem(line, QStringLiteral("SECTION stands where an ENDSEC should"),
            QStringLiteral("the section before ends there"));
    m_nextSection = name;
    m_sectionBegun = true;
    return true;
}

bool DxfIn::beginsSection(const OdDxfGroup& g)
{
    if (!m_recover || g.toString() != QLatin1String("SECTION"))
        return false;
    const int64_t line = m_tokens.line();
    OdDxfGroup name;
    if (!m_tokens.next(name) || name.code() != 2)
        fail(m_tokens.line(), QStringLiteral("the section has no name"));
    return sectionBegunEarly(line, name.toString());
}

void DxfIn::reportRecordsWithoutBlock(int64_t line)
{
    // A Release 12 drawing keeps its blocks as their definitions alone: a
    // record another writer listed without a BLOCK got an empty one made up
    // above, which a Release 12 file does not write back.
    OdDbStub* blocks = m_impl->m_tables[OdDbDatabaseImpl::kBlockTable];
    if (!blocks || !blocks->hasObject())
        return;
    for (OdDbStub* stub : static_cast<OdDbSymbolTable*>(blocks->object())->recordStubs()) {
        if (!stub->hasObject() || stub->isErased() || (stub->m_flags & OdDbStub::kImplied)
            || !stub->object()->isKindOf(OdDbBlockTableRecord::desc()))
            continue;
        const OdDbBlockTableRecord* record = static_cast<const OdDbBlockTableRecord*>(stub->object());
        const OdDbStub* begin = record->blockBeginId().stub();
        if (begin && (begin->m_flags & OdDbStub::kImplied))
            repair(line, QStringLiteral("block record %1 has no BLOCK definition").arg(record->getName().qString()),
                   QStringLiteral("the empty block is left out when the drawing is saved"));
    }
}

void DxfIn::repair(int64_t line, const QString& what, const QString& fix)
{
    report(line, what, fix);
}

void DxfIn::report(int64_t line, const QString& what, const QString& fix)
{
    reportPlaced(lineText(line) + what, fix);
}

void DxfIn::reportPlaced(const QString& placedWhat, const QString& fix)
{
    m_impl->m_readRepairs << placedWhat + QStringLiteral(": ") + fix;
    if (m_info) {
        m_info->errorsFound(1);
        m_info->errorsFixed(1);
        m_info->printError(OdString(placedWhat), OdString(), OdString(), OdString(fix));
    }
}

// A name no program gives a section on purpose: written, it would not read
// back as the same section.
bool isDamagedSectionName(const QString& name)
{
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace())
        return true;
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString shownSectionName(const QString& name)
{
    QString shown;
    for (QChar c : name)
        shown += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                       : QString(c);
    return shown;
}

void DxfIn::run()
{
    try {
        readSections();
    } catch (const OdError& e) {
        // A file cut short keeps, when recovered, what was read before the cut.
        if (!m_recover || e.code() != eUnexpectedEndOfFile)
            throw;
        m_complex = Complex();
        reportPlaced(e.description().qString(), QStringLiteral("what was read before is kept"));
    } catch (const OdDxfSyntaxError& e) {
        // Only a file cut off inside a group; damage inside is not skipped.
        if (!m_recover || !e.message().contains(QLatin1String("the file ends")))
            throw;
        m_complex = Complex();
        reportPlaced(lineText(e.line()) + e.message(), QStringLiteral("what was read before is kept"));
    }
    finish(m_tokens.line());
}

void DxfIn::readSections()
{
    OdDxfGroup g;
    for (;;) {
        QString name;
        if (m_sectionBegun) {
            // Its SECTION and name were read where the section before ended.
            m_sectionBegun = false;
            name = m_nextSection;
        } else {
            if (!m_tokens.next(g))
                fail(m_tokens.line(), QStringLiteral("the file ends without EOF"), eUnexpectedEndOfFile);
            if (g.code() == 999)
                continue;
            if (g.code() != 0)
                fail(m_tokens.line(), QStringLiteral("group code 0 expected, found %1").arg(g.code()));
            const QString type = g.toString();
            if (type == QLatin1String("EOF"))
                break;
            if (type == QLatin1String("ENDSEC") && m_recover) {
                problem(m_tokens.line(), QStringLiteral("ENDSEC stands where a SECTION should"),
                        QStringLiteral("it is skipped"));
                continue;
            }
            if (type != QLatin1String("SECTION") && m_recover) {
                // Entities between sections: each read whole, then taken
                // into model space.
                m_tokens.pushBack(g);
                if (!m_tokens.readObject(m_scratch))
                    fail(m_tokens.line(), QStringLiteral("the file ends without EOF"), eUnexpectedEndOfFile);
                if (readStrayEntity())
                    continue;
            }
            if (type != QLatin1String("SECTION"))
                fail(m_tokens.line(), QStringLiteral("SECTION expected, found %1").arg(type));
            if (!m_tokens.next(g) || g.code() != 2)
                fail(m_tokens.line(), QStringLiteral("the section has no name"));
            name = g.toString();
        }
        if (isDamagedSectionName(name)) {
            repair(m_tokens.line(),
                   QStringLiteral("the section name \"%1\" holds control characters or blanks").arg(shownSectionName(name)),
                   QStringLiteral("the section is dropped"));
            readRaw(name, false);
            continue;
        }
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
            readRaw(name, true);
    }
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
            if (g.toString() != QLatin1String("ENDSEC") && !beginsSection(g))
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
        const BadValue bad = badValue(g, false);
        if (!bad.what.isEmpty()) {
            repair(m_tokens.line(), QStringLiteral("%1: %2").arg(current->name, bad.what), bad.fix);
            g = bad.replacement;
        }
        current->groups.push_back(g);
        // Strings after these two are read in the encoding they name.
        if (current->name == QLatin1String("$ACADVER") && g.code() == 1) {
            m_dxfVersionName = g.toString().toLatin1();
            m_version = oddbDxfVersionFromName(m_dxfVersionName.constData());
            m_versionGiven = true;
            if (m_version == OdDb::kDHL_Unknown) {
                if (m_dxfVersionName.startsWith("AC1") && m_dxfVersionName.size() == 6) {
                    // Sub-releases and versions after the last one known
                    // read as the nearest.
                    m_version = m_dxfVersionName > QByteArray("AC1027") ? OdDb::vAC1027 : OdDb::vAC1009;
                } else {
                    repair(m_tokens.line(), QStringLiteral("unknown drawing version %1").arg(g.toString()),
                           QStringLiteral("the version follows the content"));
                    m_versionGiven = false;
                    m_version = OdDb::vAC1009;
                }
            }
            m_tokens.setTextEncoding(m_dxfVersionName, m_codePage);
        } else if (current->name == QLatin1String("$DWGCODEPAGE") && g.code() == 3) {
            m_codePage = g.toString().toLatin1();
            m_tokens.setTextEncoding(m_dxfVersionName, m_codePage);
        }
    }
    m_impl->rebuildHeaderIndex();
    // The header's texts spell their control characters and carets as the
    // text an entity shows does; a few, so decoded here at once.
    for (OdDbDatabaseImpl::HeaderVar& var : m_impl->m_header)
        if (var.id >= 0 && OdDbHv::holdsText(var.id))
            for (OdDxfGroup& g : var.groups)
                decodeCaretGroup(g);
    // An 8-bit file that names no code page was read in the one chosen for
    // such files; the drawing keeps it, so that it is saved in it too.
    const QByteArray unnamed = OdDxfTextCodec::unnamedCodePage();
    if (m_codePage.isEmpty() && !unnamed.isEmpty() && !OdDxfTextCodec::versionUsesUtf8(m_dxfVersionName)) {
        m_codePage = unnamed;
        OdDxfGroupList groups;
        groups.push_back(OdDxfGroup::fromString(3, QString::fromLatin1(unnamed)));
        m_impl->setHeaderGroups(OdDbHv::hv_DWGCODEPAGE, groups);
    }
    // Known variables must have the kind of value their table gives; one that
    // has not takes its default.
    bool dropped = false;
    for (auto it = m_impl->m_header.begin(); it != m_impl->m_header.end();) {
        const OdDbDatabaseImpl::HeaderVar& var = *it;
        if (var.id < 0) {
            ++it;
            continue;
        }
        const OdDbHv::VarDesc& d = OdDbHv::desc(var.id);
        const int64_t line = var.groups.empty() ? m_tokens.line() : int64_t(var.groups.front().line());
        QString fault;
        if (var.groups.empty()) {
            fault = QStringLiteral("%1 has no value").arg(var.name);
        } else {
            const OdDxfGroup& v = var.groups.front();
            const bool wantsPoint =
                d.kind == OdDbHv::kPoint2d || d.kind == OdDbHv::kPoint3d || d.kind == OdDbHv::kVector3d;
            const bool isPoint = v.kind() == OdDxfGroup::Kind::Point;
            if (var.id == OdDbHv::hv_HANDSEED)
                fault = QString();
            else if (wantsPoint != isPoint)
                fault = QStringLiteral("%1 needs %2").arg(var.name, wantsPoint ? QStringLiteral("a point")
                                                                               : QStringLiteral("a single value"));
            else if (!OdDbHv::isValidValue(var.id, var.groups))
                fault = QStringLiteral("the value of %1 is out of range").arg(var.name);
        }
        if (fault.isEmpty()) {
            ++it;
            continue;
        }
        repair(line, fault, QStringLiteral("it takes its default value"));
        it = m_impl->m_header.erase(it);
        dropped = true;
    }
    if (dropped)
        m_impl->rebuildHeaderIndex();
    const int measurement = m_impl->m_headerIndex[OdDbHv::hv_MEASUREMENT];
    m_impl->m_defaultsFor = measurement >= 0 && !m_impl->m_header[measurement].groups.empty()
            && m_impl->m_header[measurement].groups.front().toInt() == 1
        ? OdDb::kMetric
        : OdDb::kEnglish;
}

void DxfIn::readRaw(const QString& name, bool keep)
{
    OdDbDatabaseImpl::RawSection section;
    section.name = name;
    OdDxfGroup g;
    for (;;) {
        if (!m_tokens.next(g))
            fail(m_tokens.line(), QStringLiteral("the file ends in the %1 section").arg(name), eUnexpectedEndOfFile);
        if (g.code() == 0 && g.toString() == QLatin1String("ENDSEC"))
            break;
        if (g.code() == 0 && beginsSection(g))
            break;
        if (g.code() == 0 && (g.toString() == QLatin1String("SECTION") || g.toString() == QLatin1String("EOF")))
            fail(m_tokens.line(), QStringLiteral("ENDSEC expected, found %1").arg(g.toString()));
        section.groups.push_back(g);
    }
    if (!keep)
        return;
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

void DxfIn::endParallel()
{
    if (!m_parallel)
        return;
    m_parallel.reset();
    trimThreadLanes();
    m_preparer->learnInto(m_classCache);
}

void DxfIn::trimThreadLanes()
{
    static_assert(OdDxfGroupPack::kLanes == OdDbObjectArena::kLanes, "a thread has a lane of each");
    for (size_t lane = 1; lane < OdDxfGroupPack::kLanes; ++lane) {
        m_impl->m_packedGroups.trimLane(lane);
        if (m_impl->m_objectArena)
            m_impl->m_objectArena->trimLane(lane);
    }
}

bool DxfIn::nextObject()
{
    m_ready = nullptr;
    const size_t offset = m_parallel ? m_parallel->offset() : m_prefetch ? m_prefetch->offset() : m_tokens.offset();
    m_at = offset;
    if (m_progress && offset >= m_nextProgress) {
        m_progress(offset);
        m_nextProgress = offset + m_progressStep;
    }
    // Nothing before the object being handed out is looked at again: the
    // threads reading ahead and a reading that goes on alone after them all
    // start at or after it.
    if (m_release && offset >= m_nextRelease) {
        m_release(offset);
        m_nextRelease = offset + kReleaseStep;
    }
    if (m_parallel) {
        if (m_parallel->next(m_ready, m_scratch)) {
            if (m_ready)
                return true; // checked on its thread
        } else {
            endParallel();
            if (!m_tokens.readObject(m_scratch))
                fail(m_tokens.line(), QStringLiteral("the file ends inside a section"), eUnexpectedEndOfFile);
        }
    } else if (m_prefetch ? !m_prefetch->next(m_scratch) : !m_tokens.readObject(m_scratch))
        fail(m_prefetch ? m_prefetch->line() : m_tokens.line(), QStringLiteral("the file ends inside a section"),
             eUnexpectedEndOfFile);
    const OdDxfGroup& first = m_scratch.front();
    if (first.code() != 0)
        fail(int64_t(first.line()), QStringLiteral("group code 0 expected, found %1").arg(first.code()));
    const QString type = first.toString();
    if (type == QLatin1String("ENDSEC"))
        return false;
    if (type == QLatin1String("SECTION") && m_scratch.size() > 1 && m_scratch[1].code() == 2
        && sectionBegunEarly(int64_t(first.line()), m_scratch[1].toString()))
        return false;
    if (type == QLatin1String("EOF") || type == QLatin1String("SECTION"))
        fail(int64_t(first.line()), QStringLiteral("ENDSEC expected, found %1").arg(type), eUnexpectedEndOfFile);
    const bool entity = (m_where == Where::Entities || m_where == Where::Blocks)
        && type != QLatin1String("BLOCK") && type != QLatin1String("ENDBLK");
    bool lone = false;
    for (size_t i = 1; i < m_scratch.size(); ++i) {
        if (!mayBeBad(m_scratch[i], entity))
            continue;
        lone = lone || isLoneCoordinate(m_scratch[i]);
        const BadValue bad = badValue(m_scratch[i], entity);
        if (!bad.what.isEmpty()) {
            repair(int64_t(m_scratch[i].line()), QStringLiteral("%1 of %2").arg(bad.what, type), bad.fix);
            const uint32_t line = m_scratch[i].line();
            m_scratch[i] = bad.replacement;
            m_scratch[i].setLine(line);
        }
    }
    if (lone)
        joinLoneCoordinates(m_scratch);
    if (entity)
        decodeCaretText(m_scratch, OdDxfTextCodec::caretText(type));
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
    OdRxClass* cls = lookUpClass(type, where == Where::Tables);
    m_classCache.insert(type, cls);
    generic = cls == nullptr;
    return cls;
}

void DxfIn::bind(OdDbObject* object, OdUInt64 handle, int64_t line)
{
    if (handle != 0) {
        OdDbStub* existing = m_impl->findStub(handle);
        if (existing && existing->hasObject()) {
            repair(line,
                   QStringLiteral("handle %1 of %2 is used twice")
                       .arg(OdDbHandle(handle).ascii().qString(), object->dxfName().qString()),
                   QStringLiteral("the later object gets a new handle"));
        } else if (handle >= kTemporaryHandles && !existing) {
            repair(line,
                   QStringLiteral("handle %1 of %2 is beyond the handles a drawing holds")
                       .arg(OdDbHandle(handle).ascii().qString(), object->dxfName().qString()),
                   QStringLiteral("the object gets a new handle"));
        } else {
            // A handle this large, named before, is renumbered with the
            // temporary ones.
            m_impl->bindObject(existing ? existing : m_impl->newStub(handle), object);
            return;
        }
    }
    // No handle (old files): a temporary one, renumbered at the end.
    m_impl->bindObject(m_impl->newStub(), object);
}

OdDbStub* DxfIn::bindUnmadeEntity(Where where)
{
    if (where != Where::Entities && where != Where::Blocks)
        return nullptr;
    OdRxClass* cls = nullptr;
    OwnHandle own;
    OdUInt64 handle = 0;
    int leading = 0;
    bool subclassed = false;
    if (m_ready) {
        // The preparer left it unmade, or made it.
        if (!m_ready->made.isNull() || !m_ready->rxClass || !m_ready->packed)
            return nullptr;
        cls = m_ready->rxClass;
        handle = m_ready->handle;
        leading = m_ready->leading;
        subclassed = m_ready->subclassed;
    } else {
        const QString type = objectType();
        const EntityRole role = entityRole(type);
        if (!mayWaitUnmade(role, role == EntityRole::Insert && saysAttributesFollow(m_scratch)))
            return nullptr;
        bool generic = false;
        cls = classFor(type, where, generic);
        if (!cls || generic)
            return nullptr;
        if (OdRxClass* refined = OdDbEntityClasses::classForGroups(type, m_scratch))
            cls = refined;
        if (!cls->isDerivedFrom(OdDbEntity::desc()) || cls->isDerivedFrom(OdDbBlockBegin::desc())
            || cls->isDerivedFrom(OdDbBlockEnd::desc()))
            return nullptr;
        if (std::any_of(m_scratch.begin() + 1, m_scratch.end(),
                        [](const OdDxfGroup& g) { return g.kind() == OdDxfGroup::Kind::None; }))
            return nullptr;
        own = ownHandle(m_scratch, false);
        if (own.badAt || own.dropAt)
            return nullptr;
        handle = own.handle;
        leading = own.leading;
        subclassed = hasSubclassMarker(m_scratch);
    }
    // A handle that needs a repair is left to the usual path, which reports it.
    OdDbStub* existing = handle ? m_impl->findStub(handle) : nullptr;
    if (handle == 0 || (existing && existing->hasObject()) || (handle >= kTemporaryHandles && !existing))
        return nullptr;
    if (m_impl->m_unmadeClassCount >= OdDbDatabaseImpl::kMostUnmadeClasses)
        return nullptr;
    // Packed once the record is sure (the preparer packed its own).
    const unsigned char* packed = m_ready
        ? m_ready->packed
        : m_impl->m_packedGroups.pack(m_scratch.data() + own.first, m_scratch.size() - own.first, OdDxfGroupPack::npos);
    OdDbStub* stub = existing ? existing : m_impl->newStub(handle);
    if (!m_impl->bindUnmade(stub, cls, packed, leading))
        return nullptr;
    m_sawHandles = true;
    m_sawSubclass = m_sawSubclass || subclassed;
    return stub;
}

bool DxfIn::packs(Where where, const OdDbObject* object) const
{
    if (where != Where::Entities && where != Where::Blocks)
        return false;
    // Block beginnings and ends are read on after they are made.
    if (object->isKindOf(OdDbBlockBegin::desc()) || object->isKindOf(OdDbBlockEnd::desc())
        || !object->isKindOf(OdDbEntity::desc()))
        return false;
    return std::none_of(m_scratch.begin() + 1, m_scratch.end(),
                        [](const OdDxfGroup& g) { return g.kind() == OdDxfGroup::Kind::None; });
}

OdDbObject* DxfIn::makeReadyObject(OdRxClass* expected)
{
    OdDxfReadyObject& ready = *m_ready;
    const QString& type = ready.head.toString();
    const int64_t line = int64_t(ready.head.line());
    if (ready.rxClass && expected && !ready.rxClass->isDerivedFrom(expected))
        fail(line, QStringLiteral("%1 cannot stand here").arg(type));
    // Left unmade by the preparer, yet needed now.
    if (ready.made.isNull() && ready.rxClass)
        ready.made = ready.rxClass->create();
    const OdDbObjectPtr object = OdDbObject::cast(ready.made);
    ready.made.release();
    if (object.isNull())
        fail(line, QStringLiteral("%1 cannot be made").arg(type));
    if (!object->isKindOf(OdDbEntity::desc()))
        fail(line, QStringLiteral("%1 is not an entity").arg(type));
    m_sawHandles = m_sawHandles || ready.handle != 0;
    m_sawSubclass = m_sawSubclass || ready.subclassed;
    bind(object, ready.handle, line);
    OdDbObjectAccess::setPackedGroups(object.get(), ready.packed, ready.leading);
    OdDbObjectAccess::markNotNew(object);
    return object.get(); // the record holds it now
}

OdDbObject* DxfIn::makeObject(Where where, OdRxClass* expected)
{
    if (m_ready)
        return makeReadyObject(expected);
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
        const QString kept = keptName(type);
        if (kept != type)
            repair(line, QStringLiteral("the object type %1 holds control characters").arg(kept),
                   QStringLiteral("each is kept as \"_\""));
        if (entity) {
            OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
            proxy->setOriginalDxfName(kept);
            object = proxy;
        } else {
            OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
            proxy->setOriginalDxfName(kept);
            object = proxy;
        }
    }
    if (object.isNull())
        fail(line, QStringLiteral("%1 cannot be made").arg(type));
    if ((where == Where::Entities || where == Where::Blocks) && !object->isKindOf(OdDbEntity::desc()))
        fail(line, QStringLiteral("%1 is not an entity").arg(type));

    const size_t n = m_scratch.size();
    const OwnHandle own = ownHandle(m_scratch, type == QLatin1String("DIMSTYLE"));
    if (own.badAt) {
        const OdDxfGroup& g = m_scratch[own.badAt];
        repair(int64_t(g.line()),
               QStringLiteral("%1 has no valid handle (\"%2\")")
                   .arg(type, g.kind() == OdDxfGroup::Kind::String ? g.toString() : QStringLiteral("0")),
               QStringLiteral("it gets a new handle"));
    }
    const OdUInt64 handle = own.handle;
    const size_t first = own.first;
    const size_t dropAt = own.dropAt;
    const int leading = own.leading;
    m_sawHandles = m_sawHandles || handle != 0;
    m_sawSubclass = m_sawSubclass || hasSubclassMarker(m_scratch);
    if (packs(where, object.get())) {
        // Entities, the bulk of a drawing, keep their groups packed in the
        // database's blocks: no list of their own until one is used.
        bind(object, handle, line);
        OdDbObjectAccess::setPackedGroups(
            object.get(), m_impl->m_packedGroups.pack(m_scratch.data() + first, n - first, dropAt == 0 ? OdDxfGroupPack::npos : dropAt - first),
            leading);
        OdDbObjectAccess::markNotNew(object);
        return object.get();
    }
    if (type == QLatin1String("DICTIONARY") || type == QLatin1String("ACDBDICTIONARYWDFLT")) {
        for (size_t i = first; i < n; ++i) {
            OdDxfGroup& g = m_scratch[i];
            if (g.code() != 3 || g.kind() != OdDxfGroup::Kind::String)
                continue;
            const QString kept = keptName(g.toString());
            if (kept == g.toString())
                continue;
            repair(int64_t(g.line()), QStringLiteral("the dictionary entry %1 holds control characters").arg(kept),
                   QStringLiteral("each is kept as \"_\""));
            g = OdDxfGroup::fromString(3, kept);
        }
    }
    OdDxfGroupList groups;
    groups.reserve(n - first);
    for (size_t i = first; i < n; ++i)
        if (i != dropAt || dropAt == 0)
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
    m_where = Where::Tables;
    // An object read already and not yet taken (a recovering read that met
    // the next table's head, or a record where a table's head should be).
    bool held = false;
    while (held || nextObject()) {
        held = false;
        const int64_t line = objectLine();
        const Kind* kind = nullptr;
        OdDbSymbolTable* symbols = nullptr;
        // Whether the object read is the table's first record.
        bool recordFirst = false;
        if (objectType() != QLatin1String("TABLE")) {
            // Records where a table's head should be: a recovering read
            // puts them into the table of their kind, made where missing.
            for (const Kind& k : kKinds)
                if (objectType() == QLatin1String(k.name))
                    kind = &k;
            if (!kind && readStrayEntity())
                continue;
            if (!m_recover || !kind)
                fail(line, QStringLiteral("TABLE expected, found %1").arg(objectType()));
            recordFirst = true;
            if (OdDbStub* existing = m_impl->m_tables[kind->slot]) {
                symbols = static_cast<OdDbSymbolTable*>(existing->object());
                problem(line, QStringLiteral("%1 records stand outside their table").arg(objectType()),
                        QStringLiteral("they join the %1 table").arg(objectType()));
            } else {
                // The table takes the handle its records name as their
                // owner's, where nothing else has it.
                OdDbObjectPtr table = OdDbObject::cast(kind->tableClass()->create());
                const OdUInt64 owner = OdDbObject::ownerHandleIn(m_scratch.data() + 1, m_scratch.size() - 1);
                OdDbStub* named = owner ? m_impl->findStub(owner) : nullptr;
                const bool free = owner && owner < kTemporaryHandles && !(named && named->hasObject());
                m_db->addOdDbObject(table, OdDbObjectId(), OdDbHandle(free ? owner : 0));
                OdDbObjectAccess::markNotNew(table);
                m_impl->m_tables[kind->slot] = table->stub();
                m_impl->m_tableOrder.push_back(table->stub());
                symbols = static_cast<OdDbSymbolTable*>(table.get());
                problem(line, QStringLiteral("the %1 table has no TABLE head").arg(objectType()),
                        QStringLiteral("the table is made for its records"));
            }
        } else {
            QString name;
            for (size_t i = 1; i < m_scratch.size(); ++i)
                if (m_scratch[i].code() == 2) {
                    name = m_scratch[i].toString();
                    break;
                }
            for (const Kind& k : kKinds)
                if (name == QLatin1String(k.name))
                    kind = &k;
            if (!kind)
                fail(line, QStringLiteral("unknown table %1").arg(name.isEmpty() ? QStringLiteral("(no name)") : name));
            if (OdDbStub* earlier = m_impl->m_tables[kind->slot]) {
                // A recovering read that met the entities first made the
                // tables they needed, empty: the file's own takes their place.
                const OdDbSymbolTable* made = earlier->hasObject()
                    ? dynamic_cast<const OdDbSymbolTable*>(earlier->object()) : nullptr;
                if (!m_recover || !made || !made->recordStubs().empty())
                    fail(line, QStringLiteral("the %1 table comes twice").arg(name));
                problem(line, QStringLiteral("the %1 table comes after what uses it").arg(name),
                        QStringLiteral("it takes the place of the empty one made before"));
                auto& order = m_impl->m_tableOrder;
                order.erase(std::remove(order.begin(), order.end(), earlier), order.end());
                m_impl->m_tables[kind->slot] = nullptr;
            }
            OdRxClass* tableClass = kind->tableClass();
            OdDbObjectPtr table = OdDbObject::cast(tableClass->create());
            OdUInt64 tableHandle = 0;
            for (size_t i = 1; i < m_scratch.size() && m_scratch[i].code() != 100; ++i)
                if (m_scratch[i].code() == 5 || m_scratch[i].code() == 105) {
                    tableHandle = m_scratch[i].toHandle();
                    break;
                }
            OdDxfGroupList groups;
            groups.reserve(m_scratch.size() - 1);
            for (size_t i = 1; i < m_scratch.size(); ++i)
                groups.push_back(std::move(m_scratch[i]));
            table->setGroups(std::move(groups));
            bind(table, tableHandle, line);
            OdDbObjectAccess::markNotNew(table);
            m_impl->m_tables[kind->slot] = table->stub();
            m_impl->m_tableOrder.push_back(table->stub());
            symbols = static_cast<OdDbSymbolTable*>(table.get());
        }

        OdRxClass* recordClass = symbols->recordClass();
        for (;;) {
            if (!recordFirst) {
                if (!nextObject()) {
                    if (!m_recover)
                        fail(objectLine(), QStringLiteral("ENDTAB expected, found ENDSEC"));
                    // The section ends the table.
                    problem(objectLine(), QStringLiteral("ENDTAB expected, found ENDSEC"),
                            QStringLiteral("the table ends there"));
                    return;
                }
                if (objectType() == QLatin1String("ENDTAB"))
                    break;
            }
            recordFirst = false;
            if (m_recover && objectType() != QLatin1String(kind->name)) {
                // The next table's head, or records of another table, where
                // this table's records should end with ENDTAB.
                bool another = objectType() == QLatin1String("TABLE");
                for (const Kind& k : kKinds)
                    another = another || objectType() == QLatin1String(k.name);
                if (another) {
                    problem(objectLine(), QStringLiteral("ENDTAB expected, found %1").arg(objectType()),
                            QStringLiteral("the %1 table ends there").arg(QLatin1String(kind->name)));
                    held = true;
                    break;
                }
            }
            // A record must have a name to be named by anything, and to be
            // written.
            QString rawName;
            for (size_t i = 1; i < m_scratch.size(); ++i) {
                OdDxfGroup& g = m_scratch[i];
                if (g.code() != 2)
                    continue;
                rawName = g.toString();
                if (g.kind() == OdDxfGroup::Kind::String && g.toString().isEmpty()) {
                    const QString given = QStringLiteral("Unnamed%1").arg(++m_unnamed);
                    repair(int64_t(g.line()), QStringLiteral("a %1 record has no name").arg(objectType()),
                           QStringLiteral("it is named %1").arg(given));
                    const uint32_t line = g.line();
                    g = OdDxfGroup::fromString(2, given);
                    g.setLine(line);
                    rawName = given;
                }
                break;
            }
            const int64_t recordLine = objectLine();
            OdDbObject* record = makeObject(Where::Tables, recordClass);
            restoreSubclassMarkers(static_cast<OdDbSymbolTableRecord*>(record), rawName, recordLine);
            nameNamelessRecord(symbols, static_cast<OdDbSymbolTableRecord*>(record), recordLine);
            if (kind->slot == OdDbDatabaseImpl::kBlockTable)
                renameRepeatedBlock(symbols, static_cast<OdDbSymbolTableRecord*>(record), recordLine);
            symbols->appendRecordStub(record->stub());
        }
    }
}

void DxfIn::nameNamelessRecord(OdDbSymbolTable* table, OdDbSymbolTableRecord* record, int64_t line)
{
    // A record without any name group (or one whose name was lost with its
    // markers) could be found by nothing and written by no version.
    if (!record->getName().qString().isEmpty())
        return;
    QString given;
    do
        given = QStringLiteral("Unnamed%1").arg(++m_unnamed);
    while (!table->getAt(OdString(given)).isNull());
    const OdDbObjectPtr open = record->objectId().openObject(OdDb::kForWrite);
    record->setName(OdString(given));
    repair(line, QStringLiteral("a %1 record has no name").arg(record->dxfName().qString()),
           QStringLiteral("it is named %1").arg(given));
    m_namedByRead.insert(record);
}

void DxfIn::renameRepeatedBlock(OdDbSymbolTable* blocks, OdDbSymbolTableRecord* record, int64_t line)
{
    // Two blocks of one name (two model spaces) cannot both be written: a
    // version without block records would name the same block twice.
    const QString name = record->getName().qString();
    if (name.isEmpty() || blocks->getAt(OdString(name)).isNull())
        return;
    const QString base = name.startsWith(QLatin1Char('*')) ? name.mid(1) : name;
    QString unique;
    for (int n = 2; unique.isEmpty() || !blocks->getAt(OdString(unique)).isNull(); ++n)
        unique = QStringLiteral("%1_%2").arg(base).arg(n);
    const OdDbObjectPtr open = record->objectId().openObject(OdDb::kForWrite);
    try {
        record->setName(OdString(unique));
    } catch (const OdError&) {
        // A name the record cannot take (characters no name may hold).
        int n = 1;
        do
            unique = QStringLiteral("Block_%1").arg(n++);
        while (!blocks->getAt(OdString(unique)).isNull());
        record->setName(OdString(unique));
    }
    repair(line, QStringLiteral("block record %1 comes twice").arg(name),
           QStringLiteral("the later one is named %1").arg(unique));
}

void DxfIn::restoreSubclassMarkers(OdDbSymbolTableRecord* record, const QString& rawName, int64_t line)
{
    // A record finds its name by its subclass markers: where they are
    // damaged, its name is lost to everything that looks it up.
    if (rawName.isEmpty() || record->getName().qString() == rawName)
        return;
    const OdDxfGroupList& present = record->groups();
    if (std::none_of(present.begin(), present.end(), [](const OdDxfGroup& g) { return g.code() == 100; }))
        return; // an old file's record, laid out without markers
    OdDxfGroupList defaults;
    record->composeDefaultGroups(defaults);
    std::vector<QString> markers;
    for (const OdDxfGroup& g : defaults)
        if (g.code() == 100)
            markers.push_back(g.toString());
    size_t k = 0;
    OdDxfGroupList& groups = record->groupsForWrite();
    for (OdDxfGroup& g : groups) {
        if (g.code() != 100 || k >= markers.size())
            continue;
        const uint32_t at = g.line();
        g = OdDxfGroup::fromString(100, markers[k++]);
        g.setLine(at);
    }
    repair(line, QStringLiteral("the subclass markers of %1 record %2 are damaged").arg(record->dxfName().qString(), rawName),
           QStringLiteral("they are restored"));
}

// ---- blocks and entities ----

OdDbBlockTableRecord* DxfIn::ownerBlock(OdDbStub* entity, int64_t line, OdUInt64 ownerHandle)
{
    const OdDbObjectId ownerId = ownerHandle ? m_db->getOdDbObjectId(OdDbHandle(ownerHandle)) : OdDbObjectId();
    if (!ownerId.isNull()) {
        OdDbStub* stub = ownerId.stub();
        if (stub->hasObject() && stub->object()->isKindOf(OdDbBlockTableRecord::desc()))
            return static_cast<OdDbBlockTableRecord*>(stub->object());
        repair(line,
               QStringLiteral("the owner %1 of %2 is no block").arg(ownerId.getHandle().ascii().qString(),
                                                                    entity->object()->dxfName().qString()),
               QStringLiteral("the entity goes to its space"));
    }
    // Old files: the paper-space flag says where.
    const bool paper = static_cast<OdDbEntity*>(entity->object())->isInPaperSpace();
    const OdDbObjectId blockId = paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
    if (blockId.isNull() || !blockId.stub()->hasObject()) {
        // Entities before any block record (a file of entities only): the
        // standard content is completed first.
        OdDbFileCheck::standardContent(m_db, false, [](const QString&, const QString&) { return true; }, true);
        const OdDbObjectId again = paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
        return static_cast<OdDbBlockTableRecord*>(again.stub()->object());
    }
    return static_cast<OdDbBlockTableRecord*>(blockId.stub()->object());
}

void DxfIn::closeComplex(int64_t line)
{
    if (!m_complex.parent)
        return;
    repair(line, QStringLiteral("SEQEND expected after the %1 of line %2").arg(m_complex.memberType).arg(m_complex.line),
            QStringLiteral("the sequence is closed"));
    OdDbSequenceEndPtr end = OdDbSequenceEnd::createObject();
    const OdDbObjectId endId = m_db->addOdDbObject(end, m_complex.parent->objectId());
    OdDbObjectAccess::markNotNew(end);
    OdDbObjectAccess::extra(m_complex.parent, true)->sequenceEnd = endId.stub();
    m_complex = Complex();
}

bool DxfIn::readStrayEntity()
{
    if (!m_recover || m_ready)
        return false;
    const EntityRole role = entityRole(objectType());
    if (role == EntityRole::Structural || role == EntityRole::Record)
        return false;
    bool generic = false;
    OdRxClass* cls = classFor(objectType(), Where::Entities, generic);
    if (!cls || generic || !cls->isDerivedFrom(OdDbEntity::desc()))
        return false;
    problem(objectLine(), QStringLiteral("%1 stands outside the ENTITIES section").arg(objectType()),
            QStringLiteral("it is read into model space"));
    const Where was = m_where;
    m_where = Where::Entities;
    readEntity(Where::Entities, nullptr);
    closeComplex(objectLine());
    m_where = was;
    return true;
}

void DxfIn::readEntity(Where where, OdDbBlockTableRecord* block)
{
    const EntityRole role = m_ready ? EntityRole(m_ready->role) : entityRole(objectType());
    const int64_t line = objectLine();
    if (m_complex.parent) {
        if (role == m_complex.memberRole || role == EntityRole::SequenceEnd) {
            OdDbObject* member = makeObject(where, OdDbEntity::desc());
            OdDbObject::Extra* e = OdDbObjectAccess::extra(m_complex.parent, true);
            if (role == EntityRole::SequenceEnd) {
                e->sequenceEnd = member->stub();
                m_complex = Complex();
            } else {
                e->sequence.push_back(member->stub());
            }
            return;
        }
        closeComplex(line);
    }
    // A member of the other kind of sequence (a VERTEX after a block
    // reference) stands outside one as much as a member after none.
    if (role == EntityRole::SequenceEnd || role == EntityRole::Attribute || role == EntityRole::Vertex) {
        problem(line, QStringLiteral("%1 stands outside a block reference or polyline").arg(objectType()),
                QStringLiteral("it is dropped"));
        return;
    }
    if (role == EntityRole::Structural) {
        problem(line, QStringLiteral("%1 cannot stand among entities").arg(objectType()), QStringLiteral("it is dropped"));
        return;
    }
    // A table record is no entity: kept, it would be written where no
    // reader takes it.
    if (role == EntityRole::Record) {
        repair(line, QStringLiteral("%1 cannot stand among entities").arg(objectType()), QStringLiteral("it is dropped"));
        return;
    }
    // What is needed of the groups is taken before the object keeps them.
    const OdUInt64 ownerHandle = block ? 0
        : m_ready                          ? m_ready->owner
                                           : OdDbObject::ownerHandleIn(m_scratch.data() + 1, m_scratch.size() - 1);
    const bool attributes = role == EntityRole::Insert && (m_ready ? m_ready->attributes : saysAttributesFollow(m_scratch));
    OdDbStub* record = bindUnmadeEntity(where);
    OdDbObject* entity = record ? nullptr : makeObject(where, OdDbEntity::desc());
    if (!record)
        record = entity->stub();
    OdDbBlockTableRecord* owner = block ? block : ownerBlock(record, line, ownerHandle);
    // The rest of the file holds at most one entity in so many bytes.
    const size_t more = (m_size - std::min(m_size, m_at)) / kLeastEntityBytes;
    owner->appendEntityStubAhead(record, more);
    if (attributes || role == EntityRole::Text) {
        odReserveAhead(m_impl->m_textsRead, more);
        m_impl->m_textsRead.push_back(record);
    }
    if (role == EntityRole::Polyline) {
        m_complex.parent = entity;
        m_complex.memberType = QStringLiteral("VERTEX");
        m_complex.memberRole = EntityRole::Vertex;
        m_complex.line = line;
    } else if (attributes) {
        m_complex.parent = entity;
        m_complex.memberType = QStringLiteral("ATTRIB");
        m_complex.memberRole = EntityRole::Attribute;
        m_complex.line = line;
    }
}

void DxfIn::readBlocks()
{
    m_where = Where::Blocks;
    const ReadAhead ahead(*this);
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
        if (name.isEmpty()) {
            // A nameless block cannot be named by anything: its record and
            // content are dropped.
            problem(line, QStringLiteral("the block has no name"), QStringLiteral("it is dropped"));
            begin->stub()->m_flags |= OdDbStub::kNotSaved;
            for (;;) {
                if (!nextObject())
                    fail(objectLine(), QStringLiteral("ENDBLK expected, found ENDSEC"));
                if (objectType() == QLatin1String("ENDBLK"))
                    break;
                if (objectType() == QLatin1String("BLOCK"))
                    fail(objectLine(), QStringLiteral("ENDBLK expected, found BLOCK"));
            }
            continue;
        }

        // The record: by owner, else by name, else made (old files have no
        // block records).
        OdDbBlockTableRecord* record = nullptr;
        const OdDbObjectId ownerId = begin->ownerId();
        if (!ownerId.isNull() && ownerId.stub()->hasObject()
            && ownerId.stub()->object()->isKindOf(OdDbBlockTableRecord::desc()))
            record = static_cast<OdDbBlockTableRecord*>(ownerId.stub()->object());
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
                record = static_cast<OdDbBlockTableRecord*>(found.stub()->object());
        }
        if (!record) {
            if (m_version >= OdDb::vAC1012 && m_impl->m_tables[OdDbDatabaseImpl::kBlockTable])
                repair(line, QStringLiteral("block %1 has no block record").arg(name),
                        QStringLiteral("a record is made"));
            if (!m_impl->m_tables[OdDbDatabaseImpl::kBlockTable]) {
                // Release 12 has no block records; later versions must.
                const bool implied = m_version < OdDb::vAC1012;
                if (!implied)
                    repair(line, QStringLiteral("the BLOCK_RECORD table is missing"), QStringLiteral("it is made"));
                OdDbBlockTablePtr table = OdDbBlockTable::createObject();
                OdDbStub* stub = m_db->addOdDbObject(table).stub();
                if (implied)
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
                static_cast<OdDbSymbolTable*>(m_impl->m_tables[OdDbDatabaseImpl::kBlockTable]->object());
            const OdDbObjectId id = m_db->addOdDbObject(made, table->objectId());
            table->appendRecordStub(id.stub());
            OdDbObjectAccess::markNotNew(made);
            record = made.get();
        }
        // A record the read had to name takes its block's name when no other
        // record has it: what refers to the block by name still finds it.
        if (m_namedByRead.count(record) && !recordName.isEmpty()
            && record->getName().qString().compare(recordName, Qt::CaseInsensitive) != 0) {
            OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(m_db->getBlockTableId().openObject());
            if (blocks.get() && blocks->getAt(OdString(recordName)).isNull()) {
                const OdDbObjectPtr open = record->objectId().openObject(OdDb::kForWrite);
                try {
                    const QString given = record->getName().qString();
                    record->setName(OdString(recordName));
                    repair(line, QStringLiteral("block record %1 has no name of its own").arg(given),
                           QStringLiteral("it takes the name of its block, %1").arg(recordName));
                } catch (const OdError&) {
                    // A name no record may hold: the block takes the record's.
                }
            }
            m_namedByRead.erase(record);
        }
        // The record names the block; a BLOCK that says otherwise follows it,
        // so no version written can name two blocks alike.
        const QString named = record->getName().qString();
        if (!named.isEmpty() && named.compare(recordName, Qt::CaseInsensitive) != 0) {
            repair(line, QStringLiteral("block %1 is named %2 by its record").arg(name, named),
                   QStringLiteral("the block takes its record's name"));
            for (OdDxfGroup& g : begin->groupsForWrite()) {
                if ((g.code() == 2 || g.code() == 3) && g.kind() == OdDxfGroup::Kind::String) {
                    const uint32_t at = g.line();
                    g = OdDxfGroup::fromString(g.code(), named);
                    g.setLine(at);
                }
            }
        }
        const bool again = !record->blockBeginId().isNull();
        if (again) {
            // The second copy's entities join the first; its BLOCK and ENDBLK go.
            problem(line, QStringLiteral("block %1 comes twice").arg(name),
                    QStringLiteral("its entities join the first one"));
            begin->stub()->m_flags |= OdDbStub::kNotSaved;
        } else {
            record->setBlockBeginStub(begin->stub());
        }

        for (;;) {
            if (!nextObject())
                fail(objectLine(), QStringLiteral("ENDBLK expected, found ENDSEC"));
            if (objectType() == QLatin1String("ENDBLK")) {
                closeComplex(objectLine());
                OdDbObject* end = makeObject(Where::Blocks, OdDbBlockEnd::desc());
                if (again)
                    end->stub()->m_flags |= OdDbStub::kNotSaved;
                else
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
    m_where = Where::Entities;
    const ReadAhead ahead(*this);
    while (nextObject())
        readEntity(Where::Entities, nullptr);
    closeComplex(objectLine());
}

void DxfIn::readObjects()
{
    m_sawObjects = true;
    m_where = Where::Objects;
    while (nextObject()) {
        const int64_t line = objectLine();
        if (entityRole(objectType()) == EntityRole::Structural) {
            problem(line, QStringLiteral("%1 cannot stand among objects").arg(objectType()), QStringLiteral("it is dropped"));
            continue;
        }
        if (readStrayEntity())
            continue;
        OdDbObject* object = makeObject(Where::Objects, OdDbObject::desc());
        if (object->isKindOf(OdDbEntity::desc()))
            fail(line, QStringLiteral("%1 is an entity").arg(object->dxfName().qString()));
        // The first dictionary owned by nothing is the named-objects dictionary.
        if (!m_impl->m_namedObjects && object->isKindOf(OdDbDictionary::desc()) && object->ownerId().isNull())
            m_impl->m_namedObjects = object->stub();
    }
}

// ---- after the file ----

OdDb::DwgVersion DxfIn::versionOfContent() const
{
    // Subclass markers and an OBJECTS section came with Release 13; 2000 is
    // the oldest version written that holds all they can carry.
    if (m_sawSubclass || m_sawObjects)
        return OdDb::vAC1015;
    return OdDb::vAC1009;
}

void DxfIn::renumberTemporaryHandles(int64_t eofLine)
{
    // New handles follow the largest handle the file uses (named or given),
    // or the file's seed when that is larger and leaves room.
    OdUInt64 largest = 0;
    bool temporary = false;
    for (const OdDbStub& stub : m_impl->m_stubs) {
        if (stub.m_handle < kTemporaryHandles)
            largest = std::max(largest, stub.m_handle);
        else
            temporary = true;
    }
    OdUInt64 next = largest + 1;
    const int seedAt = m_impl->m_headerIndex[OdDbHv::hv_HANDSEED];
    if (seedAt >= 0 && !m_impl->m_header[seedAt].groups.empty()) {
        const OdDxfGroup& seed = m_impl->m_header[seedAt].groups.front();
        const OdUInt64 value = seed.kind() == OdDxfGroup::Kind::Handle ? seed.toHandle()
                                                                      : OdDbHandle(OdString(seed.toString())).value();
        if (value >= kOdDbHandleSeedLimit)
            repair(int64_t(seed.line()),
                   QStringLiteral("$HANDSEED %1 is beyond the handles a drawing holds").arg(OdDbHandle(value).ascii().qString()),
                   QStringLiteral("new handles follow the largest handle in use"));
        else if (value > next)
            next = value;
    }
    if (temporary) {
        QHash<OdUInt64, OdUInt64> renumbered;
        for (OdDbStub& stub : m_impl->m_stubs) {
            if (stub.m_handle < kTemporaryHandles)
                continue;
            m_impl->unindexStub(stub.m_handle);
            renumbered.insert(stub.m_handle, next);
            stub.m_handle = next++;
            m_impl->indexStub(&stub);
        }
        // References to them (owners, the objects' own handles) follow.
        for (OdDbStub& stub : m_impl->m_stubs) {
            if (!stub.hasObject())
                continue;
            for (OdDxfGroup& g : stub.object()->groupsForWrite()) {
                if (g.kind() != OdDxfGroup::Kind::Handle || g.toHandle() < kTemporaryHandles)
                    continue;
                const auto it = renumbered.constFind(g.toHandle());
                const uint32_t line = g.line();
                g = OdDxfGroup::fromHandle(g.code(), it == renumbered.constEnd() ? 0 : it.value());
                g.setLine(line);
            }
        }
    }
    (void)eofLine;
    m_impl->m_nextHandle = next;
}

void DxfIn::startUserTimer()
{
    const int at = m_impl->m_headerIndex[OdDbHv::hv_TDUSRTIMER];
    if (at < 0 || m_impl->m_header[at].groups.empty())
        return;
    OdDxfGroup& g = m_impl->m_header[at].groups.front();
    const double elapsed = g.toDouble();
    // A value that is a date already is kept as it is.
    if (g.kind() != OdDxfGroup::Kind::Double || !(elapsed >= 0.0) || elapsed >= kOdDbUserTimerDateFloor)
        return;
    const double now = OdDbDate(OdDbDate::kInitUniversalTime).julianFraction();
    m_impl->m_userTimer = {true, now, elapsed, now - elapsed};
    const uint32_t line = g.line();
    g = OdDxfGroup::fromDouble(g.code(), now - elapsed);
    g.setLine(line);
}

void DxfIn::finish(int64_t eofLine)
{
    renumberTemporaryHandles(eofLine);
    startUserTimer();
    if (!m_versionGiven) {
        m_version = versionOfContent();
        const QString note = QStringLiteral("The file names no version; it is read as %1 from its content.")
                                 .arg(oddbVersionUserName(m_version).qString());
        m_impl->m_readRepairs << note;
        if (m_info)
            m_info->printInfo(OdString(note));
    }

    const bool structured = m_versionGiven && m_version >= OdDb::vAC1012;
    const bool layouts = m_versionGiven && m_version >= OdDb::vAC1015;
    if (structured && !m_sawObjects)
        repair(eofLine, QStringLiteral("the OBJECTS section is missing"), QStringLiteral("its content is made"));
    OdDbFileCheck::Problem onProblem = [&](const QString& what, const QString& fix) {
        if (structured)
            repair(eofLine, what, fix);
        return true;
    };
    OdDbFileCheck::standardContent(m_db, layouts, onProblem, !structured);
    if (!structured)
        reportRecordsWithoutBlock(eofLine);
    if (structured)
        OdDbFileCheck::owners(m_db, [&](const QString& what, const QString& fix) {
            repair(eofLine, what, fix);
            return true;
        });

    m_impl->m_originalVersion = m_version;
    m_impl->m_textsReadKnown = true;
    if (!m_hasHeader)
        m_impl->m_defaultsFor = OdDb::kEnglish;
    // The records' last block keeps no pages it does not use yet, nor do the
    // lists of entities the read kept room ahead in.
    m_impl->m_stubs.get_allocator().pool()->trim();
    if (OdDbStub* blocks = m_impl->m_tables[OdDbDatabaseImpl::kBlockTable]; blocks && blocks->hasObject())
        for (OdDbStub* record : static_cast<OdDbSymbolTable*>(blocks->object())->recordStubs())
            if (record->hasObject() && record->object()->isKindOf(OdDbBlockTableRecord::desc()))
                static_cast<OdDbBlockTableRecord*>(record->object())->releaseEntityRoomAhead();
    odReleaseRoomAhead(m_impl->m_textsRead);
    // Lists unpacked while the file was checked go; the packed groups stay.
    for (OdDbStub& stub : m_impl->m_stubs)
        if (OdDbObject* object = stub.madeObject()) {
            OdDbObjectAccess::markNotNew(object);
            if (stub.m_packedGroups)
                OdDbObjectAccess::releaseUnpackedGroups(object);
        }
}

// ---- the database's entry points ----

// The sections of a text file in the order a reader takes them (HEADER,
// CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS, then any others as they
// stand), for a recovering read of a file that has them otherwise; what
// stands outside every section follows them, before the file's end. Empty
// where the sections stand in order already. moved: the sections that stood
// out of order, for the report.
QByteArray sectionsInOrder(const char* data, size_t size, QStringList& moved)
{
    struct Piece
    {
        size_t begin = 0;
        size_t end = 0;
        QString name; // empty: outside every section
    };
    std::vector<Piece> pieces;
    // Walks the file's lines as pairs of a code and a value.
    size_t at = 0;
    const auto line = [&](size_t& from) {
        const size_t start = from;
        while (from < size && data[from] != '\n')
            ++from;
        size_t stop = from;
        if (from < size)
            ++from;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        return QByteArray(data + start, qsizetype(stop - start)).trimmed();
    };
    Piece outside;
    Piece* open = nullptr;
    Piece current;
    size_t eof = size;
    while (at < size) {
        const size_t pairStart = at;
        const QByteArray code = line(at);
        if (at >= size && code.isEmpty())
            break;
        const QByteArray value = line(at);
        if (code != "0")
            continue;
        if (value == "SECTION") {
            size_t next = at;
            const QByteArray nameCode = line(next);
            const QByteArray name = line(next);
            if (nameCode != "2")
                continue;
            if (open) {
                // A section that runs into the next without its ENDSEC.
                current.end = pairStart;
                pieces.push_back(current);
            } else {
                outside.end = pairStart;
                if (outside.end > outside.begin)
                    pieces.push_back(outside);
            }
            current = Piece{pairStart, 0, QString::fromLatin1(name)};
            open = &current;
            at = next;
        } else if (value == "ENDSEC" && open) {
            current.end = at;
            pieces.push_back(current);
            open = nullptr;
            outside = Piece{at, 0, QString()};
        } else if (value == "EOF" && !open) {
            eof = pairStart;
            break;
        }
    }
    if (open)
        return QByteArray(); // cut short: left to the reader
    outside.end = eof;
    if (outside.end > outside.begin)
        pieces.push_back(outside);
    static const char* const kOrder[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
    const auto rank = [](const Piece& piece) {
        if (piece.name.isEmpty())
            return 8;
        for (int k = 0; k < 6; ++k)
            if (piece.name == QLatin1String(kOrder[k]))
                return k;
        return 7;
    };
    // What precedes the first section stays first.
    size_t lead = 0;
    while (lead < pieces.size() && pieces[lead].name.isEmpty())
        ++lead;
    std::vector<Piece> ordered(pieces.begin() + std::ptrdiff_t(lead), pieces.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Piece& a, const Piece& b) { return rank(a) < rank(b); });
    bool same = true;
    int last = -1;
    for (size_t k = lead; k < pieces.size(); ++k) {
        if (pieces[k].name.isEmpty())
            continue;
        const int r = rank(pieces[k]);
        if (r < last && r < 7) {
            same = false;
            moved << pieces[k].name;
        }
        last = std::max(last, r);
    }
    if (same)
        return QByteArray();
    QByteArray out;
    out.reserve(qsizetype(size));
    for (size_t k = 0; k < lead; ++k)
        out.append(data + pieces[k].begin, qsizetype(pieces[k].end - pieces[k].begin));
    for (const Piece& piece : ordered)
        out.append(data + piece.begin, qsizetype(piece.end - piece.begin));
    out.append(data + eof, qsizetype(size - eof));
    return out;
}

void readDxf(OdDbDatabase* db, const char* data, size_t size, bool recover, OdDbAuditInfo* info,
             const DxfProgress& progress = DxfProgress(), const DxfRelease& release = DxfRelease())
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
    impl->m_objectArena = OdDbObjectArena::create();
    // A recovering read takes sections that stand out of order in their
    // order (a text file's; line numbers are then those of that order).
    QStringList moved;
    const QByteArray ordered = recover && !t_binaryFile ? sectionsInOrder(data, size, moved) : QByteArray();
    if (!ordered.isEmpty()) {
        data = ordered.constData();
        size = size_t(ordered.size());
    }
    try {
        const OdDbObjectArena::Scope arena(impl->m_objectArena);
        DxfIn reader(db, data, size, recover, info, progress, release);
        if (!moved.isEmpty())
            reader.repairedBefore(QStringLiteral("sections stand out of their order (%1 after ones they precede)")
                                    .arg(moved.join(QStringLiteral(", "))),
                                QStringLiteral("the sections are read in their order"));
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
    // By the name's own bytes, also where they are not UTF-8.
    if (!HmRegularFile::Exists(fileName.qString()))
        throw OdError_FileNotFound(fileName);
    QFile file;
    if (!HmRegularFile::Open(file, fileName.qString(), QIODevice::ReadOnly))
        throw OdError_CantOpenFile(fileName);
    // Read into memory, never mapped: a file another program shortens while
    // it is read then ends early (and is refused as cut short) instead of
    // ending the program with a bus error.
    QByteArray data = odReadRemaining(file, file.size());
    // The copy is ours alone: its pages go back as the read passes them.
    char* const bytes = data.data();
    size_t released = 0;
    const DxfRelease release = [bytes, &released](size_t upTo) {
        odReleaseUnusedPages(bytes + released, upTo - released);
        released = upTo;
    };
    readDxf(this, bytes, size_t(data.size()), recover, auditInfo, DxfProgress(), release);
    m_pImpl->m_fileName = fileName;
}

void OdDbDatabase::readFile(OdStreamBuf* stream, bool recover, OdDbAuditInfo* auditInfo)
{
    if (!stream)
        throw OdError(eNullObjectPointer);
    const OdUInt64 start = stream->tell();
    OdUInt64 size = 0;
    if (OdMemoryStream* memory = dynamic_cast<OdMemoryStream*>(stream)) {
        // A drawing in memory is read whole, wherever the stream stands.
        const QByteArray bytes = memory->bytes();
        readDxf(this, bytes.constData(), size_t(bytes.size()), recover, auditInfo);
    } else if (const char* mapped = stream->mapRemaining(size)) {
        // Read where the bytes lie; the position follows the reading, so a
        // stream that counts its progress sees it.
        const DxfProgress progress = [stream, start](size_t done) {
            stream->seek(OdInt64(start + done), OdDb::kSeekFromStart);
        };
        DxfRelease release;
        if (OdMappedRelease* releasable = dynamic_cast<OdMappedRelease*>(stream))
            release = [releasable, mapped](size_t upTo) { releasable->releaseMapped(mapped + upTo); };
        readDxf(this, mapped, size_t(size), recover, auditInfo, progress, release);
        progress(size_t(size));
    } else {
        QByteArray bytes;
        const OdUInt64 length = stream->length();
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
