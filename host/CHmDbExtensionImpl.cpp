/*
 * Answers the drawing library's questions about a database, above all how large an entity is.
 * GetEntityExtents sorts an entity by kind and passes it to the method for that kind; most of
 * these go through Cached, which tries stored extents before computing, and the change notices
 * drop what was stored. A block reference is measured by calling GetEntityExtents again for each
 * part of its block, so nested references recurse through the same path. The purge methods edit
 * the caller's arrays in place, and the cycle check builds a graph of attached drawings and
 * searches it for the file about to be referenced.
 */
#include "host/CHmDbExtensionImpl.h"

#include "host/CHmReferenceCycles.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

void RemoveEvery(OdArray<OdDbObjectId>& ids, const OdDbObjectId& id)
{
    // Runs from the end so that a removal shifts only places already visited: {A, B, A} without A
    // loses place 2, keeps B, loses place 0. The test before the decrement also stops the unsigned
    // index at zero.
    for (unsigned i = ids.size(); i-- > 0;)
        if (ids[i] == id)
            ids.removeAt(i);
}

bool IsBeingChanged(const OdDbEntity* entity)
{
    return entity->isModified() || entity->isModifiedGraphics();
}

// The entity measured as it draws itself: its own computation, which the
// library answers without asking this hook again.
bool CalcFastExtents(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    // Both conditions count: a success that leaves the extents empty is treated as not measured,
    // so callers go on to their fallback.
    return odDbOwnGeomExtents(entity, extents) == eOk && extents.isValidExtents();
}

// The group of a block reference, first occurrence.
const OdDxfGroup* Find(const OdDbEntity* entity, int code)
{
    for (const OdDxfGroup& g : entity->groups())
        if (g.code() == code)
            return &g;
    return nullptr;
}

double Real(const OdDbEntity* entity, int code, double def)
{
    const OdDxfGroup* g = Find(entity, code);
    return g ? g->toDouble() : def;
}

// The file a name stands for, found as an external-reference drawing would be.
QString Resolve(const QString& name, OdDbDatabase* db)
{
    if (name.isEmpty())
        return name;
    if (CHmSystemServices* services = GetHmSystemServices()) {
        CHmString found;
        services->FindFile(found, CHmString(name), false, db, 5);
        if (!found.isEmpty())
            return found.qstring();
    }
    // A name that isn't found comes back as given, so it can still be compared with others.
    return name;
}

bool SameFile(const QString& a, const QString& b)
{
    // Compared as files and not as text, so a relative and an absolute path to one existing file
    // match.
    return QFileInfo(a) == QFileInfo(b);
}

// Adds the drawing and, below it, the drawings its external references
// attach (when loaded); notes the node of each reference block.
void AddXrefNodes(OdDbDatabase* db, size_t node, std::vector<CHmReferenceCycles::XrefNode>& graph,
                  std::vector<std::pair<OdDbStub*, size_t>>& blockNodes, std::set<OdDbDatabase*>& seen)
{
    // Each drawing is walked once, which ends the recursion when two drawings attach each other.
    // The caller has already added a node for this reference, so a repeated drawing still appears
    // in the graph, but with nothing below it.
    if (!db || !seen.insert(db).second)
        return;
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
    if (table.isNull())
        return;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecordId().openObject());
        if (block.isNull() || !block->isFromExternalReference())
            continue;
        OdDbDatabase* xrefDb = block->xrefDatabase();
        CHmReferenceCycles::XrefNode child;
        // A loaded reference is known by the file it was read from, an unloaded one by the path
        // stored in its block.
        child.fileName = xrefDb ? xrefDb->getFilename().qString() : block->pathName().qString();
        child.fileName = Resolve(child.fileName, db);
        // Links point upwards, from the attached drawing to the node that attaches it.
        child.referencedBy.push_back(node);
        graph.push_back(child);
        // Nodes are kept by index because the recursion below appends to the same vector, and its
        // growth would invalidate a reference or pointer to an element.
        const size_t childIndex = graph.size() - 1;
        blockNodes.emplace_back(block->objectId().stub(), childIndex);
        AddXrefNodes(xrefDb, childIndex, graph, blockNodes, seen);
    }
}

} // namespace

// A null database leaves fileName untouched; a database without a name empties it. Both return
// false.
bool CHmDbExtensionImpl::GetDatabaseFileName(OdDbDatabase* db, OdString& fileName)
{
    if (!db)
        return false;
    fileName = db->getFilename();
    return !fileName.isEmpty();
}

