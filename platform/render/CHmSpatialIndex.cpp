#include "render/CHmSpatialIndex.h"

#include "render/CHmLargeVector.h"

#include <algorithm>
#include <cmath>

namespace {

// About this many items a cell: a query of a small box tests a few dozen.
constexpr double kItemsPerCell = 4.0;
// At most this many cells along a side of the finest grid (four million
// cells in all).
constexpr size_t kMostCellsAlong = 2048;
// Loose items a query tests one by one before the grid is built anew: a
// sixteenth of the items, and never fewer than this.
constexpr size_t kLooseFloor = 4096;

} // namespace

size_t CHmSpatialIndex::Level::Column(double x, double lowX) const
{
    const double number = std::floor((x - lowX) / cellWidth);
    if (!(number >= 0.0))
        return 0;
    return size_t(std::min(number, double(columns - 1)));
}

size_t CHmSpatialIndex::Level::Row(double y, double lowY) const
{
    const double number = std::floor((y - lowY) / cellHeight);
    if (!(number >= 0.0))
        return 0;
    return size_t(std::min(number, double(rows - 1)));
}

bool CHmSpatialIndex::Load(const Source& source, const std::atomic<bool>* stop)
{
    // Whether to stop, looked at every so many items of a walk.
    size_t untilLook = 0;
    bool stopped = false;
    const auto stopping = [&] {
        if (stop && !stopped && untilLook-- == 0) {
            untilLook = 16383;
            stopped = stop->load(std::memory_order_relaxed);
        }
        return stopped;
    };
    const size_t count = source.Count();
    m_loaded = count;
    // The items are walked as they lie in memory; their numbers say where
    // they go.
    m_loose = std::vector<uint32_t>();
    m_isLoose = std::vector<bool>();
    m_large.clear();
    double lowX = HUGE_VAL;
    double lowY = HUGE_VAL;
    double highX = -HUGE_VAL;
    double highY = -HUGE_VAL;
    size_t alive = 0;
    source.ForEach([&](uint32_t, const CHmBox& box) {
        if (stopping())
            return;
        ++alive;
        lowX = std::min(lowX, double(box.minX));
        lowY = std::min(lowY, double(box.minY));
        highX = std::max(highX, double(box.maxX));
        highY = std::max(highY, double(box.maxY));
    });
    m_lowX = std::isfinite(lowX) ? lowX : 0.0;
    m_lowY = std::isfinite(lowY) ? lowY : 0.0;
    const double width = highX - lowX;
    const double height = highY - lowY;
    if (stopped)
        return false;
    m_levels.clear();
    size_t cells = 0;
    for (size_t along = std::clamp<size_t>(size_t(std::sqrt(double(alive) / kItemsPerCell)), 1, kMostCellsAlong);;
         along = std::max<size_t>(1, (along + 1) / 2)) {
        Level level;
        level.columns = along;
        level.rows = along;
        level.cellWidth = width / double(along);
        level.cellHeight = height / double(along);
        if (!(level.cellWidth > 0.0) || !std::isfinite(level.cellWidth))
            level.cellWidth = 1.0;
        if (!(level.cellHeight > 0.0) || !std::isfinite(level.cellHeight))
            level.cellHeight = 1.0;
        level.firstCell = cells;
        cells += along * along;
        m_levels.push_back(level);
        if (along == 1)
            break;
    }

    // The cell of each item, counted, then the items sorted into their cells
    // in the order of their numbers.
    const uint32_t kNone = UINT32_MAX;
    // The cell of an item by its bounds, kNone for one not finite.
    const auto cellFor = [this, kNone](const CHmBox& box) {
        const double w = double(box.maxX) - box.minX;
        const double h = double(box.maxY) - box.minY;
        for (const Level& level : m_levels)
            if (w <= level.cellWidth && h <= level.cellHeight)
                return uint32_t(level.firstCell + level.Row((double(box.minY) + box.maxY) / 2.0, m_lowY) * level.columns
                                + level.Column((double(box.minX) + box.maxX) / 2.0, m_lowX));
        return kNone;
    };
    // Each item's cell is kept in a table for the second walk, which goes by
    // the items' numbers, not as they lie; a build on a thread of its own,
    // after a frame, works each out again instead: it then comes at the
    // program's peak of memory, which the table (four bytes an item) would
    // raise. Mapped, not the heap's: given back when dropped, rather than
    // left resident as a hole below the members.
    const bool kept = !stop;
    CHmLargeVector<uint32_t> cellOf(kept ? count : 0, kNone);
    m_cellStart.assign(cells + 1, 0);
    source.ForEach([&](uint32_t item, const CHmBox& bounds) {
        if (stopping())
            return;
        const uint32_t cell = cellFor(bounds);
        if (cell == kNone) {
            m_large.push_back(item);
            return;
        }
        if (kept)
            cellOf[item] = cell;
        ++m_cellStart[size_t(cell) + 1];
    });
    if (stopped)
        return false;
    for (size_t cell = 1; cell <= cells; ++cell)
        m_cellStart[cell] += m_cellStart[cell - 1];
    m_members.assign(m_cellStart[cells], 0);
    // Each cell's start moves on as its items are put, to where the next
    // cell starts; then all are moved back by one.
    if (kept) {
        for (uint32_t item = 0; item < count; ++item)
            if (cellOf[item] != kNone)
                m_members[m_cellStart[cellOf[item]]++] = item;
    } else {
        for (uint32_t item = 0; item < count; ++item) {
            if ((item & 16383) == 0 && stop->load(std::memory_order_relaxed))
                return false;
            const CHmBox* bounds = source.BoundsOf(item);
            const uint32_t cell = bounds ? cellFor(*bounds) : kNone;
            if (cell != kNone)
                m_members[m_cellStart[cell]++] = item;
        }
    }
    for (size_t cell = cells; cell > 0; --cell)
        m_cellStart[cell] = m_cellStart[cell - 1];
    m_cellStart[0] = 0;
    m_large.shrink_to_fit();
    return true;
}

