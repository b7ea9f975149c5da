#include "render/CHmCurveSamples.h"

#include "render/CHmPrimitiveTests.h"

#include <algorithm>

void CHmCurveSamples::Begin(const CHmDrawingCache* cache, uint64_t generation, double scale)
{
    if (cache == m_cache && generation == m_generation && scale == m_scale) {
        m_keeping = true;
        return;
    }
    // A first frame at a scale (most often a step of a zoom) keeps nothing:
    // its samples are only worth keeping once the scale is drawn again.
    m_keeping = false;
    m_cache = cache;
    m_generation = generation;
    m_scale = scale;
    m_parts.clear();
    m_points = 0;
    // A new frame number leaves every slot stale without touching them.
    if (++m_frame == 0) {
        m_slots.assign(m_slots.size(), Slot());
        m_frame = 1;
    }
}

const OdGePoint2d* CHmCurveSamples::Samples(const CHmDrawingCache::Curve& curve, uint32_t index, Part& part,
                                            uint32_t& count) const
{
    if (index < m_slots.size()) {
        const Slot& slot = m_slots[index];
        if (slot.frame == m_frame) {
            count = slot.count;
            return m_parts[slot.part].points.data() + slot.first;
        }
    }
    if (!m_keeping) {
        part.scratch.clear();
        CHmPrimitiveTests::SampleCurve(curve, CHmPrimitiveTests::CurveSegments(curve, m_scale), part.scratch);
        count = uint32_t(part.scratch.size());
        return part.scratch.data();
    }
    const size_t first = part.points.size();
    const int segments = CHmPrimitiveTests::CurveSegments(curve, m_scale);
    // Room by doubling: the sampling itself asks only for what it adds,
    // which would move the whole part for every curve.
    const size_t needed = first + size_t(segments) + 1;
    if (part.points.capacity() < needed)
        part.points.reserve(std::max(needed, part.points.capacity() * 2));
    CHmPrimitiveTests::SampleCurve(curve, segments, part.points);
    part.curves.push_back(index);
    part.starts.push_back(uint32_t(first));
    count = uint32_t(part.points.size() - first);
    return part.points.data() + first;
}

void CHmCurveSamples::Keep(std::vector<Part>& parts)
{
    for (Part& part : parts) {
        if (!m_keeping || part.curves.empty() || m_points + part.points.size() > kMaxPoints)
            continue;
        const uint32_t number = uint32_t(m_parts.size());
        part.starts.push_back(uint32_t(part.points.size()));
        for (size_t i = 0; i < part.curves.size(); ++i) {
            const uint32_t index = part.curves[i];
            if (index >= m_slots.size())
                m_slots.resize(std::max<size_t>(size_t(index) + 1, m_slots.size() * 3 / 2));
            Slot& slot = m_slots[index];
            // A curve across two bands was made by both: the first kept stays.
            if (slot.frame == m_frame)
                continue;
            slot = Slot{m_frame, number, part.starts[i], part.starts[i + 1] - part.starts[i]};
        }
        m_points += part.points.size();
        part.curves = {};
        part.starts = {};
        m_parts.push_back(std::move(part));
    }
}

size_t CHmCurveSamples::MemoryBytes() const
{
    size_t bytes = m_slots.capacity() * sizeof(Slot);
    for (const Part& part : m_parts)
        bytes += part.points.capacity() * sizeof(OdGePoint2d);
    return bytes;
}
