#pragma once

// An R-tree of item numbers by their boxes (Boost.Geometry), kept out of the
// headers that include this one.

#include "render/CHmDrawingCache.h"

#include <cstdint>
#include <memory>
#include <vector>

class CHmSpatialIndex
{
public:
    CHmSpatialIndex();
    ~CHmSpatialIndex();

    // Replaces the contents; packs the tree, which is faster to build and to
    // query than inserting one by one.
    void Load(const std::vector<std::pair<CHmBox, uint32_t>>& entries);
    void Insert(const CHmBox& box, uint32_t item);
    // The box must be the one the item was inserted with.
    void Remove(const CHmBox& box, uint32_t item);
    void Query(const CHmBox& box, std::vector<uint32_t>& items) const;
    size_t Size() const;
    size_t MemoryBytes() const;

private:
    struct Tree;
    std::unique_ptr<Tree> m_tree;
};