void CHmSpatialIndex::Loosen(uint32_t item, const Source& source)
{
    if (m_isLoose.size() <= item)
        m_isLoose.resize(std::max<size_t>(size_t(item) + 1, source.Count()), false);
    if (m_isLoose[item])
        return;
    m_isLoose[item] = true;
    m_loose.push_back(item);
    if (m_loose.size() > std::max(kLooseFloor, m_loaded / 16))
        Load(source);
}

void CHmSpatialIndex::Query(const CHmBox& box, const Source& source, std::vector<uint32_t>& items) const
{
    if (!box.IsValid())
        return;
    const auto test = [&](uint32_t item) {
        const CHmBox* bounds = source.BoundsOf(item);
        if (bounds && bounds->Intersects(box))
            items.push_back(item);
    };
    const auto loose = [this](uint32_t item) { return item < m_isLoose.size() && m_isLoose[item]; };
    for (const Level& level : m_levels) {
        // An item of the level is no wider than its cells: it reaches at
        // most half a cell beyond the cell of its centre (a hair more, for
        // the rounding of its centre).
        const double reachX = level.cellWidth * 0.5000001;
        const double reachY = level.cellHeight * 0.5000001;
        const size_t left = level.Column(double(box.minX) - reachX, m_lowX);
        const size_t right = level.Column(double(box.maxX) + reachX, m_lowX);
        const size_t bottom = level.Row(double(box.minY) - reachY, m_lowY);
        const size_t top = level.Row(double(box.maxY) + reachY, m_lowY);
        for (size_t row = bottom; row <= top; ++row) {
            const size_t first = level.firstCell + row * level.columns;
            const uint32_t* from = m_members.data() + m_cellStart[first + left];
            const uint32_t* to = m_members.data() + m_cellStart[first + right + 1];
            for (; from != to; ++from)
                if (!loose(*from))
                    test(*from);
        }
    }
    for (uint32_t item : m_large)
        if (!loose(item))
            test(item);
    for (uint32_t item : m_loose)
        test(item);
    // Items added since, should one not have been loosened.
    const size_t count = source.Count();
    for (size_t item = m_loaded; item < count; ++item)
        if (!loose(uint32_t(item)))
            test(uint32_t(item));
}

size_t CHmSpatialIndex::MemoryBytes() const
{
    return (m_cellStart.capacity() + m_members.capacity() + m_large.capacity() + m_loose.capacity())
        * sizeof(uint32_t)
        + m_isLoose.capacity() / 8;
}