// The outcome is in ids alone, since each return gives false. Marked ids are taken out first, so
// they are excluded even when the dictionary can't be opened.
bool CHmDbExtensionImpl::ExcludeKeptObjectIds(OdDbDatabase* db, OdArray<OdDbObjectId>& ids)
{
    if (!db)
        return false;
    // What the program marked to keep stays.
    if (const CHmDatabase* own = HmDatabaseOf(db))
        for (const OdDbObjectId& marked : own->GetMarkedObjectIds())
            RemoveEvery(ids, marked);
    OdDbObjectPtr object = db->getNamedObjectsDictionaryId().openObject();
    if (object.isNull())
        return false;
    OdDbDictionaryPtr named = OdDbDictionary::cast(object);
    // A dictionary that can't be opened ends the call quietly, but an object of another class in
    // its place throws.
    if (named.isNull())
        throw OdError(eNotThatKindOfClass);
    // Every occurrence goes: an id listed twice must not be purged the second time.
    for (OdDbDictionaryIteratorPtr it = named->newIterator(); !it->done(); it->next())
        RemoveEvery(ids, it->objectId());
    return false;
}

// The counts array needs one entry for each id and is added to, not cleared, so the caller sets
// its starting values. For ids {A, B, A} and the mark A, the counts grow by 1, 0, 0.
bool CHmDbExtensionImpl::CountMarkedObjectIds(OdDbDatabase* db, const OdArray<OdDbObjectId>& ids, int32_t* counts)
{
    const CHmDatabase* own = db ? HmDatabaseOf(db) : nullptr;
    if (!own || !counts)
        return false;
    for (const OdDbObjectId& marked : own->GetMarkedObjectIds())
        for (unsigned i = 0; i < ids.size(); ++i)
            if (ids[i] == marked) {
                ++counts[i];
                break;
            }
    return false;
}

void CHmDbExtensionImpl::OnObjectGraphicsChanged(void*, OdDbObject* object)
{
    m_cache.Reset(object);
}

void CHmDbExtensionImpl::OnObjectChanged(void*, OdDbObject* object)
{
    m_cache.Reset(object);
}

// Tries the object cache, then the display's extents, then compute. Whatever an earlier attempt
// left in extents is cleared before compute runs, because the computations may add to what they
// are given.
OdResult CHmDbExtensionImpl::Cached(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact, bool useCache,
                                    const std::function<OdResult(OdGeExtents3d&)>& compute)
{
    extents = OdGeExtents3d();
    // Extents taken in the middle of a change are neither read nor stored, or a passing state
    // would be served later.
    if (IsBeingChanged(entity))
        useCache = false;
    if (useCache) {
        if (m_cache.Read(entity, exact, extents))
            return eOk;
        const OdResult fromGraphics = GetCachedGraphicsExtents(entity, extents);
        // Null extents are a final answer here: the display knows the entity and it has no size,
        // so nothing is computed.
        if (fromGraphics == eOk || fromGraphics == eNullExtents)
            return fromGraphics;
        extents = OdGeExtents3d();
    }
    const OdResult result = compute(extents);
    // Only successes are stored, so a failed measurement is tried again at the next call.
    if (result == eOk && useCache)
        m_cache.Write(entity, exact, extents);
    return result;
}

OdResult CHmDbExtensionImpl::GetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                              bool useCache)
{
    if (!entity)
        return eInvalidInput;
    // Cached makes the same test, but the branch for other kinds below uses the flag without going
    // through it.
    if (IsBeingChanged(entity))
        useCache = false;
    using namespace CHmEntityExtents;
    switch (KindOf(entity)) {
    case kLine:
        return GetLineExtents(entity, extents);
    case kXline:
        return GetXlineExtents(entity, extents, exact);
    case kRay:
        return GetRayExtents(entity, extents, exact);
    case kArc:
        return GetArcExtents(entity, extents, exact, useCache);
    case kCircle:
        return GetCircleExtents(entity, extents, useCache);
    case kEllipse:
        return GetEllipseExtents(entity, extents, exact, useCache);
    case kLightweightPolyline:
        return GetLightweightPolylineExtents(entity, extents, useCache);
    case k2dPolyline:
        return Get2dPolylineExtents(entity, extents, useCache);
    case k3dPolyline:
        return Get3dPolylineExtents(entity, extents, useCache);
    case kSpline:
        return GetSplineExtents(entity, extents, exact, useCache);
    case kBlockReference:
        return GetBlockReferenceExtents(entity, extents, exact, useCache);
    case kText:
        // A text class measures its glyph box itself; a text kept generically
        // has only the estimate.
        return Cached(entity, extents, false, useCache, [entity](OdGeExtents3d& e) {
            return CalcFastExtents(entity, e) ? eOk : Text(entity, e);
        });
    case kOther:
        break;
    }
    if (useCache) {
        const OdResult r = GetCachedGraphicsExtents(entity, extents);
        // Only eNotApplicable leads on to the library's computation; any other result, errors
        // included, is returned as it is. These extents aren't put in the object cache.
        if (r != eNotApplicable)
            return r;
    }
    return CalcFastExtents(entity, extents) ? eOk : eInvalidExtents;
}

