#pragma once

// The samples of a view's curves at the scale of its picture, kept for the
// frames after it at the same scale: a pan, a return to the same zoom or a
// redraw then only maps them to the picture instead of cutting every circle
// and arc into segments again. The samples are the very ones a frame would
// make, so a picture drawn from kept samples and one drawn afresh agree to
// the pixel.
//
// Samples are kept from the second frame at a scale on: the steps of a
// zoom, each at a scale of its own, pay nothing for it.
//
// The bands of a frame draw at once: each reads what is kept and puts what
// it had to make into a part of its own; the frame keeps the parts when its
// bands are done. A change of scale or of the drawing drops everything.

#include "render/CHmDrawingCache.h"
#include "render/CHmLargeVector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

class CHmCurveSamples
{
public:
    // The curves one band sampled that were not kept yet.
    struct Part
    {
        std::vector<uint32_t> curves;   // by their numbers as the frame names them
        std::vector<uint32_t> starts;   // where each curve's samples start in points
        std::vector<OdGePoint2d> points;
        // One curve's samples, made and not kept.
        std::vector<OdGePoint2d> scratch;
        // The most points the part may keep (its share of what is left of
        // the frame's budget, see ShareRoom()): curves beyond it are sampled
        // into scratch.
        size_t room = SIZE_MAX;
    };

    // Starts a frame of the cache at the given generation and scale.
    void Begin(const CHmDrawingCache* cache, uint64_t generation, double scale);
    // The samples of the curve at the frame's scale: kept ones, or made
    // into the band's part. Only reads what is kept.
    const OdGePoint2d* Samples(const CHmDrawingCache::Curve& curve, uint32_t index, Part& part, uint32_t& count) const;
    // Whether this frame keeps what it samples (its scale was drawn before):
    // a frame that does not has nothing kept to read either.
    bool Keeping() const { return m_keeping; }
    // Makes the table of what is kept ready for curve numbers below count,
    // on a thread, for the frames that keep samples next (a pan's strips
    // after a step of a zoom): their first would otherwise take megabytes
    // of memory never touched, page by page, while the view waits.
    void PrepareSlots(size_t count);
    // The samples kept for the curve of that number, as Samples() gives
    // them, or nullptr where none are kept: a frame that finds them needs
    // nothing of the curve itself.
    const OdGePoint2d* Kept(uint32_t index, uint32_t& count) const
    {
        if (!m_keeping || index >= m_slots.size())
            return nullptr;
        const Slot& slot = m_slots[index];
        if (slot.frame != m_frame)
            return nullptr;
        count = slot.count;
        return m_parts[slot.part].points.data() + slot.first;
    }
    // Shares out among the frame's parts (one a band) the points the kept
    // samples may still grow by: a dense frame whose curves outgrow the
    // budget samples those beyond it once, rather than gathering samples
    // that Keep() would throw away, frame after frame.
    void ShareRoom(std::vector<Part>& parts) const;
    // Keeps what the bands made, once they are done, while the kept samples
    // stay within MostPoints() of the cache's items.
    void Keep(std::vector<Part>& parts);
    size_t MemoryBytes() const;

    // A whole turn (start 0, end two pi) cut into at most kMostTurnSegments:
    // the cosines and sines whose point centre + cosine * major + sine *
    // minor is each of its segments + 1 samples, the very values
    // CHmPrimitiveTests::SampleCurve's rotation reaches step by step (the
    // last being the turn's end). Most curves of a drawing are whole
    // circles: their samples are then worked out each on its own, none
    // waiting on the one before. False for other curves.
    struct TurnSteps
    {
        const double* cosines;
        const double* sines;
    };
    static bool WholeTurn(const CHmDrawingCache::Curve& curve, int segments, TurnSteps& steps);
    static constexpr int kMostTurnSegments = 128;

    // The cosine and sine of an angle, within a unit or two in the last
    // place of std::cos's and std::sin's (4e-16), for angles up to
    // kNearReach either way: what a frame's small arcs need of their starts
    // and steps, at a fraction of the library's cost. False, leaving both
    // unset, for an angle beyond the reach or not a number.
    static constexpr double kNearReach = 65536.0;
    static bool NearCosSin(double angle, double& cosine, double& sine)
    {
        if (!(std::fabs(angle) <= kNearReach))
            return false;
        // The nearest whole number of quarter turns, by the rounding of an
        // addition that leaves no fraction (the reach keeps it far within
        // it); a quarter turn's first 33 bits times it are exact, and the
        // rest of the quarter follows.
        constexpr double kRound = 0x1.8p52;
        constexpr double kQuarterHigh = 0x1.921fb544p+0;
        constexpr double kQuarterLow = 0x1.0b4611a626331p-34;
        const double quarters = (angle * (2.0 / M_PI) + kRound) - kRound;
        const double r = (angle - quarters * kQuarterHigh) - quarters * kQuarterLow;
        // Within an eighth of a turn either way: the series to the term
        // whose next is below a unit in the last place.
        const double z = r * r;
        const double sinR = r
            + r * z
                * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800
                      + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0)))))));
        const double cosR = 1.0
            - (0.5 * z
               - z * z
                   * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800
                      + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))))));
        switch (int64_t(quarters) & 3) {
        case 0:
            cosine = cosR;
            sine = sinR;
            break;
        case 1:
            cosine = -sinR;
            sine = cosR;
            break;
        case 2:
            cosine = -cosR;
            sine = -sinR;
            break;
        default:
            cosine = sinR;
            sine = -cosR;
            break;
        }
        return true;
    }

    // The samples kept at most: about 32 MB, or three points an item of a
    // larger drawing (48 B an item at most), which holds every circle (of
    // nine samples) of a drawing of a quarter circles seen whole; curves
    // beyond are sampled afresh every frame.
    static constexpr size_t kMaxPoints = size_t(2) << 20;
    static constexpr size_t kPointsPerItem = 3;
    static size_t MostPoints(size_t items) { return std::max(kMaxPoints, kPointsPerItem * items); }

private:
    struct Slot
    {
        uint32_t frame = 0; // kept for this frame number only
        uint32_t part = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };

    const CHmDrawingCache* m_cache = nullptr;
    uint64_t m_generation = 0;
    double m_scale = 0.0;
    uint32_t m_frame = 0;
    // Whether this frame's scale was drawn before, so its samples are kept.
    bool m_keeping = false;
    size_t m_points = 0;
    size_t m_mostPoints = kMaxPoints;
    // By curve number, as far as the highest kept: in huge pages once it is
    // large, as it is at once for a large drawing (a first pan's strips
    // otherwise fault in megabytes of it a small page at a time).
    CHmLargeVector<Slot> m_slots;
    std::vector<Part> m_parts;
    // A larger table made ready by PrepareSlots(), and its size.
    std::future<CHmLargeVector<Slot>> m_preparedSlots;
    size_t m_preparedBytes = 0;
};
