#include "api/ZebEntities.h"

#include "api/CZEBWrapper.h"
#include "api/ZebHooksMore.h"
#include "api/ZebListCache.h"
#include "api/ZebLists.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "api/ZebResBufs.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace ZebEntities {

namespace {

// ERRNO values of the entity operations.
constexpr int kErrnoBadName = 2;
constexpr int kErrnoNotInOwner = 8;
constexpr int kErrnoBadList = 33;
constexpr int kMaxRecordName = 255;

bool IsHatchEdgeCode(int code)
{
    return code >= 11 && code <= 13;
}

// The group of the target that a point record of this code, met for the
// nth time in the list, stands for; null when the target has no such group.
const OdDxfGroup* TargetGroup(const OdDbObject* target, int code, int occurrence)
{
    int seen = 0;
    for (const OdDxfGroup& g : target->groups())
        if (g.code() == code && seen++ == occurrence)
            return &g;
    return nullptr;
}

// Whether target keeps that point in two dimensions: by its own group where
// it has one, else by what its class keeps in two dimensions.
bool IsTwoDimensional(const OdDbObject* target, const OdDxfGroup* group, int code, int occurrence)
{
    if (group)
        return group->kind() == OdDxfGroup::Kind::Point && !group->hasZ();
    const QString type = target->dxfName().qString();
    if (type == QLatin1String("LWPOLYLINE"))
        return code == 10;
    if (type == QLatin1String("HATCH"))
        return (code == 10 && occurrence > 0) || IsHatchEdgeCode(code);
    return false;
}

// The nodes of a chain, unlinked from each other so that they can be linked anew.
std::vector<OdResBufPtr> Nodes(const OdResBuf* chain)
{
    std::vector<OdResBufPtr> nodes;
    for (OdResBufPtr rb(const_cast<OdResBuf*>(chain)); !rb.isNull(); rb = rb->next())
        nodes.push_back(rb);
    for (OdResBufPtr& rb : nodes)
        rb->setNext(nullptr);
    return nodes;
}

OdResBufPtr Linked(const std::vector<OdResBufPtr>& nodes)
{
    if (nodes.empty())
        return OdResBufPtr();
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i]->setNext(nodes[i + 1].get());
    return nodes.front();
}

struct AppGroup
{
    QString name;
    std::vector<OdResBufPtr> items;
};

// Extended data split by application: each group runs from its 1001 record
// to the next one.
std::vector<AppGroup> SplitXData(const std::vector<OdResBufPtr>& items)
{
    std::vector<AppGroup> groups;
    for (const OdResBufPtr& rb : items) {
        if (rb->restype() == 1001) {
            groups.push_back(AppGroup{rb->getString().qString(), {}});
        } else if (groups.empty()) {
            // Data before any application name: kept, for the reader to refuse.
            groups.push_back(AppGroup{QString(), {}});
        }
        groups.back().items.push_back(rb);
    }
    return groups;
}

// The list's chain with the object's extended data of every application the
// list does not name put behind the list's own.
OdResBufPtr MergedWithXData(const OdResBufPtr& chain, const OdDbObject* object)
{
    std::vector<OdResBufPtr> nodes = Nodes(chain.get());
    std::vector<OdResBufPtr> result;
    std::vector<OdResBufPtr> given;
    bool inXData = false;
    for (OdResBufPtr& rb : nodes) {
        if (!inXData && rb->restype() == -3) {
            inXData = true;
            continue;
        }
        (inXData ? given : result).push_back(rb);
    }
    const std::vector<AppGroup> newGroups = SplitXData(given);
    const std::vector<AppGroup> oldGroups = SplitXData(Nodes(object->xData().get()));
    if (newGroups.empty() && oldGroups.empty())
        return Linked(result);
    result.push_back(OdResBuf::newRb(-3));
    for (const AppGroup& g : newGroups)
        result.insert(result.end(), g.items.begin(), g.items.end());
    for (const AppGroup& g : oldGroups) {
        bool named = false;
        for (const AppGroup& n : newGroups)
            named = named || n.name.compare(g.name, Qt::CaseInsensitive) == 0;
        if (!named)
            result.insert(result.end(), g.items.begin(), g.items.end());
    }
    return Linked(result);
}

// Cuts the list before its first record of that code and frees the rest.
void CutAt(zeb_resbufW*& list, int code)
{
    for (zeb_resbufW** link = &list; *link; link = &(*link)->rbnext) {
        if ((*link)->restype == code) {
            zeb_resbufW* rest = *link;
            *link = nullptr;
            ZebLists::RelRbW(rest);
            return;
        }
    }
}