// Finds the block by the name in group 2, places the box of each part in the world and joins them.
// Without a name, a database or a matching block the answer is eNotApplicable; a block with no
// measurable part gives eInvalidExtents.
OdResult CHmDbExtensionImpl::GetBlockReferenceExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                                      bool useCache)
{
    return Cached(entity, extents, exact, useCache, [this, entity, exact](OdGeExtents3d& result) {
        // Exact extents are the reference's own (attributes, arrays of a
        // multiple insert included) when it has a computation of its own;
        // one kept generically is measured from its block below.
        if (exact && CalcFastExtents(entity, result))
            return eOk;
        // The attempt above may have left something in result, and the parts' points are added to
        // it.
        result = OdGeExtents3d();
        const OdDxfGroup* nameGroup = Find(entity, 2);
        OdDbDatabase* db = entity->database();
        if (!nameGroup || !db)
            return eNotApplicable;
        OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
        if (table.isNull())
            return eNotApplicable;
        OdDbBlockTableRecordPtr block
            = OdDbBlockTableRecord::cast(table->getAt(OdString(nameGroup->toString())).openObject());
        if (block.isNull())
            return eNotApplicable;
        // A block that holds itself, directly or not, is measured once.
        if (!m_measuring.insert(block.get()).second)
            return eInvalidExtents;
        // Takes the block off the set on every way out, exceptions included; left there, its next
        // reference would be refused as a cycle. It is declared after the smart pointer and so is
        // destroyed before it.
        struct Leave
        {
            std::set<const OdDbObject*>& set;
            const OdDbObject* block;
            ~Leave() { set.erase(block); }
        } leave{m_measuring, block.get()};

        const OdDxfGroup* ins = Find(entity, 10);
        const OdDxfGroup* n = Find(entity, 210);
        OdGeVector3d normal = n ? OdGeVector3d(n->x(), n->y(), n->z()) : OdGeVector3d::kZAxis;
        // A zero normal can't be brought to unit length, so the Z axis stands in for it.
        if (normal.length() < 1e-12)
            normal = OdGeVector3d::kZAxis;
        const OdGePoint3d insertion = ins ? OdGePoint3d(ins->x(), ins->y(), ins->z()) : OdGePoint3d();
        OdGeMatrix3d scale;
        scale.setToScaling(OdGeVector3d(Real(entity, 41, 1.0), Real(entity, 42, 1.0), Real(entity, 43, 1.0)));
        // Works from right to left: base point to origin, scale, rotation in degrees about Z,
        // insertion, then the plane of the normal into the world. With base (1,0,0), scale 2,
        // rotation 90, insertion (10,5,0) and normal Z, the point (3,0,0) becomes (2,0,0),
        // (4,0,0), (0,4,0) and at last (10,9,0).
        const OdGeMatrix3d transform
            = OdGeMatrix3d::planeToWorld(normal.normal()) * OdGeMatrix3d::translation(insertion - OdGePoint3d::kOrigin)
              * OdGeMatrix3d::rotation(Real(entity, 50, 0.0) * M_PI / 180.0, OdGeVector3d::kZAxis) * scale
              * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - block->origin());

        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr part = it->entity();
            if (part.isNull())
                continue;
            OdGeExtents3d partExtents;
            // Parts may come from the cache even if the caller refused it for the reference. A
            // part that can't be measured is skipped, and that includes a nested reference to a
            // block already being measured.
            if (GetEntityExtents(part.get(), partExtents, exact, true) != eOk)
                continue;
            const OdGePoint3d& lo = partExtents.minPoint();
            const OdGePoint3d& hi = partExtents.maxPoint();
            // The bits of corner choose low or high for each axis: 5 is binary 101 and takes hi.x,
            // lo.y, hi.z. All eight are needed because a rotation can make any of them the
            // outermost. The joined box encloses the part but may be loose: a circle of radius 1
            // turned by 45 degrees gets a width of about 2.83, not 2.
            for (int corner = 0; corner < 8; ++corner)
                result.addPoint(transform * OdGePoint3d(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                                        corner & 4 ? hi.z : lo.z));
        }
        return result.isValidExtents() ? eOk : eInvalidExtents;
    });
}

