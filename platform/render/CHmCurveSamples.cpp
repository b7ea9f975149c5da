#include "render/CHmCurveSamples.h"

#include "render/CHmPrimitiveTests.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

// For every count of segments n up to the most, the rotation of a whole
// turn cut into n, run from (1, 0) step by step as SampleCurve runs it,
// with the turn's end last: n + 1 cosines and sines.
struct TurnTable
{
    std::vector<double> cosines;
    std::vector<double> sines;
    std::vector<size_t> starts; // by n

    TurnTable()
    {
        const int most = CHmCurveSamples::kMostTurnSegments;
        starts.assign(size_t(most) + 2, 0);
        for (int n = 1; n <= most; ++n)
            starts[size_t(n) + 1] = starts[size_t(n)] + size_t(n) + 1;
        cosines.resize(starts.back());
        sines.resize(starts.back());
        const double turn = 2.0 * M_PI;
        const double endCosine = std::cos(turn);
        const double endSine = std::sin(turn);
        for (int n = 1; n <= most; ++n) {
            const double step = turn / n;
            const double stepCos = std::cos(step);
            const double stepSin = std::sin(step);
            double c = 1.0;
            double s = 0.0;
            double* cosine = cosines.data() + starts[size_t(n)];
            double* sine = sines.data() + starts[size_t(n)];
            for (int i = 0; i < n; ++i) {
                cosine[i] = c;
                sine[i] = s;
                const double next = c * stepCos - s * stepSin;
                s = s * stepCos + c * stepSin;
                c = next;
            }
            cosine[n] = endCosine;
            sine[n] = endSine;
        }
    }

    static const TurnTable& Get()
    {
        static const TurnTable table;
        return table;
    }
};

// SampleCurve's samples of the curve cut into segments, added to points.
void sample(const CHmDrawingCache::Curve& curve, int segments, std::vector<OdGePoint2d>& points)
{
    CHmCurveSamples::TurnSteps steps{};
    if (!CHmCurveSamples::WholeTurn(curve, segments, steps)) {
        CHmPrimitiveTests::SampleCurve(curve, segments, points);
        return;
    }
    const int count = std::max(1, segments) + 1;
    points.reserve(points.size() + size_t(count));
    for (int k = 0; k < count; ++k) {
        const double c = steps.cosines[k];
        const double s = steps.sines[k];
        points.emplace_back(curve.centre.x + curve.major.x * c + curve.minor.x * s,
                            curve.centre.y + curve.major.y * c + curve.minor.y * s);
    }
}

} // namespace

bool CHmCurveSamples::WholeTurn(const CHmDrawingCache::Curve& curve, int segments, TurnSteps& steps)
{
    // SampleCurve cuts a curve into one segment at least.
    segments = std::max(1, segments);
    if (!(curve.start == 0.0 && curve.end == 2.0 * M_PI) || segments > kMostTurnSegments)
        return false;
    const TurnTable& table = TurnTable::Get();
    steps.cosines = table.cosines.data() + table.starts[size_t(segments)];
    steps.sines = table.sines.data() + table.starts[size_t(segments)];
    return true;
}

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
    m_mostPoints = cache ? MostPoints(cache->ItemCount()) : kMaxPoints;
    // A new frame number leaves every slot stale without touching them.
    if (++m_frame == 0) {
        m_slots.assign(m_slots.size(), Slot());
        m_frame = 1;
    }
}

const OdGePoint2d* CHmCurveSamples::Samples(const CHmDrawingCache::Curve& curve, uint32_t index, Part& part,
                                            uint32_t& count) const
{
    // A frame that keeps nothing has none kept for it either (its scale,
    // drawing or cache is new): the table, read at random by curve number,
    // is left alone.
    if (const OdGePoint2d* kept = Kept(index, count))
        return kept;
    const int segments = CHmPrimitiveTests::CurveSegments(curve, m_scale);
    const size_t first = part.points.size();
    if (!m_keeping || first + size_t(segments) + 1 > part.room) {
        part.scratch.clear();
        sample(curve, segments, part.scratch);
        count = uint32_t(part.scratch.size());
        return part.scratch.data();
    }
    // Room by doubling: the sampling itself asks only for what it adds,
    // which would move the whole part for every curve.
    const size_t needed = first + size_t(segments) + 1;
    if (part.points.capacity() < needed)
        part.points.reserve(std::max(needed, part.points.capacity() * 2));
    sample(curve, segments, part.points);
    part.curves.push_back(index);
    part.starts.push_back(uint32_t(first));
    count = uint32_t(part.points.size() - first);
    return part.points.data() + first;
}

void CHmCurveSamples::ShareRoom(std::vector<Part>& parts) const
{
    const size_t left = m_keeping && m_mostPoints > m_points ? m_mostPoints - m_points : 0;
    for (Part& part : parts)
        part.room = parts.empty() ? 0 : left / parts.size();
}

void CHmCurveSamples::PrepareSlots(size_t count)
{
    if (m_preparedSlots.valid() || count <= m_slots.size())
        return;
    try {
        m_preparedSlots = std::async(std::launch::async, [count] {
            CHmLargeVector<Slot> table;
            table.resize(count);
            return table;
        });
        m_preparedBytes = count * sizeof(Slot);
    } catch (const std::system_error&) {
        // No thread to be had: the table grows as curves are kept.
    }
}

void CHmCurveSamples::Keep(std::vector<Part>& parts)
{
    if (m_keeping && m_preparedSlots.valid()) {
        CHmLargeVector<Slot> table = m_preparedSlots.get();
        m_preparedBytes = 0;
        if (table.size() > m_slots.size()) {
            std::copy(m_slots.begin(), m_slots.end(), table.begin());
            m_slots = std::move(table);
        }
    }
    for (Part& part : parts) {
        if (!m_keeping || part.curves.empty() || m_points + part.points.size() > m_mostPoints)
            continue;
        const uint32_t number = uint32_t(m_parts.size());
        part.starts.push_back(uint32_t(part.points.size()));
        for (size_t i = 0; i < part.curves.size(); ++i) {
            const uint32_t index = part.curves[i];
            if (index >= m_slots.size()) {
                size_t size = std::max<size_t>(size_t(index) + 1, m_slots.size() * 3 / 2);
                // Past the heap's sizes, whole huge pages at once.
                constexpr size_t kHugeSlots = CHmLargeAllocator<Slot>::kLarge / sizeof(Slot);
                if (size * sizeof(Slot) >= CHmLargeAllocator<Slot>::kMapped)
                    size = std::max(size, kHugeSlots);
                m_slots.resize(size);
            }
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
    size_t bytes = m_slots.capacity() * sizeof(Slot) + m_preparedBytes;
    for (const Part& part : m_parts)
        bytes += part.points.capacity() * sizeof(OdGePoint2d);
    return bytes;
}
