/*
 * Keeps a spare picture for each run after the first and merges them into the frame's picture at
 * the end. The calls go in order: Prepare sizes the pictures, Clear zeroes a run's region before
 * that run draws, and LayOver merges once the drawing is done. LayOver gives each thread its own
 * band of rows, so no two write the same pixel.
 */
#include "render/CHmFrameShares.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::atomic<size_t> g_leastItems{CHmFrameShares::kLeastItems};

// Pixels a run left untouched are clear (alpha 0): everything the view
// writes is opaque.
void layRows(QImage& picture, const std::vector<QImage>& runs, const QRect& region, int top, int bottom)
{
    for (int y = top; y < bottom; ++y) {
        uint32_t* target = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (const QImage& run : runs) {
            const uint32_t* source = reinterpret_cast<const uint32_t*>(run.constScanLine(y));
            // QRect's right() is the last column inside it, hence <=; bottom is one past the last
            // row.
            for (int x = region.left(); x <= region.right(); ++x)
                if (source[x] >> 24)
                    target[x] = source[x];
        }
    }
}

} // namespace

bool CHmFrameShares::Wanted(size_t items)
{
    return items >= g_leastItems.load();
}

void CHmFrameShares::SetLeastItems(size_t items)
{
    g_leastItems = items;
}

void CHmFrameShares::Prepare(const QImage& picture, int count)
{
    // New pictures start null and so fail the size test below. Their pixels are unset until Clear.
    m_pictures.resize(size_t(std::max(0, count - 1)));
    for (QImage& run : m_pictures)
        if (run.size() != picture.size() || run.format() != picture.format())
            run = QImage(picture.size(), picture.format());
}

void CHmFrameShares::Clear(int k, const QRect& region)
{
    QImage& run = Picture(k);
    const QRect rows = region.intersected(run.rect());
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::memset(reinterpret_cast<uint32_t*>(run.scanLine(y)) + rows.left(), 0,
                    size_t(rows.width()) * sizeof(uint32_t));
}

void CHmFrameShares::LayOver(QImage& picture, const QRect& region, int threads) const
{
    const QRect area = region.intersected(picture.rect());
    if (m_pictures.empty() || area.isEmpty())
        return;
    // Each thread gets at least 16 rows: 100 rows with 8 threads asked for gives 6.
    const int count = std::max(1, std::min(threads, area.height() / 16));
    std::vector<std::thread> helpers;
    for (int k = 1; k < count; ++k)
        helpers.emplace_back([&, k] {
            // Multiplying before dividing leaves no gap: 100 rows over 3 threads split at 33 and
            // 66.
            layRows(picture, m_pictures, area, area.top() + area.height() * k / count,
                    area.top() + area.height() * (k + 1) / count);
        });
    layRows(picture, m_pictures, area, area.top(), area.top() + area.height() / count);
    for (std::thread& helper : helpers)
        helper.join();
}

size_t CHmFrameShares::MemoryBytes() const
{
    size_t bytes = 0;
    for (const QImage& run : m_pictures)
        bytes += size_t(run.sizeInBytes());
    return bytes;
}