OdResult CHmDbExtensionImpl::GetSplineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                              bool useCache)
{
    return Cached(entity, extents, exact, useCache,
                  [entity, exact](OdGeExtents3d& e) { return CHmEntityExtents::Spline(entity, e, exact); });
}

OdResult CHmDbExtensionImpl::Get3dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache)
{
    // The computation knows no exact flag, so the cache is always asked with false and one stored
    // result serves both kinds of request.
    return Cached(entity, extents, false, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::Polyline(entity, e); });
}

OdResult CHmDbExtensionImpl::Get2dPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache)
{
    return Cached(entity, extents, false, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::Polyline(entity, e); });
}

OdResult CHmDbExtensionImpl::GetLightweightPolylineExtents(const OdDbEntity* entity, OdGeExtents3d& extents,
                                                           bool useCache)
{
    return Cached(entity, extents, false, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::LightweightPolyline(entity, e); });
}

OdResult CHmDbExtensionImpl::GetEllipseExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                               bool useCache)
{
    // Here exact matters only to the cache; the computation is the same either way.
    return Cached(entity, extents, exact, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::Ellipse(entity, e); });
}

OdResult CHmDbExtensionImpl::GetCircleExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool useCache)
{
    return Cached(entity, extents, false, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::Circle(entity, e); });
}

OdResult CHmDbExtensionImpl::GetArcExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact,
                                           bool useCache)
{
    return Cached(entity, extents, exact, useCache,
                  [entity](OdGeExtents3d& e) { return CHmEntityExtents::Arc(entity, e); });
}

OdResult CHmDbExtensionImpl::GetRayExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact)
{
    // Rays, construction lines and plain lines bypass the cache and are computed at each call.
    return CHmEntityExtents::UnboundedLine(entity, extents, exact);
}

OdResult CHmDbExtensionImpl::GetXlineExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact)
{
    return CHmEntityExtents::UnboundedLine(entity, extents, exact);
}

OdResult CHmDbExtensionImpl::GetLineExtents(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    return CHmEntityExtents::Line(entity, extents);
}

OdResult CHmDbExtensionImpl::GetCachedGraphicsExtents(const OdDbEntity*, OdGeExtents3d&)
{
    // With this answer Cached goes on to compute, and GetEntityExtents to the library's own
    // measurement.
    return eNotApplicable;
}

// Builds the graph with the drawing itself as node 0, finds the node of the given block and asks
// whether a node that attaches it already refers to the block's file. A cycle is announced on the
// command line, if there are services, and gives true.
bool CHmDbExtensionImpl::CheckXrefCycle(OdDbDatabase* db, OdDbBlockTableRecord* xrefBlock)
{
    if (!db || !xrefBlock)
        return false;
    const QString resolved = Resolve(xrefBlock->pathName().qString(), db);
    std::vector<CHmReferenceCycles::XrefNode> graph(1);
    graph[0].fileName = Resolve(db->getFilename().qString(), db);
    std::vector<std::pair<OdDbStub*, size_t>> blockNodes;
    std::set<OdDbDatabase*> seen;
    AddXrefNodes(db, 0, graph, blockNodes, seen);
    const auto found = std::find_if(blockNodes.begin(), blockNodes.end(), [&](const auto& entry) {
        return entry.first == xrefBlock->objectId().stub();
    });
    // A block that the walk didn't meet, such as one not marked as an external reference, counts
    // as having no cycle.
    if (found == blockNodes.end())
        return false;
    // The search starts at the referrers, because the block's own node stands for the very file
    // looked for and would match itself.
    for (size_t referrer : graph[found->second].referencedBy) {
        if (!CHmReferenceCycles::NodeRefersToFile(graph, referrer, resolved, SameFile))
            continue;
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(CHmReferenceCycles::CycleMessage(xrefBlock->getName()));
        return true;
    }
    return false;
}

bool CHmDbExtensionImpl::IsOrContainsBlock(const OdDbObjectId& blockId, const OdString& blockName)
{
    return CHmReferenceCycles::IsOrContainsBlock(blockId, blockName);
}

OdString CHmDbExtensionImpl::GetFontsFolder()
{
    // cleanPath folds the ".." and drops the last separator: a program in "/opt/app/bin" gets
    // "/opt/app/Fonts".
    return OdString(QDir::cleanPath(CHmUtils::applicationDirPath().qstring() + QDir::separator()
                                    + QStringLiteral("../Fonts/")));
}

void CHmDbExtensionImpl::ShowGroupName(void*)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->Print(QCoreApplication::translate("CHmDatabase", "GROUP"));
}
