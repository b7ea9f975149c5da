/*
 * Limits how many entities inside blocks one operation of the display cache draws, and tells the
 * user what was left out. The outermost ExpansionScope sets the allowance in the cache's
 * Expansion, and TakeNested spends it one entity at a time, refusing once a limit is reached or
 * the user stops. For an item cut short, NoteItemCut adds its figures to the same Expansion,
 * taking the full size from the counting methods. When the outermost scope closes, its destructor
 * turns those figures into messages and clears them for the next operation.
 */
#include "render/CHmDrawingCacheExpansion.h"

#include "render/CHmDrawingCacheBuilder.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDimension.h"

#include <QCoreApplication>

#include <atomic>
#include <limits>
#include <utility>

namespace {

// The limits in force, which start at the class's constants. They are atomic, so a thread may read
// them while SetNestedLimits changes them.
std::atomic<size_t> g_mostNestedPerReference{CHmDrawingCache::kMostNestedPerReference};
std::atomic<size_t> g_mostNestedPerOperation{CHmDrawingCache::kMostNestedPerOperation};
std::atomic<size_t> g_nestedBeforeAsking{CHmDrawingCache::kNestedBeforeAsking};
// How often (in entities inside blocks) a stop is looked for; the
// regeneration's check asks the user at most every few milliseconds.
constexpr size_t kNestedAskMask = 1023;

QString ExpansionText(const char* text)
{
    return QCoreApplication::translate("CHmDrawingCache", text);
}

uint64_t SaturatedAdd(uint64_t a, uint64_t b)
{
    // Compares before adding, since the sum itself could wrap: with b = 2, an a of max - 1 exceeds
    // max - 2 and gives max.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t SaturatedMultiply(uint64_t a, uint64_t b)
{
    // A zero b is tested first because the check divides by it; the product is then a plain 0.
    return b != 0 && a > std::numeric_limits<uint64_t>::max() / b ? std::numeric_limits<uint64_t>::max() : a * b;
}

} // namespace

// A zero puts that limit back to its default, each argument on its own.
void CHmDrawingCache::SetNestedLimits(size_t perReference, size_t perOperation, size_t beforeAsking)
{
    g_mostNestedPerReference = perReference ? perReference : kMostNestedPerReference;
    g_mostNestedPerOperation = perOperation ? perOperation : kMostNestedPerOperation;
    g_nestedBeforeAsking = beforeAsking ? beforeAsking : kNestedBeforeAsking;
}

CHmDrawingCache::ExpansionScope::ExpansionScope(const CHmDrawingCache& cache)
    : m_expansion([&cache]() -> Expansion& {
          // The Expansion is made at the first scope, even for a cache that is const to its
          // caller, and is kept afterwards, so the reference held here stays good for inner scopes
          // too.
          CHmDrawingCache& self = const_cast<CHmDrawingCache&>(cache);
          if (!self.m_expansion)
              self.m_expansion = std::make_unique<Expansion>();
          return *self.m_expansion;
      }())
{
    // An inner scope spends what is left of the outer one's allowance; setting it again here would
    // let nested operations exceed the limit for the whole.
    if (m_expansion.depth++ > 0)
        return;
    m_expansion.left = g_mostNestedPerOperation;
}

CHmDrawingCache::ExpansionScope::~ExpansionScope()
{
    Expansion& done = m_expansion;
    if (--done.depth > 0)
        return;
    // A user's stop counts for this operation only.
    done.drawn = 0;
    // Cleared ahead of the early return below, since an operation may draw nested entities and yet
    // have nothing to report.
    done.stopped = false;
    // Most operations (the refresh before every query) draw no block.
    if (!done.ownRegen && done.referencesCut == 0 && done.referencesStopped == 0 && done.counts.empty())
        return;
    done.ownRegen.reset();
    // Counts hold for one operation only: a block may have changed by the next.
    done.counts.clear();
    // The figures are moved out before any message is made, so the Expansion is already reset
    // should the telling throw. Such an exception must not leave a destructor, which would end the
    // program; hence the catch.
    const size_t cut = std::exchange(done.referencesCut, 0);
    const uint64_t inside = std::exchange(done.inside, 0);
    const uint64_t insideDrawn = std::exchange(done.insideDrawn, 0);
    const size_t stopped = std::exchange(done.referencesStopped, 0);
    const QString firstCut = std::exchange(done.firstCut, QString());
    const QString firstStopped = std::exchange(done.firstStopped, QString());
    try {
        if (cut > 0) {
            // The two sums are gathered in different ways, by counting and by drawing, so the
            // unsigned difference is held at 0: 500 inside and 300 drawn leave 200, but 10 and 12
            // leave 0.
            const uint64_t leftOut = inside > insideDrawn ? inside - insideDrawn : 0;
            const QString limits = ExpansionText("the display draws at most %1 of them for one block reference and "
                                                 "%2 in all")
                                       .arg(g_mostNestedPerReference.load())
                                       .arg(g_mostNestedPerOperation.load());
            CHmRegenAbort::Tell(cut == 1 ? ExpansionText("Block %1 was not drawn in full: %2 of the %3 objects inside "
                                                         "its blocks were left out (%4).")
                                               .arg(firstCut)
                                               .arg(leftOut)
                                               .arg(inside)
                                               .arg(limits)
                                         : ExpansionText("%1 block references were not drawn in full, the first of "
                                                         "block %2: %3 of the %4 objects inside their blocks were left "
                                                         "out (%5).")
                                               .arg(cut)
                                               .arg(firstCut)
                                               .arg(leftOut)
                                               .arg(inside)
                                               .arg(limits));
        }
        if (stopped > 0)
            CHmRegenAbort::Tell(stopped == 1 ? ExpansionText("The drawing of blocks was stopped: block %1 is not drawn "
                                                             "in full. REGEN draws it again.")
                                                   .arg(firstStopped)
                                             : ExpansionText("The drawing of blocks was stopped: %1 block references, "
                                                             "the first of block %2, are not drawn in full. REGEN draws "
                                                             "them again.")
                                                   .arg(stopped)
                                                   .arg(firstStopped));
    } catch (...) {
        // Only a message is lost.
    }
}

// Asks leave to draw one more entity inside a block, and counts it when granted. Without an open
// operation only the limit per reference applies: with a limit of 3, three calls succeed and the
// fourth marks the item cut.
bool CHmDrawingCache::Builder::TakeNested()
{
    // Once refused, an item stays refused, even if a smaller part of it would still fit.
    if (m_itemCut)
        return false;
    Expansion* expansion = m_writable ? m_writable->m_expansion.get() : nullptr;
    const bool open = expansion && expansion->depth > 0;
    // The user is asked last, only when no limit has already settled the matter.
    if (m_itemNested >= g_mostNestedPerReference || (open && (expansion->stopped || expansion->left == 0))
        || (open && UserStopsBlocks(*expansion))) {
        m_itemCut = true;
        return false;
    }
    ++m_itemNested;
    if (open) {
        // Cannot wrap below zero: an allowance of 0 was refused above.
        --expansion->left;
        ++expansion->drawn;
    }
    return true;
}

// Looks for a stop when 1024, 2048 and so on have been drawn. Zero also passes the mask, so it is
// excluded by itself.
bool CHmDrawingCache::Builder::UserStopsBlocks(Expansion& expansion)
{
    // Asked once in so many entities drawn.
    if (expansion.drawn == 0 || (expansion.drawn & kNestedAskMask) != 0)
        return false;
    CHmRegenAbort* abort = CHmRegenAbort::Current();
    if (!abort) {
        // Tested only at those multiples of 1024, so a threshold of 1500 takes effect at 2048.
        if (expansion.drawn < g_nestedBeforeAsking)
            return false;
        // Only what the user does from now on counts.
        abort = &expansion.ownRegen.emplace();
    }
    if (!abort->ShouldStop())
        return false;
    abort->NoteStopped();
    // Makes TakeNested refuse every further nested entity until the outermost scope ends.
    expansion.stopped = true;
    return true;
}

// Counts the entities in a block and, through EntityNestedCount, in the blocks it refers to. Three
// lines and a reference placed 10 times to a block of four lines give 4 + 10 * 4 = 44.
uint64_t CHmDrawingCache::Builder::NestedCount(const OdDbObjectId& blockId, int depth)
{
    if (depth > kMostBlockDepth)
        return 0;
    Expansion* expansion = m_writable ? m_writable->m_expansion.get() : nullptr;
    if (!expansion)
        return 0;
    // Depth is part of the key because the depth limit cuts the same block shorter the deeper it
    // stands.
    const auto key = std::make_pair(blockId.stub(), depth);
    const auto known = expansion->counts.find(key);
    if (known != expansion->counts.end())
        return known->second;
    // Met again while it is counted (a block inside itself): the depth
    // ends it, as it ends the drawing.
    expansion->counts[key] = 0;
    uint64_t count = 0;
    // An overlay inside an attached drawing, which is not drawn, is
    // counted: the count is the larger for it.
    bool foreign = false;
    const OdSmartPtr<OdDbBlockTableRecord> block = DrawnRecord(blockId, false, foreign);
    if (!block.isNull()) {
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
            const OdDbEntityPtr entity = it->entity();
            if (entity.isNull())
                continue;
            count = SaturatedAdd(count, 1);
            // An invisible entity counts as one, but what its block holds is not added.
            if (LookOf(*entity).visible)
                count = SaturatedAdd(count, EntityNestedCount(*entity, depth));
        }
    }
    expansion->counts[key] = count;
    return count;
}