QString RecordText(const zeb_resbufW* rb)
{
    if (!rb || !rb->resval.rstring)
        return QString();
    const auto* units = reinterpret_cast<const char16_t*>(rb->resval.rstring);
    return QString::fromUtf16(units, qsizetype(ZebMemory::Length(units)));
}

bool MatchesAny(const QString& application, const QStringList& names)
{
    static const QString kPatternCharacters = QStringLiteral("[]*,@#~-.?`");
    for (const QString& name : names) {
        bool pattern = false;
        for (QChar c : name)
            pattern = pattern || kPatternCharacters.contains(c);
        if (!pattern) {
            if (application.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            continue;
        }
        for (const QString& part : name.split(QLatin1Char(','))) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(part),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(application).hasMatch())
                return true;
        }
    }
    return false;
}

// Keeps the extended data of the named applications only; the -3 record goes
// too when none stays.
void KeepApplications(zeb_resbufW*& list, const zeb_resbufW* applications)
{
    QStringList names;
    for (const zeb_resbufW* rb = applications; rb; rb = rb->rbnext)
        if (ZebLists::GetResType(rb->restype) == ZEB_RTSTR)
            names << RecordText(rb);
    zeb_resbufW** link = &list;
    while (*link && (*link)->restype != -3)
        link = &(*link)->rbnext;
    if (!*link)
        return;
    zeb_resbufW* marker = *link;
    zeb_resbufW** tail = &marker->rbnext;
    bool keep = false;
    bool kept = false;
    while (*tail) {
        zeb_resbufW* rb = *tail;
        if (rb->restype == 1001) {
            keep = MatchesAny(RecordText(rb), names);
            kept = kept || keep;
        }
        if (keep) {
            tail = &rb->rbnext;
            continue;
        }
        *tail = rb->rbnext;
        rb->rbnext = nullptr;
        ZebLists::RelRbW(rb);
    }
    if (!kept) {
        *link = nullptr;
        ZebLists::RelRbW(marker);
    }
}

OdDbDatabase* Drawing(CZEBWrapper& wrapper)
{
    wrapper.ResetCallState();
    return wrapper.GetDatabase();
}

bool IsCurrentSpace(const OdDbDatabase* db, const OdDbObjectId& id)
{
    return id == db->getModelSpaceId() || id == db->getPaperSpaceId();
}

// The first entity not erased of a block record after position from, or null.
OdDbObjectId NextIn(const OdDbObjectId& recordId, size_t from)
{
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(recordId.openObject().get());
    if (record.isNull())
        return OdDbObjectId();
    const std::vector<OdDbStub*>& stubs = record->entityStubs();
    for (size_t i = from; i < stubs.size(); ++i) {
        const OdDbObjectId id(stubs[i]);
        if (!id.isErased())
            return id;
    }
    return OdDbObjectId();
}

// The first entity of a space whose handle is above the given one.
OdDbObjectId FirstAbove(const OdDbObjectId& recordId, const OdDbHandle& handle)
{
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(recordId.openObject().get());
    if (record.isNull())
        return OdDbObjectId();
    for (OdDbStub* stub : record->entityStubs()) {
        const OdDbObjectId id(stub);
        if (!id.isErased() && handle < id.getHandle())
            return id;
    }
    return OdDbObjectId();
}

OdDbObjectId Lower(const OdDbObjectId& a, const OdDbObjectId& b)
{
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.getHandle() < b.getHandle() ? a : b;
}

// The sub-entities (vertices, attributes) of a complex entity, in order.
std::vector<OdDbObjectId> Contents(const OdDbEntity* entity)
{
    std::vector<OdDbObjectId> ids;
    for (const OdDbObjectId& id : entity->subentityIds())
        ids.push_back(id);
    return ids;
}

// The complex entity whose vertex, attribute or sequence end id is. Files of
// other programs name the block record as the owner of these: then the
// record's entities are searched.
OdDbEntityPtr ComplexHolding(const OdDbObjectId& ownerId, const OdDbObjectId& id)
{
    OdDbObjectPtr owner = ownerId.openObject();
    if (OdDbEntityPtr entity = OdDbEntity::cast(owner.get()); !entity.isNull())
        return entity;
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(owner.get());
    if (record.isNull())
        return OdDbEntityPtr();
    for (OdDbStub* stub : record->entityStubs()) {
        OdDbEntityPtr entity = OdDbEntity::cast(OdDbObjectId(stub).openObject(OdDb::kForRead, true).get());
        if (entity.isNull())
            continue;
        if (entity->sequenceEndId() == id)
            return entity;
        for (const OdDbObjectId& part : entity->subentityIds(false))
            if (part == id)
                return entity;
    }
    return OdDbEntityPtr();
}

