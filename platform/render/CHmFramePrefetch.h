#pragma once

// A frame of a large drawing waits on memory, not on arithmetic: each item
// it draws sits in a different place from the last, and its primitives and
// points elsewhere again. Asking for them a few items ahead lets the fetches
// overlap the drawing of the items before them. The item is asked for
// first, its first primitive once the item has had time to arrive, and the
// primitive's points or curve last.

#include "render/CHmDrawingCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CHmFramePrefetch
{
public:
    // Items less than pixel across both ways are drawn as one dot: their
    // points are never read, so they are not asked for.
    // items: item numbers, or slots when bySlot.
    CHmFramePrefetch(const CHmDrawingCache& cache, const std::vector<uint32_t>& items, double pixel,
                     bool bySlot = false)
        : m_cache(cache), m_items(items), m_pixel(pixel), m_bySlot(bySlot)
    {
        // The first items have no items before them to hide behind: ask for
        // what the loop's first steps would have asked for.
        for (size_t k = 0; k < kItemDistance && k < m_items.size(); ++k)
            Fetch(&Item(m_items[k]));
    }

    // Called as the loop reaches item k.
    void Ahead(size_t k) const
    {
        if (k + kItemDistance < m_items.size())
            Fetch(&Item(m_items[k + kItemDistance]));
        if (k + kPrimitiveDistance < m_items.size()) {
            const CHmDrawingCache::Item& item = Item(m_items[k + kPrimitiveDistance]);
            if (item.primitiveCount > 0)
                Fetch(m_cache.PrimitiveAddress(item.firstPrimitive));
        }
        if (k + kPointDistance < m_items.size()) {
            const CHmDrawingCache::Item& item = Item(m_items[k + kPointDistance]);
            const bool tiny = double(item.bounds.maxX) - item.bounds.minX < m_pixel
                && double(item.bounds.maxY) - item.bounds.minY < m_pixel;
            if (item.primitiveCount > 0 && !tiny) {
                const CHmDrawingCache::Primitive& primitive = m_cache.PrimitiveAt(item.firstPrimitive);
                switch (primitive.kind) {
                case CHmDrawingCache::kCurve:
                    Fetch(m_cache.CurveAddress(primitive));
                    break;
                case CHmDrawingCache::kText:
                    break;
                default:
                    if (primitive.count > 0)
                        Fetch(m_cache.Points(primitive));
                    break;
                }
            }
        }
    }

private:
    // The compiler drops a plain prefetch whose address it had to load
    // (as it sees nothing come of it), so on x86 it is asked for outright.
    static void Fetch(const void* address)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
        __builtin_prefetch(address, 0, 3);
#endif
    }

    const CHmDrawingCache::Item& Item(uint32_t entry) const
    {
        return m_bySlot ? m_cache.ItemInSlot(entry) : m_cache.ItemAt(entry);
    }

    static constexpr size_t kItemDistance = 24;
    static constexpr size_t kPrimitiveDistance = 16;
    static constexpr size_t kPointDistance = 8;

    const CHmDrawingCache& m_cache;
    const std::vector<uint32_t>& m_items;
    double m_pixel;
    bool m_bySlot;
};
