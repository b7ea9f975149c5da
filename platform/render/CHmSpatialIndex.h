#pragma once

// The display cache's items by where they lie: grids of cells over the
// block's extents, each holding the numbers of the items whose centre lies
// in it. Each grid's cells are four times as wide and high as the one
// below it, up to a single cell; an item goes into the finest grid whose
// cells are no narrower and no lower than it. The index keeps no boxes: it
// reads each item's bounds from the cache when asked (through a Source), so
// that it costs four bytes an item and is built in two walks over them.
//
// An item that changed after the grid was built is taken out of its cell
// (loosened) and kept in a list of loose items, which a query tests one by
// one; once they are many the grid is built anew.

#include "render/CHmDrawingCache.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CHmSpatialIndex
{
public:
    // Where the index reads the items from.
    class Source
    {
    public:
        virtual ~Source() = default;
        // How many items there are (numbers below it).
        virtual size_t Count() const = 0;
        // The bounds of the item, null when it is not to be found (dead).
        virtual const CHmBox* BoundsOf(uint32_t item) const = 0;
        // Calls each(item, bounds) for every live item, in the order they
        // lie in memory.
        virtual void ForEach(const std::function<void(uint32_t, const CHmBox&)>& each) const = 0;
    };

    // Builds the grid over every item of the source. With stop, a build on
    // a thread of its own: once stop is set, it stops part way and returns
    // false, the index then being of no use until built again.
    bool Load(const Source& source, const std::atomic<bool>* stop = nullptr);
    // The item changed, or is new: it is looked for among the loose items
    // from now on. Builds the grid anew once the loose items are many.
    void Loosen(uint32_t item, const Source& source);
    // Indices of the live items whose bounds meet the box, each once, in no
    // order.
    void Query(const CHmBox& box, const Source& source, std::vector<uint32_t>& items) const;
    size_t MemoryBytes() const;

private:
    struct Level
    {
        size_t columns = 1;
        size_t rows = 1;
        double cellWidth = 1.0;
        double cellHeight = 1.0;
        // The number of its first cell among all cells.
        size_t firstCell = 0;

        size_t Column(double x, double lowX) const;
        size_t Row(double y, double lowY) const;
    };

    // Finest first.
    std::vector<Level> m_levels;
    double m_lowX = 0.0;
    double m_lowY = 0.0;
    // Where each cell's numbers start in m_members, and the end; the cells
    // of each level from the bottom up, each row from left to right.
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_members;
    // Items whose bounds are not finite, tested one by one.
    std::vector<uint32_t> m_large;
    // Items changed or added since the grid was built, and per item whether
    // it is among them (its cell entry, if any, is then passed over).
    std::vector<uint32_t> m_loose;
    std::vector<bool> m_isLoose;
    // Items there were when the grid was built.
    size_t m_loaded = 0;
};