int Answer(const OdDbObjectId& id, ZebName* out)
{
    if (id.isNull())
        return ZEB_RTERROR;
    *out = ZebNames::ForObject(id);
    return ZEB_RTNORM;
}

// The entity after id in its space, the two current spaces walked together by handle.
int NextInSpace(CZEBWrapper& wrapper, OdDbDatabase* db, const OdDbObjectId& id, ZebName* next)
{
    OdDbObjectPtr object = id.openObject(OdDb::kForRead, true);
    const OdDbObjectId ownerId = object.isNull() ? OdDbObjectId() : object->ownerId();
    OdDbBlockTableRecordPtr owner = OdDbBlockTableRecord::cast(ownerId.openObject().get());
    if (owner.isNull())
        return ZEB_RTERROR;
    const std::vector<OdDbStub*>& stubs = owner->entityStubs();
    size_t at = stubs.size();
    while (at > 0 && stubs[at - 1] != id.stub())
        --at;
    if (at == 0) {
        wrapper.SetErrno(kErrnoNotInOwner);
        return ZEB_RTERROR;
    }
    const OdDbObjectId own = NextIn(ownerId, at);
    if (!IsCurrentSpace(db, ownerId))
        return Answer(own, next);
    const OdDbObjectId otherSpace =
        ownerId == db->getModelSpaceId() ? db->getPaperSpaceId() : db->getModelSpaceId();
    return Answer(Lower(own, FirstAbove(otherSpace, id.getHandle())), next);
}

} // namespace

zeb_resbufW* ListOf(const OdDbObject* object)
{
    return ZebListCache::ListOf(object);
}

OdResBufPtr ChainFor(const zeb_resbufW* list, const OdDbObject* target)
{
    OdResBufPtr chain = ZebResBufs::ToOdResBuf(list, 0.0);
    std::map<int, int> seen;
    for (OdResBuf* rb = chain.get(); rb; rb = rb->next().get()) {
        if (rb->valueKind() != OdResBuf::kPoint3d)
            continue;
        const int occurrence = seen[rb->restype()]++;
        const OdGePoint3d p = rb->getPoint3d();
        const OdDxfGroup* group = TargetGroup(target, rb->restype(), occurrence);
        // A coordinate the target keeps alone (a leader's 211) stays one real.
        if (group && group->kind() == OdDxfGroup::Kind::Double)
            rb->setDouble(p.x);
        else if (p.z == 0.0 && IsTwoDimensional(target, group, rb->restype(), occurrence))
            rb->setPoint2d(OdGePoint2d(p.x, p.y));
    }
    return chain;
}

bool IsValidRecordName(const QString& name)
{
    static const QString kRefused = QStringLiteral("<>/\\\":;?*|,=`");
    if (name.isEmpty() || name.size() > kMaxRecordName)
        return false;
    for (QChar c : name)
        if (kRefused.contains(c) || c.unicode() < 32)
            return false;
    return true;
}

namespace {

bool HasRecord(const OdDbObjectId& tableId, const QString& name)
{
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObject().get());
    return !table.isNull() && table->has(OdString(name));
}

// What a drawing cannot keep in an entity: a layer name no layer record may
// have, a colour number outside 0 (by block) .. 256 (by layer), a line type
// or text style the drawing does not define, a circle or arc without a
// positive radius, a text without a positive height. A file saved with any
// of these is one that other programs refuse.

