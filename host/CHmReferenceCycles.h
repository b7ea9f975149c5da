#pragma once

// Checks whether a reference would close a cycle: a block that contains,
// at any depth, a reference to a block of a given name (or to itself), and
// an external reference whose file is already on the way up to the host
// drawing. The walks remember what they visited, so a damaged drawing with a
// cycle elsewhere cannot make them run forever or overflow the stack.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdString.h"

#include <QString>

#include <functional>
#include <vector>

class OdDbDatabase;
class OdDbBlockTableRecord;

namespace CHmReferenceCycles
{

// True when the block is named blockName (without regard to case), holds a
// reference that leads back to itself (directly or through other blocks), or
// holds a reference, at any depth, to a block so named or to a block that
// refers to itself.
// Throws OdError(eNotThatKindOfClass) when the id names another kind of object.
bool IsOrContainsBlock(const OdDbObjectId& blockId, const OdString& blockName);

// One drawing of an external-reference graph: its file and the drawings that
// attach it (indices into the graph).
struct XrefNode
{
    QString fileName;
    std::vector<size_t> referencedBy;
};

// Whether the drawing of node `from`, or one of the drawings that attach it
// (at any depth), is the file `resolvedFile`. `same` compares two file names.
bool NodeRefersToFile(const std::vector<XrefNode>& graph, size_t from, const QString& resolvedFile,
                      const std::function<bool(const QString&, const QString&)>& same);

// The message printed for a cycle, the name escaped for the command window.
QString CycleMessage(const OdString& blockName);

} // namespace CHmReferenceCycles
