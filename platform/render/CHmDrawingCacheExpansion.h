#pragma once

// The expansion of block references by one operation of a display cache (a
// fill, a refresh, an entity drawn again): what it may still draw of the
// entities inside blocks, and what it left out (see
// CHmDrawingCache::kMostNestedPerReference).

#include "render/CHmDrawingCache.h"
#include "render/CHmRegenAbort.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

struct CHmDrawingCache::Expansion
{
    // Operations open: an operation may draw an entity again inside
    // another (a refresh of changed entities).
    int depth = 0;
    // The entities inside blocks the operation may still draw, and those
    // it drew.
    size_t left = 0;
    size_t drawn = 0;
    // The user stopped the drawing of blocks: nothing more of them is
    // drawn by the operation.
    bool stopped = false;
    // Opened once the operation has drawn many entities inside blocks
    // without a regeneration the user may stop (a paint's first fill): the
    // user's input from then on stops the drawing of blocks (and only
    // that).
    std::optional<CHmRegenAbort> ownRegen;
    // References not drawn in full because of the limits: how many, the
    // entities inside their blocks, and how many of those were drawn.
    size_t referencesCut = 0;
    uint64_t inside = 0;
    uint64_t insideDrawn = 0;
    // References not drawn in full because the user stopped the drawing
    // while ownRegen was open.
    size_t referencesStopped = 0;
    // The blocks of the first reference cut and the first stopped.
    QString firstCut;
    QString firstStopped;
    // The entities inside each block drawn at a depth, counted once.
    std::map<std::pair<OdDbStub*, int>, uint64_t> counts;
};

// Opens an operation (the outermost one sets the limit); the outermost one
// tells the user what was left out as it ends.
class CHmDrawingCache::ExpansionScope
{
public:
    explicit ExpansionScope(const CHmDrawingCache& cache);
    ~ExpansionScope();
    ExpansionScope(const ExpansionScope&) = delete;
    ExpansionScope& operator=(const ExpansionScope&) = delete;

private:
    Expansion& m_expansion;
};
