#include "render/CHmSpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace {

// About this many items a cell: a query of a small box tests a few dozen.
constexpr double kItemsPerCell = 8.0;
// At most this many cells along a side (four million cells in all).
constexpr size_t kMostCellsAlong = 2048;
// Loose items a query tests one by one before the grid is built anew: a
// sixteenth of the items, and never fewer than this.
constexpr size_t kLooseFloor = 4096;

} // namespace

size_t CHmSpatialIndex::Column(double x) const
{
    const double number = std::floor((x - m_lowX) / m_cellWidth);
    if (!(number >= 0.0))
        return 0;
    return size_t(std::min(number, double(m_columns - 1)));
}

size_t CHmSpatialIndex::Row(double y) const
{
    const double number = std::floor((y - m_lowY) / m_cellHeight);
    if (!(number >= 0.0))
        return 0;
    return size_t(std::min(number, double(m_rows - 1)));
}

void CHmSpatialIndex::Load(const Source& source)
{
    const size_t count = source.Count();
    m_loaded = count;
    m_loose = std::vector<uint32_t>();
    m_isLoose = std::vector<bool>();
    m_large.clear();
    double lowX = HUGE_VAL;
    double lowY = HUGE_VAL;
    double highX = -HUGE_VAL;
    double highY = -HUGE_VAL;
    size_t alive = 0;
    for (uint32_t item = 0; item < count; ++item) {
        const CHmBox* box = source.BoundsOf(item);
        if (!box)
            continue;
        ++alive;
        lowX = std::min(lowX, double(box->minX));
        lowY = std::min(lowY, double(box->minY));
        highX = std::max(highX, double(box->maxX));
        highY = std::max(highY, double(box->maxY));
    }
    const size_t along
        = std::clamp<size_t>(size_t(std::sqrt(double(alive) / kItemsPerCell)), 1, kMostCellsAlong);
    m_columns = along;
    m_rows = along;
    m_lowX = std::isfinite(lowX) ? lowX : 0.0;
    m_lowY = std::isfinite(lowY) ? lowY : 0.0;
    m_cellWidth = (highX - lowX) / double(along);
    m_cellHeight = (highY - lowY) / double(along);
    if (!(m_cellWidth > 0.0) || !std::isfinite(m_cellWidth))
        m_cellWidth = 1.0;
    if (!(m_cellHeight > 0.0) || !std::isfinite(m_cellHeight))
        m_cellHeight = 1.0;

    // The cell of each item that fits one, counted, then the items sorted
    // into their cells in the order of their numbers.
    const size_t cells = m_columns * m_rows;
    const uint32_t kNone = UINT32_MAX;
    std::vector<uint32_t> cellOf(count, kNone);
    m_cellStart.assign(cells + 1, 0);
    for (uint32_t item = 0; item < count; ++item) {
        const CHmBox* box = source.BoundsOf(item);
        if (!box)
            continue;
        const double width = double(box->maxX) - box->minX;
        const double height = double(box->maxY) - box->minY;
        if (!(width <= m_cellWidth) || !(height <= m_cellHeight)) {
            m_large.push_back(item);
            continue;
        }
        const size_t cell = Row((double(box->minY) + box->maxY) / 2.0) * m_columns
            + Column((double(box->minX) + box->maxX) / 2.0);
        cellOf[item] = uint32_t(cell);
        ++m_cellStart[cell + 1];
    }
    for (size_t cell = 1; cell <= cells; ++cell)
        m_cellStart[cell] += m_cellStart[cell - 1];
    m_members.assign(m_cellStart[cells], 0);
    std::vector<uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (uint32_t item = 0; item < count; ++item)
        if (cellOf[item] != kNone)
            m_members[next[cellOf[item]]++] = item;
    m_large.shrink_to_fit();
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
    if (!m_cellStart.empty()) {
        // An item in a cell reaches at most half a cell beyond it: the cells
        // of the box grown by a whole cell hold every one that meets it.
        const size_t left = Column(double(box.minX) - m_cellWidth);
        const size_t right = Column(double(box.maxX) + m_cellWidth);
        const size_t bottom = Row(double(box.minY) - m_cellHeight);
        const size_t top = Row(double(box.maxY) + m_cellHeight);
        for (size_t row = bottom; row <= top; ++row) {
            const uint32_t* from = m_members.data() + m_cellStart[row * m_columns + left];
            const uint32_t* to = m_members.data() + m_cellStart[row * m_columns + right + 1];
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