bool FitsDrawing(OdDbDatabase* db, const OdDbObject* object, const zeb_resbufW* list)
{
    const QString type = object->dxfName().qString();
    const bool round = type == QLatin1String("CIRCLE") || type == QLatin1String("ARC");
    const bool text = type == QLatin1String("TEXT") || type == QLatin1String("MTEXT")
                      || type == QLatin1String("ATTRIB") || type == QLatin1String("ATTDEF");
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext) {
        switch (rb->restype) {
        case 8:
            if (!IsValidRecordName(RecordText(rb)))
                return false;
            break;
        case 62:
            if (rb->resval.rint < 0 || rb->resval.rint > 256)
                return false;
            break;
        case 6:
            if (!HasRecord(db->getLinetypeTableId(), RecordText(rb)))
                return false;
            break;
        case 7:
            if (text && !HasRecord(db->getTextStyleTableId(), RecordText(rb)))
                return false;
            break;
        case 40:
            if ((round || text) && !(rb->resval.rreal > 0.0))
                return false;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

void KeepLayerRecord(OdDbDatabase* db, OdDbObject* object)
{
    OdDbEntity* entity = OdDbEntity::cast(object).get();
    if (!db || !entity)
        return;
    const OdString name = entity->layer();
    if (name.isEmpty() || !IsValidRecordName(name.qString()))
        return;
    {
        OdDbSymbolTablePtr known = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
        if (known.isNull() || known->has(name))
            return;
    }
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject(OdDb::kForWrite).get());
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    layers->add(layer.get());
}

int ApplyList(CZEBWrapper& wrapper, OdDbObject* object, const zeb_resbufW* list, bool merge)
{
    OdDbDatabase* db = wrapper.GetDatabase();
    if (db && OdDbEntity::cast(object) && !FitsDrawing(db, object, list)) {
        wrapper.SetErrno(kErrnoBadList);
        return ZEB_RTERROR;
    }
    try {
        OdResBufPtr chain = ChainFor(list, object);
        if (merge)
            chain = MergedWithXData(chain, object);
        object->dxfInFromResBuf(chain.get());
        return ZEB_RTNORM;
    } catch (const OdError&) {
        wrapper.SetErrno(kErrnoBadList);
        return ZEB_RTERROR;
    }
}

const zeb_resbufW* Find(const zeb_resbufW* list, int code)
{
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == code)
            return rb;
    return nullptr;
}

bool TextOf(const zeb_resbufW* list, int code, QString& text)
{
    const zeb_resbufW* rb = Find(list, code);
    if (!rb || ZebLists::GetResType(code) != ZEB_RTSTR || !rb->resval.rstring)
        return false;
    text = RecordText(rb);
    return true;
}

zeb_resbufW* EntGetW(CZEBWrapper& wrapper, const ZebName* name, const zeb_resbufW* applications, bool withXData)
{
    if (!Drawing(wrapper))
        return nullptr;
    const OdDbObjectId id = name ? ZebNames::ObjectOf(*name) : OdDbObjectId();
    OdDbObjectPtr object = id.openObject();
    if (object.isNull()) {
        wrapper.SetErrno(kErrnoBadName);
        return nullptr;
    }
    zeb_resbufW* list = ListOf(object.get());
    if (!withXData)
        CutAt(list, -3);
    else if (applications)
        KeepApplications(list, applications);
    return list;
}

void PlugIntoHooks()
{
    ZebHooks::EntityListAccess().get = [](CZEBWrapper& wrapper, const ZebName* name,
                                          bool openErased) -> zeb_resbufW* {
        if (!openErased)
            return EntGetW(wrapper, name, nullptr, false);
        if (!Drawing(wrapper) || !name)
            return nullptr;
        OdDbObjectPtr object = ZebNames::ObjectOrErasedOf(*name).openObject(OdDb::kForRead, true);
        if (object.isNull())
            return nullptr;
        zeb_resbufW* list = ListOf(object.get());
        CutAt(list, -3);
        return list;
    };
    ZebHooks::EntityListAccess().modify = [](CZEBWrapper& wrapper, const zeb_resbufW* list) {
        return EntModW(wrapper, list);
    };
}

