#pragma once

// The display cache's items by where they lie: a grid of cells over the
// block's extents, each holding the numbers of the items whose centre lies
// in it. An item larger than a cell is kept in a list of its own. The index
// keeps no boxes: it reads each item's bounds from the cache when asked
// (through a Source), so that it costs four bytes an item and is built in
// one walk over them.
//
// An item that changed after the grid was built is taken out of its cell
// (loosened) and kept in a list of loose items, which a query tests one by
// one; once they are many the grid is built anew.

#include "render/CHmDrawingCache.h"

#include <cstdint>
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
    };

    // Builds the grid over every item of the source.
    void Load(const Source& source);
    // The item changed, or is new: it is looked for among the loose items
    // from now on. Builds the grid anew once the loose items are many.
    void Loosen(uint32_t item, const Source& source);
    // Indices of the live items whose bounds meet the box, each once, in no
    // order.
    void Query(const CHmBox& box, const Source& source, std::vector<uint32_t>& items) const;
    size_t MemoryBytes() const;

private:
    size_t Column(double x) const;
    size_t Row(double y) const;

    // Cells from the bottom up, each row from left to right.
    size_t m_columns = 0;
    size_t m_rows = 0;
    double m_lowX = 0.0;
    double m_lowY = 0.0;
    double m_cellWidth = 1.0;
    double m_cellHeight = 1.0;
    // Where each cell's numbers start in m_members, and the end.
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_members;
    // Items too large for a cell (or not finite), tested one by one.
    std::vector<uint32_t> m_large;
    // Items changed or added since the grid was built, and per item whether
    // it is among them (its cell entry, if any, is then passed over).
    std::vector<uint32_t> m_loose;
    std::vector<bool> m_isLoose;
    // Items there were when the grid was built.
    size_t m_loaded = 0;
};
