/*
 * Walks two kinds of reference graph, each with its own stack and record of visited nodes instead
 * of recursion. IsOrContainsBlock opens a block, compares its name and follows its INSERT
 * entities, which ReferencedBlock resolves by name through the block table. NodeRefersToFile
 * follows the referencedBy indices and leaves the comparison of file names to the caller's
 * function.
 */
#include "host/CHmReferenceCycles.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <QCoreApplication>

#include <set>

namespace CHmReferenceCycles
{

namespace {

// An id that opens to nothing gives a null block, which the walk can pass over; an object of
// another class throws, for nested blocks as well as for the first.
OdDbBlockTableRecordPtr OpenBlock(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    if (object.isNull())
        return OdDbBlockTableRecordPtr();
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(object);
    if (block.isNull())
        throw OdError(eNotThatKindOfClass);
    return block;
}

OdDbObjectId ReferencedBlock(const OdDbEntity* entity)
{
    // A block reference names its block by the block's name (2) in the
    // owner's database.
    if (entity->dxfName() != OdString(QStringLiteral("INSERT")))
        return OdDbObjectId();
    QString name;
    for (const OdDxfGroup& g : entity->groups())
        if (g.code() == 2) {
            name = g.toString();
            break;
        }
    OdDbDatabase* db = entity->database();
    if (name.isEmpty() || !db)
        return OdDbObjectId();
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getBlockTableId().openObject());
    return table.isNull() ? OdDbObjectId() : table->getAt(OdString(name));
}

} // namespace

bool IsOrContainsBlock(const OdDbObjectId& blockId, const OdString& blockName)
{
    // Depth first over the blocks that references lead to; each block is
    // looked into once.
    std::set<OdDbStub*> visited;
    std::vector<OdDbObjectId> pending{blockId};
    bool first = true;
    while (!pending.empty()) {
        const OdDbObjectId id = pending.back();
        pending.pop_back();
        if (!visited.insert(id.stub()).second)
            continue;
        OdDbBlockTableRecordPtr block = OpenBlock(id);
        if (block.isNull()) {
            // An unopened starting block settles the answer as false, while an unopened nested one
            // is skipped and the walk goes on.
            if (first)
                return false;
            continue;
        }
        if (block->getName().iCompare(blockName) == 0)
            return true;
        first = false;
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr entity = it->entity();
            if (entity.isNull())
                continue;
            const OdDbObjectId referenced = ReferencedBlock(entity.get());
            if (referenced.isNull())
                continue;
            // A block that leads back to itself, or to the block asked
            // about, holds itself.
            if (referenced == id || referenced == blockId)
                return true;
            pending.push_back(referenced);
        }
    }
    return false;
}

bool NodeRefersToFile(const std::vector<XrefNode>& graph, size_t from, const QString& resolvedFile,
                      const std::function<bool(const QString&, const QString&)>& same)
{
    std::vector<bool> visited(graph.size(), false);
    std::vector<size_t> pending{from};
    while (!pending.empty()) {
        const size_t index = pending.back();
        pending.pop_back();
        // The range test has to come first, since visited has no element for an index outside the
        // graph.
        if (index >= graph.size() || visited[index])
            continue;
        visited[index] = true;
        const XrefNode& node = graph[index];
        if (!node.fileName.isEmpty() && same(node.fileName, resolvedFile))
            return true;
        // Pushed in reverse because the stack returns the last one first: for 1, 2 it pushes 2,
        // then 1, and looks at 1 next.
        for (auto it = node.referencedBy.rbegin(); it != node.referencedBy.rend(); ++it)
            pending.push_back(*it);
    }
    return false;
}

QString CycleMessage(const OdString& blockName)
{
    return QCoreApplication::translate("CHmDatabase", "Error: Xref \"%1\" contains circular reference")
        .arg(blockName.qString().toHtmlEscaped());
}

} // namespace CHmReferenceCycles