namespace {

// Groups every entity holds in its common section.
bool IsCommonGroup(int code)
{
    switch (code) {
    case 6: case 8: case 48: case 60: case 62: case 67: case 284: case 347: case 348: case 370: case 380:
    case 390: case 420: case 430: case 440:
        return true;
    default:
        return false;
    }
}

// One item of a list, copied alone.
zeb_resbufW* CopyOne(const zeb_resbufW* item)
{
    zeb_resbufW alone = *item;
    alone.rbnext = nullptr;
    zeb_resbufW* copy = nullptr;
    return ZebLists::CopyListW(&alone, &copy) == ZEB_RTNORM ? copy : nullptr;
}

// A list that names only some of an object's groups changes only those: the
// object's own list, with the given groups put in place of its own and the
// given extended data behind. Only when no code of the list repeats, in it or
// in the object: runs of a repeated code (vertices) cannot be matched one for
// one, and a whole list (which repeats its subclass markers) is taken as it
// stands. Null when the given list is to be taken as it stands.
zeb_resbufW* FilledFromObject(const OdDbObject* object, const zeb_resbufW* given)
{
    std::map<int, const zeb_resbufW*> named;
    const zeb_resbufW* xdata = nullptr;
    for (const zeb_resbufW* rb = given; rb; rb = rb->rbnext) {
        if (rb->restype == -3) {
            xdata = rb;
            break;
        }
        if (!named.emplace(rb->restype, rb).second)
            return nullptr;
    }
    if (named.empty())
        return nullptr;
    zeb_resbufW* own = ListOf(object);
    CutAt(own, -3);
    std::map<int, int> counts;
    for (const zeb_resbufW* rb = own; rb; rb = rb->rbnext)
        ++counts[rb->restype];
    for (const auto& [code, item] : named) {
        if (counts[code] > 1) {
            ZebLists::RelRbW(own);
            return nullptr;
        }
    }
    std::vector<const zeb_resbufW*> missing;
    zeb_resbufW* head = nullptr;
    zeb_resbufW** link = &head;
    bool ok = true;
    auto append = [&](zeb_resbufW* item) {
        ok = ok && item;
        for (; item; item = item->rbnext, link = &(*link)->rbnext)
            *link = item;
    };
    for (const auto& [code, item] : named)
        if (counts[code] == 0)
            missing.push_back(item);
    // Groups the object lacks: the common ones (colour, line type, ...) at the
    // end of the entity's common section, the others at the end of the list.
    auto addMissing = [&](bool common) {
        for (const zeb_resbufW* rb : missing)
            if (IsCommonGroup(rb->restype) == common)
                append(CopyOne(rb));
    };
    int markers = 0;
    for (const zeb_resbufW* rb = own; rb && ok; rb = rb->rbnext) {
        // The object's own name stays out: the caller's list goes in after it.
        if (rb->restype == -1)
            continue;
        if (rb->restype == 100 && ++markers == 2)
            addMissing(true);
        const auto it = named.find(rb->restype);
        append(CopyOne(it == named.end() ? rb : it->second));
    }
    if (markers < 2)
        addMissing(true);
    addMissing(false);
    if (ok && xdata) {
        zeb_resbufW* tail = nullptr;
        ok = ZebLists::CopyListW(xdata, &tail) == ZEB_RTNORM;
        if (ok)
            append(tail);
    }
    ZebLists::RelRbW(own);
    if (!ok) {
        ZebLists::RelRbW(head);
        return nullptr;
    }
    return head;
}

} // namespace

int EntModW(CZEBWrapper& wrapper, const zeb_resbufW* list)
{
    if (!Drawing(wrapper))
        return ZEB_RTERROR;
    if (!list || list->restype != -1) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    const OdDbObjectId id = ZebNames::ObjectOf(list->resval.rlname);
    if (id.isNull()) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    if (!ZebLists::HasOnlyFiniteReals(list)) {
        wrapper.SetErrno(kErrnoBadList);
        return ZEB_RTERROR;
    }
    wrapper.StartUndoRecord();
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    if (object.isNull())
        return ZEB_RTERROR;
    zeb_resbufW* filled = FilledFromObject(object.get(), list->rbnext);
    const int result = ApplyList(wrapper, object.get(), filled ? filled : list->rbnext, true);
    ZebLists::RelRbW(filled);
    if (result == ZEB_RTNORM)
        KeepLayerRecord(wrapper.GetDatabase(), object.get());
    return result;
}

int EntDel(CZEBWrapper& wrapper, const ZebName* name)
{
    if (!Drawing(wrapper))
        return ZEB_RTERROR;
    const OdDbObjectId id = name ? ZebNames::ObjectOrErasedOf(*name) : OdDbObjectId();
    if (id.isNull())
        return ZEB_RTERROR;
    wrapper.StartUndoRecord();
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite, true);
    if (object.isNull() || !OdDbEntity::cast(object.get()))
        return ZEB_RTERROR;
    return object->erase(!object->isErased()) == eOk ? ZEB_RTNORM : ZEB_RTERROR;
}