// Leaves out the entity itself, which the caller counts. A reference multiplies its block's count
// by its placements, so 6 placements of 50 entities give 300; a dimension has its block once.
uint64_t CHmDrawingCache::Builder::EntityNestedCount(const OdDbEntity& entity, int depth)
{
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(&entity))
        return SaturatedMultiply(reference->placements().size(), NestedCount(reference->blockTableRecord(), depth + 1));
    if (const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(&entity))
        return NestedCount(dimension->dimBlockId(), depth + 1);
    return 0;
}

void CHmDrawingCache::Builder::NoteItemCut(const OdDbEntity& entity)
{
    Expansion* expansion = m_writable ? m_writable->m_expansion.get() : nullptr;
    if (!expansion || expansion->depth == 0)
        return;
    OdDbObjectId blockId;
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(&entity))
        blockId = reference->blockTableRecord();
    else if (const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(&entity))
        blockId = dimension->dimBlockId();
    const OdSmartPtr<OdDbBlockTableRecord> record = OdDbBlockTableRecord::cast(blockId.openObject().get());
    const QString block = record.isNull() ? QString() : record->getName().qString();
    if (expansion->stopped) {
        // A stop made through an enclosing regeneration is not counted here, so the scope's end
        // gives no message for it.
        if (expansion->ownRegen && expansion->referencesStopped++ == 0)
            expansion->firstStopped = block;
        return;
    }
    if (expansion->referencesCut++ == 0)
        expansion->firstCut = block;
    // Starting from depth 0 counts the reference's own block at depth 1.
    expansion->inside = SaturatedAdd(expansion->inside, EntityNestedCount(entity, 0));
    expansion->insideDrawn = SaturatedAdd(expansion->insideDrawn, m_itemNested);
}
