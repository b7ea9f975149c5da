#include "render/CHmSpatialIndex.h"

// The R-tree's node splitting trips GCC's may-be-uninitialized analysis
// inside the standard heap functions it instantiates; the warning is about
// library code, not ours.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/range/adaptor/transformed.hpp>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

typedef bg::model::point<float, 2, bg::cs::cartesian> Point;
typedef bg::model::box<Point> Box;
typedef std::pair<Box, uint32_t> Value;

// Sixteen entries a node keeps the tree shallow for a million items.
constexpr size_t kNodeSize = 16;

Box toBox(const CHmBox& box)
{
    return Box(Point(box.minX, box.minY), Point(box.maxX, box.maxY));
}

} // namespace

struct CHmSpatialIndex::Tree
{
    bgi::rtree<Value, bgi::rstar<kNodeSize>> rtree;
};

CHmSpatialIndex::CHmSpatialIndex() : m_tree(std::make_unique<Tree>()) {}

CHmSpatialIndex::~CHmSpatialIndex() = default;

void CHmSpatialIndex::Load(const std::vector<std::pair<CHmBox, uint32_t>>& entries)
{
    // The range constructor packs the tree; the entries are turned into its
    // values as it reads them, with no copy of them all beside it.
    const auto value = [](const std::pair<CHmBox, uint32_t>& entry) { return Value(toBox(entry.first), entry.second); };
    m_tree->rtree = bgi::rtree<Value, bgi::rstar<kNodeSize>>(entries | boost::adaptors::transformed(value));
}

void CHmSpatialIndex::Insert(const CHmBox& box, uint32_t item)
{
    m_tree->rtree.insert(Value(toBox(box), item));
}

void CHmSpatialIndex::Remove(const CHmBox& box, uint32_t item)
{
    m_tree->rtree.remove(Value(toBox(box), item));
}

void CHmSpatialIndex::Query(const CHmBox& box, std::vector<uint32_t>& items) const
{
    const Box query = toBox(box);
    for (auto it = m_tree->rtree.qbegin(bgi::intersects(query)); it != m_tree->rtree.qend(); ++it)
        items.push_back(it->second);
}

size_t CHmSpatialIndex::Size() const
{
    return m_tree->rtree.size();
}

size_t CHmSpatialIndex::MemoryBytes() const
{
    // Leaves hold the values; inner nodes add about one box per node.
    const size_t values = m_tree->rtree.size();
    return values * sizeof(Value) * 3 / 2;
}