int EntNext(CZEBWrapper& wrapper, const ZebName* name, ZebName* next)
{
    OdDbDatabase* db = Drawing(wrapper);
    if (!db || !next)
        return ZEB_RTERROR;
    // A module walks the drawing with one name for both (EntNext(e, e)): read
    // it before the answer is cleared.
    const ZebName given = name ? *name : ZebName{{0, 0}};
    *next = ZebName{{0, 0}};
    const bool none = given.words[0] == 0 && given.words[1] == 0;
    if (none)
        return Answer(Lower(NextIn(db->getModelSpaceId(), 0), NextIn(db->getPaperSpaceId(), 0)), next);
    const OdDbObjectId id = ZebNames::ObjectOrErasedOf(given);
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead, true).get());
    if (entity.isNull())
        return ZEB_RTERROR;
    // A complex entity: its vertices or attributes, then its sequence end.
    const std::vector<OdDbObjectId> contents = Contents(entity.get());
    if (!contents.empty())
        return Answer(contents.front(), next);
    if (!entity->sequenceEndId().isNull())
        return Answer(entity->sequenceEndId(), next);
    const QString type = entity->dxfName().qString();
    const bool part = type == QLatin1String("VERTEX") || type == QLatin1String("ATTRIB") || type == QLatin1String("SEQEND");
    OdDbEntityPtr owner = part ? ComplexHolding(entity->ownerId(), id) : OdDbEntityPtr();
    if (!owner.isNull()) {
        const std::vector<OdDbObjectId> siblings = Contents(owner.get());
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i] == id)
                return Answer(i + 1 < siblings.size() ? siblings[i + 1] : owner->sequenceEndId(), next);
        // The sequence end: the walk goes on after the complex entity.
        return NextInSpace(wrapper, db, owner->objectId(), next);
    }
    return NextInSpace(wrapper, db, id, next);
}

int EntWalk(CZEBWrapper& wrapper, int mode, ZebName* out)
{
    OdDbDatabase* db = Drawing(wrapper);
    if (!db || !out)
        return ZEB_RTERROR;
    *out = ZebName{{0, 0}};
    OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(db->getActiveLayoutBTRId().openObject().get());
    if (record.isNull())
        return ZEB_RTERROR;
    std::vector<OdDbObjectId> entities;
    for (OdDbStub* stub : record->entityStubs())
        if (const OdDbObjectId id(stub); !id.isErased())
            entities.push_back(id);
    // The walk position is the last entity appended, kept until it leaves
    // the space; walking does not move it.
    const OdDbObjectId position = wrapper.GetWatchedObjectId();
    long at = long(std::find(entities.begin(), entities.end(), position) - entities.begin());
    if (position.isNull() || at == long(entities.size())) {
        at = 0;
        wrapper.SetWatchedObjectId(entities.empty() ? OdDbObjectId() : entities.front());
    }
    switch (mode) {
    case 0: at = 0; break;
    case 1: at = long(entities.size()) - 1; break;
    case 2: ++at; break;
    case 3: --at; break;
    case 4: break;
    default: return ZEB_RTERROR;
    }
    if (at < 0 || at >= long(entities.size()))
        return ZEB_RTERROR;
    return Answer(entities[size_t(at)], out);
}

int IsEntityNameOrErased(CZEBWrapper& wrapper, const ZebName* name)
{
    if (!name) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    const OdDbObjectId id = ZebNames::ObjectOrErasedOf(*name);
    if (id.isNull())
        return ZEB_RTERROR;
    if (OdDbEntity::cast(id.openObject(OdDb::kForRead, true).get()).isNull()) {
        wrapper.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    return ZEB_RTNORM;
}

int EntLast(CZEBWrapper& wrapper, ZebName* last)
{
    OdDbDatabase* db = Drawing(wrapper);
    if (!db || !last)
        return ZEB_RTERROR;
    OdDbObjectId found;
    for (const OdDbObjectId& space : {db->getModelSpaceId(), db->getPaperSpaceId()}) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(space.openObject().get());
        if (record.isNull())
            continue;
        const std::vector<OdDbStub*>& stubs = record->entityStubs();
        for (size_t i = stubs.size(); i > 0; --i) {
            const OdDbObjectId id(stubs[i - 1]);
            if (id.isErased())
                continue;
            if (found.isNull() || found.getHandle() < id.getHandle())
                found = id;
            break;
        }
    }
    return Answer(found, last);
}

int HandEntW(CZEBWrapper& wrapper, const char16_t* handle, ZebName* name)
{
    OdDbDatabase* db = Drawing(wrapper);
    if (!db || !handle || !name)
        return ZEB_RTERROR;
    const OdString text(QString::fromUtf16(handle));
    if (!OdDbHandle::isValidText(text))
        return ZEB_RTERROR;
    const OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(text), false);
    if (id.isNull() || id.openObject().isNull())
        return ZEB_RTERROR;
    return Answer(id, name);
}

} // namespace ZebEntities
