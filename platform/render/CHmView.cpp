#include "render/CHmView.h"

#include "render/CHmFramePrefetch.h"
#include "render/CHmGradientFill.h"
#include "render/CHmPrimitivePainter.h"
#include "render/CHmPrimitiveTests.h"
#include "render/CHmRaster.h"
#include "render/CHmTextShape.h"
#include "render/CHmUnderlayPainter.h"
#include "render/CHmVectorPainter.h"

#include "drawing/CHmGsModel.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdError.h"
#include "drawing/OdLargeBuffer.h"
#include "drawing/OdUsableCores.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>
#include <QtGui/QTransform>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Fields beyond these are not worth showing and make float boxes useless.
constexpr double kMinField = 1e-6;
constexpr double kMaxField = 1e15;

// The drawing threads: the picture is cut into this many bands at most.
int bandCount()
{
    static const int count = int(std::min(odUsableCores(), 8u));
    return count;
}

// The threads that draw the bands of frames, kept from frame to frame: a
// frame would otherwise start a thread for every band but the first, twice
// over when it shares the items out first, sixty times a second while the
// view zooms. Made when first needed and never ended (they wait, taking no
// processor time, until the program ends).
class BandWorkers
{
public:
    static BandWorkers& Shared()
    {
        static BandWorkers* const workers = new BandWorkers();
        return *workers;
    }

    // Runs work for bands 0 to bands - 1, the calling thread taking bands
    // as the workers do, and waits for them all; rethrows what a band
    // threw. False, having run nothing, when the workers are busy with
    // another frame or no thread can be had: the caller draws without them.
    bool Run(int bands, const std::function<void(int)>& work)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        if (!Enough(bands - 1))
            return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_work = &work;
            m_bands = bands;
            m_next = 0;
            m_done = 0;
            m_failure = nullptr;
            ++m_round;
        }
        m_wake.notify_all();
        Take(m_round);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_finished.wait(lock, [&] { return m_done == m_bands; });
        m_work = nullptr;
        const std::exception_ptr failure = std::exchange(m_failure, nullptr);
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

private:
    BandWorkers() = default;

    // At least count workers; false when no more threads can be had.
    bool Enough(int count)
    {
        try {
            while (int(m_threads.size()) < count) {
                m_threads.emplace_back([this] { Serve(); });
                m_threads.back().detach();
            }
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void Serve()
    {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_round != seen; });
                seen = m_round;
            }
            Take(seen);
        }
    }

    // Draws bands of the round until none is left.
    void Take(uint64_t round)
    {
        for (;;) {
            int band = 0;
            const std::function<void(int)>* work = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_round != round || m_next >= m_bands)
                    return;
                band = m_next++;
                work = m_work;
            }
            std::exception_ptr failure;
            try {
                (*work)(band);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (failure && !m_failure)
                m_failure = failure;
            if (++m_done == m_bands)
                m_finished.notify_all();
        }
    }

    // Held by the frame that has the workers.
    std::mutex m_busy;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    // Guarded by m_mutex: the frame's work, its bands, the next band not
    // taken, the bands done, what a band threw, and the number of the frame.
    const std::function<void(int)>* m_work = nullptr;
    int m_bands = 0;
    int m_next = 0;
    int m_done = 0;
    std::exception_ptr m_failure;
    uint64_t m_round = 0;
};

// The world-to-device mapping of one draw, cheap to copy into threads.
using Mapping = CHmDeviceMapping;

// The grey boxes that texts showing fields stand on, beneath the drawing:
// each field text's box, a pixel wider all round, in the region.
void PaintFieldBackgrounds(QImage& image, const QRect& region, const CHmDrawingCache& cache,
                           const Mapping& mapping, const std::vector<bool>& hidden, QRgb foreground,
                           const QColor& background)
{
    const OdGePoint2d low(mapping.cx + (region.left() - 2 - mapping.halfWidth) / mapping.scale,
                          mapping.cy - (region.bottom() + 3 - mapping.halfHeight) / mapping.scale);
    const OdGePoint2d high(mapping.cx + (region.right() + 3 - mapping.halfWidth) / mapping.scale,
                           mapping.cy - (region.top() - 2 - mapping.halfHeight) / mapping.scale);
    std::vector<uint32_t> items;
    cache.ItemsMeeting(CHmBox::Around(low, high), items);
    const QColor grey = background.lightness() > 127 ? QColor(200, 200, 200) : QColor(96, 96, 96);
    QPainter painter(&image);
    painter.setClipRect(region);
    painter.setPen(QPen(grey, 2.0));
    painter.setBrush(grey);
    for (uint32_t index : items) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        for (uint32_t k = 0; k < item.primitiveCount; ++k) {
            if (!cache.IsFieldText(item.firstPrimitive + k))
                continue;
            const CHmDrawingCache::Primitive primitive = cache.PrimitiveAt(item.firstPrimitive + k);
            QRgb colour = 0;
            uint16_t linetype = 0;
            if ((!hidden.empty() && hidden[primitive.layer]) || !cache.Look(primitive, foreground, colour, linetype))
                continue;
            const CHmDrawingCache::TextLine line = cache.Text(primitive);
            QPolygonF box;
            for (const OdGePoint2d& corner : line.quad)
                box << mapping.Device(corner);
            painter.drawPolygon(box);
        }
    }
}

// What a band leaves to QPainter: texts, line types, highlighted objects.
// Item numbers in rising order, in two passes over sixteen bits each for the
// long lists a band of a zoomed view finds (a comparison sort of those costs
// a fifth of such a frame).
void SortItems(std::vector<uint32_t>& items)
{
    if (items.size() < 2048) {
        std::sort(items.begin(), items.end());
        return;
    }
    std::vector<uint32_t> other(items.size());
    for (int shift = 0; shift < 32; shift += 16) {
        std::vector<uint32_t> starts(65537, 0);
        for (uint32_t item : items)
            ++starts[((item >> shift) & 0xFFFFu) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        for (uint32_t item : items)
            other[starts[(item >> shift) & 0xFFFFu]++] = item;
        items.swap(other);
    }
}

struct Deferred
{
    uint32_t primitive;
    QRgb colour;
    bool highlighted;
    uint32_t item;
    float width; // pixels; 0 the thinnest

    // How QPainter draws it, dashes at the drawing's line type scale.
    CHmPrimitiveLook Look(double linetypeScale) const
    {
        CHmPrimitiveLook look;
        look.colour = QColor::fromRgba(colour);
        look.width = width;
        look.highlighted = highlighted;
        look.linetypeScale = linetypeScale;
        return look;
    }
};

// How a frame draws the primitives of a style: whether they are shown at
// all, their pixels' colour and opacity, and whether they go straight to
// the raster (solid, continuous, thinnest).
struct FrameStyle
{
    QRgb colour = 0;
    uint8_t opacity = 255;
    bool shown = false;
    bool straight = false;
};
// A frame works out a table of this many styles at most.
constexpr uint32_t kMostFrameStyles = 1u << 16;

// The cache's Look() of the primitives of a frame, the last answer kept:
// primitives one after another mostly share their colour and layer.
class LookOf
{
public:
    LookOf(const CHmDrawingCache& cache, QRgb foreground) : m_cache(cache), m_foreground(foreground) {}

    bool Of(const CHmDrawingCache::Primitive& primitive, QRgb& colour, uint16_t& linetype)
    {
        if (!m_known || primitive.colour != m_colour || primitive.layer != m_layer) {
            uint16_t unused = 0;
            m_shown = m_cache.Look(primitive, m_foreground, m_rgb, unused);
            m_colour = primitive.colour;
            m_layer = primitive.layer;
            m_known = true;
        }
        linetype = primitive.linetype;
        if (m_shown)
            colour = m_rgb;
        return m_shown;
    }

private:
    const CHmDrawingCache& m_cache;
    QRgb m_foreground;
    bool m_known = false;
    bool m_shown = false;
    OdUInt32 m_colour = 0;
    uint16_t m_layer = 0;
    QRgb m_rgb = 0;
};

// A fill that hides what lies beneath it, as the device shows it.
struct Mask
{
    uint32_t item;
    uint32_t primitive;
    QPolygonF polygon;
};

// A point's figure by the drawing's point style (PDMODE): a dot, nothing, a
// cross, an x or a tick up, with a circle (32) and a square (64) round it,
// size pixels across.
void pointFigure(CHmRaster& raster, double x, double y, int mode, double size, QRgb colour)
{
    const double h = size / 2.0;
    switch (mode & 7) {
    case 0:
        raster.Plot(x, y, colour);
        break;
    case 2:
        raster.Line(x - h, y, x + h, y, colour);
        raster.Line(x, y - h, x, y + h, colour);
        break;
    case 3:
        raster.Line(x - h, y - h, x + h, y + h, colour);
        raster.Line(x - h, y + h, x + h, y - h, colour);
        break;
    case 4:
        raster.Line(x, y, x, y - h, colour);
        break;
    default:
        break;
    }
    if (mode & 32) {
        const int steps = int(std::clamp(size, 8.0, 64.0));
        for (int k = 0; k < steps; ++k) {
            const double a = 2.0 * M_PI * k / steps;
            const double b = 2.0 * M_PI * (k + 1) / steps;
            raster.Line(x + h * std::cos(a), y + h * std::sin(a), x + h * std::cos(b), y + h * std::sin(b), colour);
        }
    }
    if (mode & 64) {
        raster.Line(x - h, y - h, x + h, y - h, colour);
        raster.Line(x + h, y - h, x + h, y + h, colour);
        raster.Line(x + h, y + h, x - h, y + h, colour);
        raster.Line(x - h, y + h, x - h, y - h, colour);
    }
}

// A dash pattern for QPainter, in pixels, from a line type's dash lengths;
// empty when the pattern would be under a few pixels (drawn solid then).
QVector<qreal> dashPattern(const std::vector<double>& dashes, double scale)
{
    QVector<qreal> pattern;
    double total = 0.0;
    for (double d : dashes)
        total += std::abs(d);
    if (total * scale < 4.0)
        return pattern;
    bool wantDash = true;
    for (double d : dashes) {
        const double pixels = std::max(1.0, std::abs(d) * scale);
        const bool dash = d >= 0.0;
        if (dash != wantDash) {
            if (!pattern.isEmpty()) {
                pattern.back() += pixels;
                continue;
            }
            pattern << 0.0; // a pattern that opens with a gap
        }
        pattern << pixels;
        wantDash = !wantDash;
    }
    if (pattern.size() % 2 == 1)
        pattern << 1.0;
    return pattern;
}

// A device coordinate to a millionth of a pixel, so that the rounding of
// the view's centre never tips a pixel one way or the other.
// Rounded here rather than by the library's round, which is a call on
// every point of every frame; values too large for whole numbers to be
// exact stay as they are.
inline double snapped(double value)
{
    int64_t millionths = 0;
    return CHmRaster::Millionths(value, millionths) ? double(millionths) / 1e6 : value;
}

// The device points of a frame, in millionths of a pixel, this far from the
// picture's corner at most: their pixels lie well within the raster's reach.
constexpr int64_t kSafeMillionths = CHmRaster::kSafeMillionths;

// A run of world points as device points in millionths of a pixel, x and y
// by turns; false when one lies beyond kSafeMillionths (drawn the slower
// way then).
bool deviceMillionths(const Mapping& mapping, const OdGePoint2d* points, uint32_t count, std::vector<int64_t>& out)
{
    // Never smaller: resizing up to each chain's own length would clear
    // the room it takes every time.
    if (out.size() < size_t(count) * 2)
        out.resize(size_t(count) * 2);
    int64_t* to = out.data();
    bool safe = true;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t x = 0;
        int64_t y = 0;
        const bool known = CHmRaster::Millionths(mapping.X(points[i].x), x)
            && CHmRaster::Millionths(mapping.Y(points[i].y), y);
        safe = safe && known && x >= -kSafeMillionths && x <= kSafeMillionths && y >= -kSafeMillionths
            && y <= kSafeMillionths;
        to[2 * i] = x;
        to[2 * i + 1] = y;
    }
    return safe;
}

// A whole turn cut by the turn's steps into count samples, as device points
// in millionths of a pixel: what deviceMillionths() gives for the samples
// CHmCurveSamples makes of it, the same sums in the same order, without
// the world points between them. False as deviceMillionths() is.
bool turnMillionths(const Mapping& mapping, const CHmDrawingCache::Curve& curve,
                    const CHmCurveSamples::TurnSteps& steps, uint32_t count, std::vector<int64_t>& out)
{
    if (out.size() < size_t(count) * 2)
        out.resize(size_t(count) * 2);
    int64_t* to = out.data();
    bool safe = true;
    for (uint32_t k = 0; k < count; ++k) {
        const double c = steps.cosines[k];
        const double s = steps.sines[k];
        const double wx = curve.centre.x + curve.major.x * c + curve.minor.x * s;
        const double wy = curve.centre.y + curve.major.y * c + curve.minor.y * s;
        int64_t x = 0;
        int64_t y = 0;
        const bool known = CHmRaster::Millionths(mapping.X(wx), x) && CHmRaster::Millionths(mapping.Y(wy), y);
        safe = safe && known && x >= -kSafeMillionths && x <= kSafeMillionths && y >= -kSafeMillionths
            && y <= kSafeMillionths;
        to[2 * k] = x;
        to[2 * k + 1] = y;
    }
    return safe;
}

// Draws a whole turn from the turn's steps (see turnMillionths) as a frame
// draws the same curve's samples; false, having drawn nothing, for any
// other curve, one cut too finely for the steps' table, or one reaching
// beyond the safe reach. Kept out of the bands' loop, whose other items
// need none of it.
__attribute__((noinline)) bool drawWholeTurn(CHmRaster& raster, const Mapping& mapping,
                                             const CHmDrawingCache::Curve& curve, QRgb colour,
                                             std::vector<int64_t>& device)
{
    const int segments = CHmPrimitiveTests::CurveSegments(curve, mapping.scale);
    CHmCurveSamples::TurnSteps steps{};
    if (!CHmCurveSamples::WholeTurn(curve, segments, steps))
        return false;
    const uint32_t samples = uint32_t(std::max(1, segments) + 1);
    if (!turnMillionths(mapping, curve, steps, samples, device))
        return false;
    raster.Chain(device.data(), samples, false, colour);
    return true;
}

// Device coordinates this near a whole pixel either way (in pixels) are
// snapped to millionths before their pixel is known: the snap could move
// them across it, and a line ending on a whole pixel takes another end.
constexpr double kSnapMargin = 1e-6;
// Device coordinates within this many pixels of the picture's corner either
// way are found their pixel directly (see plainPixel()); well within the
// safe reach.
constexpr double kPlainReach = double(1 << 20);

// The pixel of a device coordinate as the snapped path takes it
// (CHmRaster::PixelOf of its millionths), without the millionths, where
// the coordinate lies within kPlainReach and farther than margin (at least
// kSnapMargin) from a whole pixel: the snap then leaves it in the pixel it
// lies in, and not on a whole pixel. False, with pixel unset, elsewhere.
inline bool plainPixel(double value, double margin, int& pixel)
{
    if (!(value > -kPlainReach && value < kPlainReach))
        return false;
    // Truncation floors the coordinate moved above 0: the move rounds it to
    // a few ten-thousand-millionths of a pixel at most, far less than any
    // margin taken.
    const double moved = value + kPlainReach;
    const int64_t whole = int64_t(moved);
    const double fraction = moved - double(whole);
    if (!(fraction >= margin && fraction <= 1.0 - margin))
        return false;
    pixel = int(whole - int64_t(kPlainReach));
    return true;
}

#if defined(__SSE2__)
// Finds the pixels of device points, x in the low half and y in the high,
// as plainPixel() does each coordinate with the margin given, and their
// box; Plain() tells whether every coordinate placed was plain.
class PlainPlacer
{
public:
    explicit PlainPlacer(double margin) : m_low(_mm_set1_pd(margin)), m_high(_mm_set1_pd(1.0 - margin)) {}

    // Truncation floors the point moved above 0. A point below the reach,
    // beyond what 32 bits hold or not a number fails the fraction's test
    // (its truncation is no floor, or the integer indefinite); one above
    // the reach raises the box's most beyond it, which Plain() tests once.
    __attribute__((always_inline)) void Place(__m128d point, int* pixel)
    {
        const __m128d moved = _mm_add_pd(point, m_reach);
        const __m128i whole = _mm_cvttpd_epi32(moved);
        const __m128d floors = _mm_cvtepi32_pd(whole);
        const __m128d fraction = _mm_sub_pd(moved, floors);
        m_plain = _mm_and_pd(m_plain, _mm_and_pd(_mm_cmpge_pd(fraction, m_low), _mm_cmple_pd(fraction, m_high)));
        m_least = _mm_min_pd(m_least, floors);
        m_most = _mm_max_pd(m_most, floors);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixel), _mm_sub_epi32(whole, m_shift));
    }

    bool Plain() const { return _mm_movemask_pd(_mm_and_pd(m_plain, _mm_cmplt_pd(m_most, m_far))) == 3; }

    // The least x and y, then the most; plain floors lie within the reach,
    // whole numbers of 32 bits.
    void Box(int* box) const
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(box), _mm_sub_epi32(_mm_cvttpd_epi32(m_least), m_shift));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(box + 2), _mm_sub_epi32(_mm_cvttpd_epi32(m_most), m_shift));
    }

private:
    const __m128d m_low;
    const __m128d m_high;
    const __m128d m_reach = _mm_set1_pd(kPlainReach);
    const __m128d m_far = _mm_set1_pd(2.0 * kPlainReach);
    const __m128i m_shift = _mm_set1_epi32(int(kPlainReach));
    __m128d m_plain = _mm_castsi128_pd(_mm_set1_epi32(-1));
    // The box as whole numbers in doubles: the least and the most floors.
    __m128d m_least = _mm_set1_pd(4.0 * kPlainReach);
    __m128d m_most = _mm_set1_pd(-4.0 * kPlainReach);
};
#endif

// The pixels of a chain's points, as Chain() takes them from their snapped
// millionths (deviceMillionths()), found from the device coordinates
// directly, x and y by turns, and their box (the least x and y, then the
// most); false where any of them is not plain (see plainPixel()).
static_assert(sizeof(OdGePoint2d) == 2 * sizeof(double), "a point is its x and y side by side");
__attribute__((always_inline)) inline bool plainPixels(const Mapping& mapping, const OdGePoint2d* points,
                                                       uint32_t count, int* pixels, int* box)
{
#if defined(__SSE2__)
    // x and y side by side, each as Mapping works it out: y's
    // halfHeight - (y - cy) * scale is halfHeight + (y - cy) * -scale to the
    // last bit.
    const __m128d centre = _mm_set_pd(mapping.cy, mapping.cx);
    const __m128d scale = _mm_set_pd(-mapping.scale, mapping.scale);
    const __m128d half = _mm_set_pd(mapping.halfHeight, mapping.halfWidth);
    PlainPlacer placer(kSnapMargin);
    for (uint32_t i = 0; i < count; ++i) {
        const __m128d point = _mm_loadu_pd(&points[i].x);
        placer.Place(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(point, centre), scale), half), pixels + 2 * i);
    }
    if (!placer.Plain())
        return false;
    placer.Box(box);
    return true;
#else
    bool plain = true;
    for (uint32_t i = 0; i < count; ++i)
        plain = plainPixel(mapping.X(points[i].x), kSnapMargin, pixels[2 * i]) & plain
            && plainPixel(mapping.Y(points[i].y), kSnapMargin, pixels[2 * i + 1]);
    if (!plain)
        return false;
    box[0] = box[2] = pixels[0];
    box[1] = box[3] = pixels[1];
    for (uint32_t i = 1; i < count; ++i) {
        box[0] = std::min(box[0], pixels[2 * i]);
        box[1] = std::min(box[1], pixels[2 * i + 1]);
        box[2] = std::max(box[2], pixels[2 * i]);
        box[3] = std::max(box[3], pixels[2 * i + 1]);
    }
    return true;
#endif
}

#if defined(__SSE2__)
// Draws the chain of a small curve's samples as the placer found their
// pixels; false, having drawn nothing, where any was not plain.
inline bool drawPlacedChain(CHmRaster& raster, const PlainPlacer& placer, const int* pixels, uint32_t samples,
                            QRgb colour)
{
    if (!placer.Plain())
        return false;
    int box[4];
    placer.Box(box);
    return raster.SmallPixelChain(pixels, samples, false, colour, box[0], box[1], box[2], box[3]);
}
#endif

// A small curve's centre and axes on the device, to find its samples'
// pixels as the centre's plus the steps along the axes, and the margin from
// a whole pixel within which those sums may part from the samples' own
// (see plainPixel()).
struct SmallCurveDevice
{
    SmallCurveDevice(const Mapping& mapping, const CHmDrawingCache::Curve& curve)
    {
        const double scale = mapping.scale;
        bx = (curve.centre.x - mapping.cx) * scale + mapping.halfWidth;
        by = mapping.halfHeight - (curve.centre.y - mapping.cy) * scale;
        ux = curve.major.x * scale;
        uy = curve.major.y * scale;
        vx = curve.minor.x * scale;
        vy = curve.minor.y * scale;
        // Each sum on either path errs by a unit in the last place of its
        // largest part at most, a dozen sums in all: 1e-14 of the largest
        // parts is some forty such units.
        const double largest = (std::fabs(curve.centre.x) + std::fabs(curve.centre.y) + std::fabs(mapping.cx)
                                + std::fabs(mapping.cy) + std::fabs(curve.major.x) + std::fabs(curve.major.y)
                                + std::fabs(curve.minor.x) + std::fabs(curve.minor.y))
                * scale
            + std::fabs(bx) + std::fabs(by) + mapping.halfWidth + mapping.halfHeight;
        margin = kSnapMargin + 1e-14 * largest;
    }

    double bx;
    double by;
    double ux;
    double uy;
    double vx;
    double vy;
    double margin;
};

// Draws a whole turn of a few pixels across as drawWholeTurn() does, its
// samples' pixels found without the samples: each device point as the
// centre's plus the turn's steps along the axes scaled to the device, x
// and y side by side. Those sums differ from the samples' own by a few
// units in the last place of the numbers they are made of; a point that
// near a whole pixel (which the margin below bounds) leaves the turn to
// drawWholeTurn(). False, having drawn nothing, for any turn it does not
// draw.
__attribute__((noinline)) bool drawSmallTurn(CHmRaster& raster, const Mapping& mapping,
                                             const CHmDrawingCache::Curve& curve, QRgb colour)
{
    const double scale = mapping.scale;
    // Turns under two pixels across each way are cut into eight (most of
    // those of a view of much of a drawing); the others are asked of
    // CurveSegments().
    const bool eighths = curve.start == 0.0 && curve.end == CHmDrawingCache::kFullTurn
        && CHmPrimitiveTests::IsSmallCurve(curve, scale);
    // The steps of eighths of a turn, asked once.
    static const CHmCurveSamples::TurnSteps kEighths = [] {
        CHmDrawingCache::Curve turn;
        turn.end = CHmDrawingCache::kFullTurn;
        CHmCurveSamples::TurnSteps steps{};
        CHmCurveSamples::WholeTurn(turn, 8, steps);
        return steps;
    }();
    const int segments = eighths ? 8 : CHmPrimitiveTests::CurveSegments(curve, scale);
    CHmCurveSamples::TurnSteps steps = kEighths;
    const uint32_t samples = uint32_t(std::max(1, segments) + 1);
    if (!eighths && (samples > CHmRaster::kSmallChainPoints || !CHmCurveSamples::WholeTurn(curve, segments, steps)))
        return false;
    const SmallCurveDevice device(mapping, curve);
    if (!(device.margin < 0.25))
        return false;
    const double bx = device.bx;
    const double by = device.by;
    const double ux = device.ux;
    const double uy = device.uy;
    const double vx = device.vx;
    const double vy = device.vy;
    int pixels[2 * CHmRaster::kSmallChainPoints];
#if defined(__SSE2__)
    // x in the low half, y in the high: y runs down the picture.
    const __m128d base = _mm_set_pd(by, bx);
    const __m128d along = _mm_set_pd(-uy, ux);
    const __m128d across = _mm_set_pd(-vy, vx);
    PlainPlacer placer(device.margin);
    const auto place = [&](__m128d point, uint32_t k)
                           __attribute__((always_inline)) { placer.Place(point, pixels + 2 * k); };
    if (samples == 9) {
        // Eighths of a turn: each step of the second half is the one four
        // before turned half round, and the last is the first, to a few
        // units in the last place of the steps (well within the margin).
        for (uint32_t k = 0; k < 4; ++k) {
            const __m128d step = _mm_add_pd(_mm_mul_pd(along, _mm_set1_pd(steps.cosines[k])),
                                            _mm_mul_pd(across, _mm_set1_pd(steps.sines[k])));
            place(_mm_add_pd(base, step), k);
            place(_mm_sub_pd(base, step), k + 4);
        }
        pixels[16] = pixels[0];
        pixels[17] = pixels[1];
    } else {
        for (uint32_t k = 0; k < samples; ++k)
            place(_mm_add_pd(_mm_add_pd(base, _mm_mul_pd(along, _mm_set1_pd(steps.cosines[k]))),
                             _mm_mul_pd(across, _mm_set1_pd(steps.sines[k]))),
                  k);
    }
    return drawPlacedChain(raster, placer, pixels, samples, colour);
#else
    bool plain = true;
    for (uint32_t k = 0; k < samples; ++k) {
        const double c = steps.cosines[k];
        const double s = steps.sines[k];
        plain = plainPixel(bx + ux * c + vx * s, device.margin, pixels[2 * k]) & plain
            && plainPixel(by - uy * c - vy * s, device.margin, pixels[2 * k + 1]);
    }
    if (!plain)
        return false;
    return raster.SmallPixelChain(pixels, samples, false, colour);
#endif
}

// Draws an arc (any curve but a whole turn) of a few pixels across as a
// frame draws its samples (CHmPrimitiveTests::SampleCurve's), their pixels
// found as drawSmallTurn() finds a turn's: the cosine and sine of its start
// and of its step from CHmCurveSamples::NearCosSin, within a unit or two in
// the last place of the library's, each sample after the start by the same
// rotation as SampleCurve's (the end too, one step on from the last), and
// each device point as the centre's plus the steps along the axes. What
// the rotation carries along stays within the margin, and so does the
// sums' error. False, having drawn nothing, for an arc cut into more
// samples than a small chain takes, one whose angles lie beyond
// NearCosSin's reach, or one with a point too near a whole pixel to tell.
__attribute__((noinline)) bool drawSmallArc(CHmRaster& raster, const Mapping& mapping,
                                            const CHmDrawingCache::Curve& curve, QRgb colour)
{
    // Under two pixels across each way a curve is cut into eighths of a
    // turn or less (most arcs of a view of much of a drawing); any other is
    // asked of CurveSegments().
    const double scale = mapping.scale;
    int segments = 0;
    if (!CHmPrimitiveTests::SmallCurveSegments(curve, scale, segments))
        segments = std::max(1, CHmPrimitiveTests::CurveSegments(curve, scale));
    const uint32_t samples = uint32_t(segments) + 1;
    if (samples > CHmRaster::kSmallChainPoints)
        return false;
    double c = 0.0;
    double s = 0.0;
    double stepCos = 0.0;
    double stepSin = 0.0;
    const double step = (curve.end - curve.start) / segments;
    if (!CHmCurveSamples::NearCosSin(curve.start, c, s) || !CHmCurveSamples::NearCosSin(step, stepCos, stepSin)
        || !(std::fabs(curve.end) <= CHmCurveSamples::kNearReach))
        return false;
    const SmallCurveDevice device(mapping, curve);
    // The cosines' and sines' own error, and the end taken one step on
    // from the last sample rather than from the end's angle: the steps
    // add up to the sweep but for a unit in the last place of the angles
    // each. A thousandth of a millionth of the axes (in pixels), and a
    // hundredth of that again for each radian of the angles, is many times
    // both.
    const double margin = device.margin
        + (1e-12 + 1e-14 * (std::fabs(curve.start) + std::fabs(curve.end)))
            * (std::fabs(device.ux) + std::fabs(device.uy) + std::fabs(device.vx) + std::fabs(device.vy));
    if (!(margin < 0.25))
        return false;
    int pixels[2 * CHmRaster::kSmallChainPoints];
#if defined(__SSE2__)
    const __m128d base = _mm_set_pd(device.by, device.bx);
    const __m128d along = _mm_set_pd(-device.uy, device.ux);
    const __m128d across = _mm_set_pd(-device.vy, device.vx);
    PlainPlacer placer(margin);
    const auto place = [&](double cosine, double sine, uint32_t k) __attribute__((always_inline)) {
        placer.Place(_mm_add_pd(_mm_add_pd(base, _mm_mul_pd(along, _mm_set1_pd(cosine))),
                                _mm_mul_pd(across, _mm_set1_pd(sine))),
                     pixels + 2 * k);
    };
#else
    bool plain = true;
    const auto place = [&](double cosine, double sine, uint32_t k) {
        plain = plainPixel(device.bx + device.ux * cosine + device.vx * sine, margin, pixels[2 * k]) & plain
            && plainPixel(device.by - device.uy * cosine - device.vy * sine, margin, pixels[2 * k + 1]);
    };
#endif
    for (int i = 0; i <= segments; ++i) {
        place(c, s, uint32_t(i));
        const double next = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = next;
    }
#if defined(__SSE2__)
    return drawPlacedChain(raster, placer, pixels, samples, colour);
#else
    if (!plain)
        return false;
    return raster.SmallPixelChain(pixels, samples, false, colour);
#endif
}

// A gradient's fill: its outline filled with each pixel in the colour its
// blend gives the pixel's centre, the blend's axes mapped to the device as
// the outline is.
void drawGradient(CHmRaster& raster, const Mapping& mapping, const OdGePoint2d* points, uint32_t count,
                  std::vector<QPointF>& polygon, std::vector<double>& crossings)
{
    const uint32_t outline = count - CHmDrawingCache::kBlendPoints;
    const CHmGradientFill::Blend blend = CHmGradientFill::Kept(points + outline);
    const QPointF origin = mapping.Device(blend.origin);
    const QPointF a = mapping.Device(blend.along) - origin;
    const QPointF b = mapping.Device(blend.across) - origin;
    const double det = a.x() * b.y() - a.y() * b.x();
    if (!(std::abs(det) > 0.0) || !std::isfinite(det))
        return;
    // The colours by their share, finer than a channel's steps.
    constexpr int kSteps = 1024;
    std::vector<QRgb> colours(kSteps + 1);
    for (int k = 0; k <= kSteps; ++k)
        colours[size_t(k)] = 0xFF000000u | blend.ColourOf(double(k) / kSteps);
    polygon.clear();
    for (uint32_t i = 0; i < outline; ++i)
        polygon.emplace_back(snapped(mapping.X(points[i].x)), snapped(mapping.Y(points[i].y)));
    raster.FillShaded(
        polygon,
        [&](double x, double y) {
            const double dx = x - origin.x();
            const double dy = y - origin.y();
            const double share = blend.ShareAt((dx * b.y() - dy * b.x()) / det, (a.x() * dy - a.y() * dx) / det);
            return colours[size_t(std::lround(std::clamp(share, 0.0, 1.0) * kSteps))];
        },
        crossings);
}

// Texts less high than this are drawn as a line.
constexpr double kReadablePixels = 3.0;
// Texts lower than this many pixels have strokes thinner than a pixel.
constexpr double kSolidStrokePixels = 14.0;

// The drawing's own scale of every line type's dashes.
double drawingLinetypeScale(const CHmDrawingCache& cache)
{
    const double scale = cache.Database() ? cache.Database()->getLTSCALE() : 1.0;
    return scale > 0.0 && std::isfinite(scale) ? scale : 1.0;
}

// Whether a text this high in the drawing is drawn at all: texts under a
// pixel high are left out, and so are those far taller than any picture.
bool textShown(double height, const Mapping& mapping)
{
    const double pixels = height * mapping.scale;
    return pixels >= 1.0 && pixels <= 1e5;
}

// Draws a line of text: its characters' outlines filled, placed as the
// text's alignment asks, where textShown().
void DrawText(QPainter& painter, const CHmDrawingCache::TextLine& text, const QColor& colour, const Mapping& mapping)
{
    if (!textShown(text.height, mapping))
        return;
    const double pixels = text.height * mapping.scale;
    if (pixels < kReadablePixels) {
        // Too small to read: a line along where the text stands.
        const double advance = CHmTextShape::Advance(text.text, text.face);
        const CHmTextShape::Frame frame = text.Place(advance);
        const OdGePoint2d from = frame.At(0.0, 0.5);
        const OdGePoint2d to = frame.At(advance, 0.5);
        painter.setPen(QPen(colour, 0));
        painter.drawLine(QPointF(mapping.X(from.x), mapping.Y(from.y)), QPointF(mapping.X(to.x), mapping.Y(to.y)));
        return;
    }
    const QPainterPath& outline = CHmTextShape::Outline(text.text, text.face);
    // Every face sets its letters by their advances, side bearings and
    // all: the text's box, which picking and extents use too, is what
    // stands at its alignment point.
    const double advance = CHmTextShape::Advance(text.text, text.face);
    const CHmTextShape::Frame frame = text.Place(advance);
    const double s = mapping.scale;
    // Text heights onto the device: the frame's axes scaled, y flipped.
    const QTransform toDevice(s * frame.x.x, -s * frame.x.y, s * frame.y.x, -s * frame.y.y,
                              snapped(mapping.X(frame.origin.x)), snapped(mapping.Y(frame.origin.y)));
    if (outline.isEmpty()) {
        // No face to draw with: the baseline stands for the text.
        painter.setPen(QPen(colour, 0));
        painter.drawLine(toDevice.map(QPointF(0.0, 0.0)), toDevice.map(QPointF(advance, 0.0)));
        return;
    }
    // Hard edges, as everything the view draws: a picture moved by whole
    // pixels and drawn afresh then agree to the pixel.
    painter.save();
    // A shape font's characters are strokes: drawn with the pen alone.
    const bool stroked = CHmTextShape::IsStroked(text.face);
    if (text.bold && !CHmTextShape::IsBold(text.face)) {
        // Bold without a bold face to draw it in: heavier strokes, the
        // outline traced round by a pen a tenth of a text height wide.
        QPen pen(colour, 0.1);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
    } else if (stroked || pixels < kSolidStrokePixels) {
        // Strokes thinner than a pixel fill no pixel: traced round by a
        // pixel-wide pen, every letter keeps its ink.
        painter.setPen(QPen(colour, 0));
    } else {
        painter.setPen(Qt::NoPen);
    }
    if (stroked)
        painter.setBrush(Qt::NoBrush);
    else
        painter.setBrush(colour);
    painter.setTransform(toDevice, true);
    painter.drawPath(outline);
    painter.restore();
}

} // namespace

namespace {

// A gradient on a painter that keeps vectors (a PDF page, a printer): its
// blend as a picture of at most a thousand pixels a side over the outline's
// box, cut at the outline. The blend is smooth, so the picture's pixels may
// be larger than the device's.
void PaintGradient(QPainter& painter, const QPolygonF& outline, const CHmGradientFill::Blend& blend,
                   const CHmDeviceMapping& mapping)
{
    const QRectF box = outline.boundingRect();
    if (box.isEmpty() || !(mapping.scale > 0.0))
        return;
    constexpr double kLongest = 1024.0;
    const double step = std::max(1.0, std::max(box.width(), box.height()) / kLongest);
    const int width = std::max(1, int(std::ceil(box.width() / step)));
    const int height = std::max(1, int(std::ceil(box.height() / step)));
    QImage picture(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        const double y = mapping.cy - (box.top() + (row + 0.5) * step - mapping.halfHeight) / mapping.scale;
        for (int column = 0; column < width; ++column) {
            const double x = mapping.cx + (box.left() + (column + 0.5) * step - mapping.halfWidth) / mapping.scale;
            line[column] = 0xFF000000u | blend.ColourAt(OdGePoint2d(x, y));
        }
    }
    QPainterPath path;
    path.addPolygon(outline);
    path.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    painter.drawImage(box, picture);
    painter.restore();
}

} // namespace

namespace {

// A ray (from the first point through the second, on without end) as far
// as the painter shows it: its device, cut by its clip, a little beyond
// for the pen's width. Its dashes are counted from its base point,
// wherever the picture starts it.
void PaintRay(QPainter& painter, const OdGePoint2d* ends, QPen pen, const CHmPrimitiveLook& look,
              const CHmDeviceMapping& mapping)
{
    const QPaintDevice* device = painter.device();
    if (!device)
        return;
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible)
        return;
    QRectF shown = toLogical.mapRect(QRectF(0.0, 0.0, device->width(), device->height()));
    if (painter.hasClipping())
        shown = shown.intersected(painter.clipBoundingRect());
    const double grow = std::max(1.0, look.width) + 2.0;
    shown.adjust(-grow, -grow, grow, grow);
    const QPointF a = mapping.Device(ends[0]);
    const QPointF b = mapping.Device(ends[1]);
    double t0 = 0.0;
    double t1 = 0.0;
    if (!CHmPrimitiveTests::ClipRay(OdGePoint2d(a.x(), a.y()), OdGePoint2d(b.x(), b.y()),
                                    OdGePoint2d(shown.left(), shown.top()), OdGePoint2d(shown.right(), shown.bottom()),
                                    t0, t1))
        return;
    const QPointF step = b - a;
    if (!pen.dashPattern().isEmpty() && pen.style() == Qt::CustomDashLine)
        pen.setDashOffset(t0 * std::hypot(step.x(), step.y()) / std::max(1.0, look.width));
    painter.setPen(pen);
    painter.drawLine(a + step * t0, a + step * t1);
}

} // namespace

void HmPaintPrimitive(QPainter& painter, const CHmDrawingCache& cache, const CHmDrawingCache::Primitive& primitive,
                      const CHmPrimitiveLook& look, const CHmDeviceMapping& mapping,
                      std::vector<OdGePoint2d>& samples)
{
    if (primitive.kind == CHmDrawingCache::kText) {
        DrawText(painter, cache.TextToDraw(primitive), look.colour, mapping);
        return;
    }
    QPen pen(look.colour, look.width);
    if (look.width > 0.0) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    if (look.highlighted) {
        pen.setStyle(Qt::DashLine);
    } else {
        QVector<qreal> pattern = dashPattern(cache.LinetypeAt(primitive.linetype).dashes, mapping.scale * look.linetypeScale);
        // A wide pen counts its dashes in its widths.
        if (look.width > 1.0)
            for (qreal& length : pattern)
                length /= look.width;
        if (!pattern.isEmpty())
            pen.setDashPattern(pattern);
    }
    if (primitive.kind == CHmDrawingCache::kRay) {
        PaintRay(painter, cache.Points(primitive), pen, look, mapping);
        return;
    }
    painter.setPen(pen);
    const OdGePoint2d* points = cache.Points(primitive);
    uint32_t count = CHmDrawingCache::OutlineCount(primitive);
    if (primitive.kind == CHmDrawingCache::kCurve) {
        const CHmDrawingCache::Curve& curve = cache.CurveOf(primitive);
        samples.clear();
        CHmPrimitiveTests::SampleCurve(curve, CHmPrimitiveTests::CurveSegments(curve, mapping.scale), samples);
        points = samples.data();
        count = uint32_t(samples.size());
    }
    if (count == 0)
        return;
    QPolygonF polygon;
    polygon.reserve(int(count) + 1);
    for (uint32_t i = 0; i < count; ++i)
        polygon << mapping.Device(points[i]);
    if (primitive.kind == CHmDrawingCache::kGradient && !look.highlighted) {
        PaintGradient(painter, polygon, CHmGradientFill::Kept(points + count), mapping);
        return;
    }
    if (CHmDrawingCache::IsFill(primitive.kind)) {
        // A highlighted fill is screened in the highlight's colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(look.colour, look.highlighted ? Qt::Dense4Pattern : Qt::SolidPattern));
        painter.drawPolygon(polygon, Qt::OddEvenFill);
        painter.setBrush(Qt::NoBrush);
        return;
    }
    if (primitive.kind == CHmDrawingCache::kClosedPolyline)
        polygon << mapping.Device(points[0]);
    if (polygon.size() == 1)
        painter.drawPoint(polygon[0]);
    else
        painter.drawPolyline(polygon);
}

CHmView::CHmView(std::shared_ptr<CHmDrawingCache> cache, bool sheet) : m_cache(std::move(cache)), m_sheet(sheet)
{
}

void CHmView::FitFirstTime() const
{
    // The first look shows everything; it waits for the first use of the view
    // so that a view made and never shown does not fill its cache.
    m_fitPending = false;
    CHmView* self = const_cast<CHmView*>(this);
    self->m_fitting = true;
    if (!self->ZoomExtents())
        self->SetView(OdGePoint2d(0.0, 0.0), m_emptyFieldHeight);
    self->m_fitting = false;
}

void CHmView::ZoomExtentsWhenUsed(double emptyFieldHeight)
{
    m_fitPending = true;
    m_autoFit = true;
    m_emptyFieldHeight = emptyFieldHeight;
}

CHmView::~CHmView() = default;

bool CHmView::SetDeviceSize(const QSize& size)
{
    if (size.width() < 1 || size.height() < 1)
        return false;
    if (size == m_size)
        return true;
    m_size = size;
    Forget();
    // A look at everything is a look at everything at the new size too.
    if (m_autoFit)
        m_fitPending = true;
    Changed();
    return true;
}

void CHmView::Forget()
{
    m_imageScale = 0.0;
    m_kept.clear();
}

void CHmView::Changed() const
{
    if (m_listener)
        m_listener();
}

void CHmView::SetBackground(const QColor& background)
{
    if (background == m_background)
        return;
    m_background = background;
    Forget();
}

QRgb CHmView::Foreground() const
{
    return m_background.lightness() > 127 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

bool CHmView::Accept(const OdGePoint2d& center, double fieldHeight)
{
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(fieldHeight))
        return false;
    if (fieldHeight < kMinField || fieldHeight > kMaxField)
        return false;
    if (std::abs(center.x) > kMaxField || std::abs(center.y) > kMaxField)
        return false;
    return true;
}

bool CHmView::SetView(const OdGePoint2d& center, double fieldHeight)
{
    if (!Accept(center, fieldHeight))
        return false;
    const bool same = !m_fitPending && center.x == m_center.x && center.y == m_center.y
        && fieldHeight == m_fieldHeight;
    // Placed by anyone but the view's own fit: the view stays where it is
    // put, and its listener hears of it even when it shows what it showed.
    const bool placed = m_autoFit && !m_fitting;
    if (!m_fitting)
        m_autoFit = false;
    m_center = center;
    m_fieldHeight = fieldHeight;
    m_fitPending = false;
    if (!same || placed)
        Changed();
    return true;
}

void CHmView::RememberView()
{
    const Placed now = NowPlaced();
    if (!m_previous.empty() && m_previous.back().Is(now))
        return;
    m_previous.push_back(now);
    while (m_previous.size() > kPreviousViews)
        m_previous.pop_front();
}

bool CHmView::ZoomPrevious()
{
    const Placed now = NowPlaced();
    for (size_t k = m_previous.size(); k-- > 0;) {
        const Placed last = m_previous[k];
        // The views of the sheet, or of the viewport worked through.
        if (last.viewport != now.viewport)
            continue;
        m_previous.erase(m_previous.begin() + std::ptrdiff_t(k));
        // A view remembered for a change that did not happen is no step back.
        if (last.Is(now))
            continue;
        if (SetInputView(last.center, last.fieldHeight))
            return true;
    }
    return false;
}

OdGeExtents2d CHmView::VisibleArea() const
{
    const double halfWidth = FieldWidth() / 2.0;
    const double halfHeight = FieldHeight() / 2.0;
    return OdGeExtents2d(OdGePoint2d(Center().x - halfWidth, Center().y - halfHeight),
                         OdGePoint2d(Center().x + halfWidth, Center().y + halfHeight));
}

OdDbViewState CHmView::ViewState() const
{
    OdDbViewState state;
    state.center = Center();
    state.height = FieldHeight();
    state.width = FieldWidth();
    state.direction = m_direction;
    state.twist = m_twist;
    return state;
}

OdGePoint3d CHmView::DeviceToWorld(const QPointF& device) const
{
    const double scale = Scale();
    const OdGePoint3d onPlane(Center().x + (device.x() - m_size.width() / 2.0) / scale,
                              Center().y - (device.y() - m_size.height() / 2.0) / scale, 0.0);
    if (IsPlanView())
        return onPlane;
    // The view plane through the origin turned back into the world, then
    // along the direction onto the user system's x-y plane (a twisted plan
    // view is there already, as a plan view is).
    const OdGePoint3d world = m_cache->ViewPlane().transpose() * onPlane;
    OdDbDatabase* db = Database();
    if (!db || (m_direction.x == 0.0 && m_direction.y == 0.0))
        return world;
    const OdGeVector3d normal = db->getUCSXDIR().crossProduct(db->getUCSYDIR());
    const double across = normal.dotProduct(m_direction);
    if (normal.isZeroLength() || std::abs(across) < 1e-9 * normal.length())
        return world;
    const double t = normal.dotProduct(db->getUCSORG() - world) / across;
    return std::isfinite(t) ? world + m_direction * t : world;
}

QPointF CHmView::WorldToDevice(const OdGePoint3d& world) const
{
    const double scale = Scale();
    const OdGePoint2d placed = ToPlane(world);
    return QPointF((placed.x - Center().x) * scale + m_size.width() / 2.0,
                   m_size.height() / 2.0 - (placed.y - Center().y) * scale);
}

bool CHmView::SetViewDirection(const OdGeVector3d& direction, double twist)
{
    if (m_sheet || !m_cache || !std::isfinite(direction.x) || !std::isfinite(direction.y)
        || !std::isfinite(direction.z) || !std::isfinite(twist))
        return false;
    const double length = direction.length();
    if (!(length > 1e-10) || !std::isfinite(length))
        return false;
    // A whole turn is none; the plan view is exactly so.
    double turn = std::fmod(twist, 2.0 * M_PI);
    if (turn < 0.0)
        turn += 2.0 * M_PI;
    if (turn >= 2.0 * M_PI || std::abs(turn) < 1e-12 || std::abs(turn - 2.0 * M_PI) < 1e-12)
        turn = 0.0;
    const bool plan = direction.x == 0.0 && direction.y == 0.0 && direction.z > 0.0;
    const OdGeVector3d unit = plan ? OdGeVector3d::kZAxis : direction / length;
    if (unit.isEqualTo(m_direction, OdGeTol(0.0)) && turn == m_twist)
        return true;
    // The world point at the centre stays there; a look at everything looks
    // at everything again.
    const bool placed = !m_fitPending && !m_autoFit;
    const OdGePoint3d looked = m_cache->ViewPlane().transpose() * OdGePoint3d(m_center.x, m_center.y, 0.0);
    m_direction = unit;
    m_twist = turn;
    m_cache->SetViewPlane(odDbWorldToViewPlane(unit, turn));
    m_previous.clear();
    Forget();
    if (placed)
        m_center = ToPlane(looked);
    else if (m_autoFit)
        m_fitPending = true;
    Changed();
    return true;
}

OdGeMatrix3d CHmView::DeviceMatrix() const
{
    const double scale = Scale();
    OdGeMatrix3d m;
    m.entry[0][0] = scale;
    m.entry[0][3] = m_size.width() / 2.0 - Center().x * scale;
    m.entry[1][1] = -scale;
    m.entry[1][3] = m_size.height() / 2.0 + Center().y * scale;
    if (!IsPlanView())
        m.postMultBy(m_cache->ViewPlane());
    return m;
}

OdGeMatrix3d CHmView::InverseDeviceMatrix() const
{
    return DeviceMatrix().inverse();
}

bool CHmView::ContainsDevicePoint(const QPointF& device) const
{
    return device.x() >= 0.0 && device.y() >= 0.0 && device.x() < m_size.width() && device.y() < m_size.height();
}

bool CHmView::Zoom(double factor, const OdGePoint2d& about)
{
    if (!std::isfinite(factor) || factor <= 0.0 || !std::isfinite(about.x) || !std::isfinite(about.y))
        return false;
    if (ThroughViewport())
        return ZoomViewport(factor, &about);
    const OdGePoint2d center(about.x + (Center().x - about.x) / factor, about.y + (Center().y - about.y) / factor);
    return SetView(center, FieldHeight() / factor);
}

bool CHmView::Zoom(double factor)
{
    if (ThroughViewport())
        return ZoomViewport(factor, nullptr);
    return Zoom(factor, Center());
}

bool CHmView::ZoomWindow(const OdGePoint2d& first, const OdGePoint2d& second)
{
    const double width = std::abs(second.x - first.x);
    const double height = std::abs(second.y - first.y);
    if (!(width > 0.0) && !(height > 0.0))
        return false;
    if (ThroughViewport())
        return ZoomViewportWindow(first, second);
    const double aspect = double(m_size.width()) / m_size.height();
    const OdGePoint2d center((first.x + second.x) / 2.0, (first.y + second.y) / 2.0);
    return SetView(center, std::max(height, width / aspect));
}

bool CHmView::Extents(OdGeExtents2d& extents) const
{
    return m_cache && m_cache->Extents(extents);
}

bool CHmView::ZoomBox(const OdGeExtents2d& box, int marginPixels)
{
    const double width = box.maxPoint().x - box.minPoint().x;
    const double height = box.maxPoint().y - box.minPoint().y;
    if (!std::isfinite(width) || !std::isfinite(height) || width < 0.0 || height < 0.0)
        return false;
    const int margin = std::max(0, marginPixels);
    // Pixels per unit that fit the box into the device less the margins.
    double scale = std::numeric_limits<double>::infinity();
    if (height > kMinField)
        scale = std::min(scale, std::max(1, m_size.height() - 2 * margin) / height);
    if (width > kMinField)
        scale = std::min(scale, std::max(1, m_size.width() - 2 * margin) / width);
    // A single point, or everything on one spot: show a unit around it.
    const double field = std::isfinite(scale) ? m_size.height() / scale : 1.0;
    const OdGePoint2d center((box.minPoint().x + box.maxPoint().x) / 2.0, (box.minPoint().y + box.maxPoint().y) / 2.0);
    return SetView(center, field);
}

bool CHmView::ZoomExtents()
{
    if (ThroughViewport())
        return ZoomViewportExtents();
    OdGeExtents2d extents;
    if (!Extents(extents))
        return false;
    return ZoomBox(extents, kExtentsMarginPixels);
}

bool CHmView::Pan(const OdGeVector2d& offset)
{
    if (ThroughViewport())
        return PanViewport(offset.x, offset.y, false);
    return SetView(OdGePoint2d(Center().x - offset.x, Center().y - offset.y), FieldHeight());
}

bool CHmView::PanPixels(double dx, double dy)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    if (ThroughViewport())
        return PanViewport(dx / Scale(), -dy / Scale(), true);
    return Pan(OdGeVector2d(dx / Scale(), -dy / Scale()));
}

void CHmView::SetHighlighted(const OdDbObjectIdArray& ids)
{
    m_highlighted.clear();
    for (const OdDbObjectId& id : ids)
        m_highlighted.insert(id.stub());
    Forget();
}

void CHmView::SetHiddenLayers(const OdDbObjectIdArray& layers)
{
    m_hiddenLayers.clear();
    for (const OdDbObjectId& id : layers)
        m_hiddenLayers.insert(id.stub());
    Forget();
}

void CHmView::SetPaperWeights(double pixelsPerMillimetre, bool always)
{
    if (!(pixelsPerMillimetre > 0.0) || !std::isfinite(pixelsPerMillimetre)
        || (pixelsPerMillimetre == m_weightScale && always == m_weightsAlways))
        return;
    m_weightScale = pixelsPerMillimetre;
    m_weightsAlways = always;
    Forget();
}

void CHmView::SetObjectHidden(const OdDbObjectId& id, bool hidden)
{
    if (hidden ? m_hiddenObjects.insert(id.stub()).second : m_hiddenObjects.erase(id.stub()) != 0)
        Forget();
}

void CHmView::SetObjectHighlighted(const OdDbObjectId& id, bool highlighted)
{
    if (highlighted ? m_highlightedObjects.insert(id.stub()).second : m_highlightedObjects.erase(id.stub()) != 0)
        Forget();
}

void CHmView::ClearHighlighted()
{
    if (m_highlighted.empty())
        return;
    m_highlighted.clear();
    Forget();
}

const QImage& CHmView::Image()
{
    Update();
    AfterFrame();
    return m_image;
}

void CHmView::Paint(QPainter& painter)
{
    try {
        Update();
        painter.drawImage(QPointF(0.0, 0.0), m_image);
        AfterFrame();
    } catch (const std::exception&) {
        // A drawing that cannot be drawn leaves the background; the next
        // change draws again.
        painter.fillRect(QRect(QPoint(0, 0), m_size), m_background);
    }
}

size_t CHmView::MemoryBytes() const
{
    return size_t(m_image.sizeInBytes()) + m_curveSamples.MemoryBytes() + m_depth.capacity() * sizeof(uint32_t)
        + m_nextPictureBytes + KeptBytes();
}

size_t CHmView::KeptBytes() const
{
    size_t bytes = 0;
    for (const KeptPicture& kept : m_kept)
        bytes += size_t(kept.image.sizeInBytes());
    return bytes;
}

namespace {

// Scales this close draw the same pixels: over the widest picture they place
// a point less than a millionth of a pixel apart, below the rounding of
// device points. A zoom in and back out comes back to its scale within this.
bool sameScale(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-12 * std::abs(a);
}

} // namespace

bool CHmView::Reaches(const QSize& size, const OdGePoint2d& center, double scale, uint64_t generation, int& dx,
                      int& dy) const
{
    const double now = Scale();
    if (size != m_size || generation != ShownGeneration() || !(scale > 0.0) || !sameScale(scale, now))
        return false;
    const double shiftX = (center.x - Center().x) * now;
    const double shiftY = (Center().y - center.y) * now;
    const double roundX = std::round(shiftX);
    const double roundY = std::round(shiftY);
    if (!(std::abs(shiftX - roundX) < 1e-3 && std::abs(shiftY - roundY) < 1e-3 && std::abs(roundX) < m_size.width()
          && std::abs(roundY) < m_size.height()))
        return false;
    dx = int(roundX);
    dy = int(roundY);
    return true;
}

void CHmView::Shift(int dx, int dy)
{
    m_lastDrawn = 0;
    if (dx == 0 && dy == 0)
        return;
    // Move what was drawn within the picture, rows in the order that reads
    // each before it is written over, and clear what it uncovers: fresh
    // memory for every pan frame costs more than the move.
    const int width = m_size.width();
    const int height = m_size.height();
    const QRgb background = qPremultiply(m_background.rgba());
    const int kept = width - std::abs(dx);
    for (int k = 0; k < height; ++k) {
        const int y = dy > 0 ? height - 1 - k : k;
        uint32_t* row = reinterpret_cast<uint32_t*>(m_image.scanLine(y));
        const int from = y - dy;
        if (from < 0 || from >= height) {
            std::fill(row, row + width, background);
            continue;
        }
        const uint32_t* source = reinterpret_cast<const uint32_t*>(m_image.constScanLine(from));
        std::memmove(row + std::max(dx, 0), source + std::max(-dx, 0), size_t(kept) * sizeof(uint32_t));
        if (dx > 0)
            std::fill(row, row + dx, background);
        else if (dx < 0)
            std::fill(row + width + dx, row + width, background);
    }
    // The picture's own centre, so that rounding never drifts.
    m_imageCenter = OdGePoint2d(m_imageCenter.x - dx / m_imageScale, m_imageCenter.y + dy / m_imageScale);
    if (dx > 0)
        Draw(QRect(0, 0, dx, m_size.height()));
    else if (dx < 0)
        Draw(QRect(m_size.width() + dx, 0, -dx, m_size.height()));
    const int left = dx > 0 ? dx : 0;
    if (dy > 0)
        Draw(QRect(left, 0, kept, dy));
    else if (dy < 0)
        Draw(QRect(left, m_size.height() + dy, kept, -dy));
}

QImage CHmView::KeepPicture(uint64_t generation)
{
    QImage spare;
    // Pictures of a drawing since changed show nothing worth keeping: one
    // of them takes the next frame.
    for (KeptPicture& kept : m_kept)
        if (kept.generation != generation && spare.isNull() && kept.image.size() == m_size)
            spare = std::move(kept.image);
    m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                [&](const KeptPicture& kept) { return kept.generation != generation; }),
                 m_kept.end());
    if (m_image.isNull() || m_image.size() != m_size)
        return spare;
    if (!(m_imageScale > 0.0) || m_imageGeneration != generation) {
        m_imageScale = 0.0;
        return spare.isNull() ? std::exchange(m_image, QImage()) : spare;
    }
    m_kept.push_back(
        KeptPicture{std::exchange(m_image, QImage()), m_imageCenter, m_imageScale, m_imageGeneration, m_imageCost});
    m_imageScale = 0.0;
    // Beyond the budget, the picture cheapest to draw again goes first (the
    // oldest of equals), never the newest: a deep view, of few entities,
    // before a view of much of the drawing, which a zoom back out or a
    // return to the whole drawing would otherwise draw entity by entity.
    size_t bytes = KeptBytes();
    while (bytes > kKeptPictureBytes && m_kept.size() > 1) {
        size_t cheapest = 0;
        for (size_t k = 1; k + 1 < m_kept.size(); ++k)
            if (m_kept[k].cost < m_kept[cheapest].cost)
                cheapest = k;
        bytes -= size_t(m_kept[cheapest].image.sizeInBytes());
        if (spare.isNull())
            spare = std::move(m_kept[cheapest].image);
        m_kept.erase(m_kept.begin() + std::ptrdiff_t(cheapest));
    }
    return spare;
}

namespace {

// Room of bytes in whole huge pages, advised as such, freed by std::free;
// null when it is less than a huge page or none is left. For a picture and
// its depths: while earlier pictures are kept, each frame at a new scale
// takes fresh memory, and touching it costs a fault every 2 MiB instead of
// every 4 KiB.
void* NewHugeRoom(size_t bytes)
{
    constexpr size_t kHuge = size_t(2) << 20;
    if (bytes < kHuge || bytes > std::numeric_limits<size_t>::max() - kHuge)
        return nullptr;
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* data = std::aligned_alloc(kHuge, rounded);
    if (data)
        odAdviseLargeBuffer(data, rounded);
    return data;
}

QImage NewPicture(const QSize& size)
{
    const qsizetype stride = qsizetype(size.width()) * 4;
    void* data = NewHugeRoom(size_t(stride) * size_t(std::max(size.height(), 0)));
    if (!data)
        return QImage(size, QImage::Format_ARGB32_Premultiplied);
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied,
                  [](void* memory) { std::free(memory); }, data);
}

} // namespace

uint32_t* CHmView::DepthAllocator::allocate(size_t count)
{
    if (count > std::numeric_limits<size_t>::max() / sizeof(uint32_t))
        throw std::bad_alloc();
    const size_t bytes = count * sizeof(uint32_t);
    void* data = NewHugeRoom(bytes);
    if (!data)
        data = std::malloc(bytes ? bytes : 1);
    if (!data)
        throw std::bad_alloc();
    return static_cast<uint32_t*>(data);
}

void CHmView::DepthAllocator::deallocate(uint32_t* depths, size_t) noexcept
{
    std::free(depths);
}

namespace {
std::atomic<bool> g_directPixels{true};
} // namespace

void CHmView::SetDirectPixels(bool direct)
{
    g_directPixels = direct;
}

void CHmView::Update()
{
    // Deferred reading first, so that the picture drawn is of the generation
    // it is marked with.
    if (m_cache && m_cache->IsFilled())
        m_cache->Refresh();
    const uint64_t generation = ShownGeneration();
    int dx = 0;
    int dy = 0;
    if (Reaches(m_image.size(), m_imageCenter, m_imageScale, m_imageGeneration, dx, dy)) {
        if (dx != 0 || dy != 0)
            Shift(dx, dy);
        return;
    }
    QImage spare = KeepPicture(generation);
    for (size_t k = m_kept.size(); k-- > 0;) {
        KeptPicture& kept = m_kept[k];
        if (!Reaches(kept.image.size(), kept.center, kept.scale, kept.generation, dx, dy))
            continue;
        m_image = std::move(kept.image);
        m_imageCenter = kept.center;
        m_imageScale = kept.scale;
        m_imageGeneration = kept.generation;
        m_imageCost = kept.cost;
        m_kept.erase(m_kept.begin() + std::ptrdiff_t(k));
        Shift(dx, dy);
        return;
    }
    // The picture that left the kept ones, if any, takes the new frame.
    m_image = spare.size() == m_size ? std::move(spare) : FreshPicture();
    m_uncleared = true;
    m_imageCenter = Center();
    m_imageScale = Scale();
    m_imageGeneration = generation;
    m_lastDrawn = 0;
    m_picturesAtSize = m_size == m_lastPictureSize ? m_picturesAtSize + 1 : 1;
    m_lastPictureSize = m_size;
    Draw(QRect(QPoint(0, 0), m_size));
    m_imageCost = m_lastDrawn;
}

void CHmView::AfterFrame()
{
    // The picture is up: the index that a pan's strips, a deep zoom and the
    // picks ask is built now, on a thread, rather than by the first of them.
    if (m_cache && m_cache->IsFilled())
        m_cache->BuildIndexInBackground();
    // Once the view has moved (a drawing opened and left as it is takes no
    // more memory than its first pictures, one at each size the window
    // takes while it settles): after a step of a zoom, the frames that
    // follow at that scale keep their curves' samples.
    const bool moved = m_picturesAtSize > 1;
    if (m_cache && m_cache->IsFilled() && !m_curveSamples.Keeping() && moved)
        m_curveSamples.PrepareSlots(m_cache->CurveNumberCount());
    // While the kept pictures stay within their budget, the next frame at a
    // new scale keeps this one and takes memory the program never touched:
    // each of its pages costs a fault, and the system clears it first
    // (milliseconds for a picture of a few megabytes, on the frame's
    // threads). Once the view has moved, a picture is made and touched
    // here, on a thread of its own, while the view waits for the next step.
    if (!moved || m_nextPicture.valid() || m_image.isNull() || m_size.isEmpty())
        return;
    if (KeptBytes() + 2 * size_t(m_image.sizeInBytes()) > kKeptPictureBytes)
        return;
    try {
        const QSize size = m_size;
        m_nextPicture = std::async(std::launch::async, [size] {
            QImage picture = NewPicture(size);
            if (!picture.isNull())
                std::memset(picture.bits(), 0, size_t(picture.sizeInBytes()));
            return picture;
        });
        m_nextPictureBytes = size_t(m_image.sizeInBytes());
    } catch (const std::system_error&) {
        // No thread to be had: the frame takes a new picture as it comes.
    }
}

QImage CHmView::FreshPicture()
{
    if (m_nextPicture.valid()) {
        m_nextPictureBytes = 0;
        QImage picture = m_nextPicture.get();
        if (picture.size() == m_size)
            return picture;
    }
    return NewPicture(m_size);
}

void CHmView::Regen()
{
    if (m_cache)
        m_cache->Rebuild();
    if (m_modelCache)
        m_modelCache->Rebuild();
}

uint64_t CHmView::ShownGeneration() const
{
    uint64_t generation = m_cache ? m_cache->Generation() : 0;
    if (m_modelCache)
        generation += m_modelCache->Generation();
    // A change of what the drawing's graphics model shows draws again.
    if (m_cache)
        generation += HmGraphicsModelGeneration(m_cache->Database());
    return generation;
}

void CHmView::DrawViewports(const QRect& region)
{
    OdDbDatabase* db = m_cache->Database();
    if (!db)
        return;
    const double scale = m_imageScale;
    const auto deviceX = [&](double x) { return (x - m_imageCenter.x) * scale + m_size.width() / 2.0; };
    const auto deviceY = [&](double y) { return m_size.height() / 2.0 - (y - m_imageCenter.y) * scale; };
    QPainter painter(&m_image);
    painter.setClipRect(region);
    m_cache->Refresh();
    // The sheet's own PDF underlays lie beneath its viewports: they show
    // through where a viewport shows nothing of the model.
    const bool underlays = HmHasUnderlayDefinitions(db);
    const QRgb background = qPremultiply(m_background.rgba());
    const auto seeThrough = [&](const QImage& picture) {
        if (!underlays)
            return picture;
        QImage open = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < open.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(open.scanLine(y));
            for (int x = 0; x < open.width(); ++x)
                if (row[x] == background)
                    row[x] = 0;
        }
        return open;
    };
    for (const OdDbViewportPtr& viewport : HmShownViewports(db, m_cache->BlockId())) {
        const OdGePoint3d centre = viewport->centerPoint();
        const double width = viewport->width();
        const double height = viewport->height();
        const double viewHeight = viewport->viewHeight();
        double twist = viewport->twistAngle();
        if (!(width > 0.0) || !(height > 0.0) || !(viewHeight > 0.0) || !std::isfinite(viewHeight))
            continue;
        if (!std::isfinite(twist))
            twist = 0.0;
        const QRectF border(QPointF(deviceX(centre.x - width / 2.0), deviceY(centre.y + height / 2.0)),
                            QPointF(deviceX(centre.x + width / 2.0), deviceY(centre.y - height / 2.0)));
        // Only the part of the viewport this region shows is drawn.
        const QRect shown = border.toAlignedRect().intersected(region).intersected(m_image.rect());
        if (shown.isEmpty())
            continue;
        // A viewport cut at another entity's outline shows the model within
        // that outline only.
        QPainterPath cut;
        if (viewport->isNonRectClipOn()) {
            QPolygonF outline;
            if (!HmViewportOutline(*m_cache, *viewport, scale, outline))
                continue;
            for (QPointF& corner : outline)
                corner = QPointF(deviceX(corner.x()), deviceY(corner.y()));
            cut.addPolygon(outline);
            cut.closeSubpath();
        }
        ModelCache();
        // Paper to model: the viewport's centre onto its view's centre, its
        // height onto the view's height.
        const double modelPerPaper = viewHeight / height;
        const OdGePoint2d middle((m_imageCenter.x + (shown.center().x() + 0.5 - m_size.width() / 2.0) / scale),
                                 (m_imageCenter.y - (shown.center().y() + 0.5 - m_size.height() / 2.0) / scale));
        // A twisted view turns the model on the sheet counter-clockwise: the
        // sheet's offsets turned back find the model's point.
        const double c = std::cos(twist);
        const double s = std::sin(twist);
        const double dx = middle.x - centre.x;
        const double dy = middle.y - centre.y;
        const OdGePoint2d viewCentre = viewport->viewCenter();
        const OdGePoint2d modelMiddle(viewCentre.x + (dx * c + dy * s) * modelPerPaper,
                                      viewCentre.y + (-dx * s + dy * c) * modelPerPaper);
        CHmView model(m_modelCache);
        model.SetBackground(m_background);
        model.SetPaperWeights(m_weightScale, m_weightsAlways);
        OdDbObjectIdArray frozen;
        viewport->getFrozenLayerList(frozen);
        model.SetHiddenLayers(frozen);
        if (twist == 0.0) {
            if (!model.SetDeviceSize(shown.size())
                || !model.SetView(modelMiddle, shown.height() / scale * modelPerPaper))
                continue;
            painter.save();
            if (!cut.isEmpty())
                painter.setClipPath(cut, Qt::IntersectClip);
            painter.drawImage(shown.topLeft(), seeThrough(model.Image()));
            painter.restore();
            continue;
        }
        // Turned: a square picture that covers the part shown at any angle,
        // drawn turned about its middle.
        const int side = int(std::ceil(std::hypot(shown.width(), shown.height()))) + 2;
        if (!model.SetDeviceSize(QSize(side, side)) || !model.SetView(modelMiddle, side / scale * modelPerPaper))
            continue;
        painter.save();
        painter.setClipRect(shown);
        if (!cut.isEmpty())
            painter.setClipPath(cut, Qt::IntersectClip);
        painter.translate(QRectF(shown).center());
        painter.rotate(-twist * 180.0 / M_PI);
        painter.drawImage(QPointF(-side / 2.0, -side / 2.0), seeThrough(model.Image()));
        painter.restore();
    }
}

// Draws the part of the picture in region from the cache: bands of the
// region in parallel straight into the picture, then what needs QPainter.
void CHmView::Draw(const QRect& region)
{
    // A new picture is cleared here: by the bands, row by row, when they
    // cover it all; else at once.
    bool clearInBands = std::exchange(m_uncleared, false) && !m_image.isNull();
    const QRgb background = qPremultiply(m_background.rgba());
    const auto clearAll = [&] {
        if (clearInBands)
            m_image.fill(m_background);
        clearInBands = false;
    };
    if (clearInBands
        && (m_sheet || region != m_image.rect() || m_image.format() != QImage::Format_ARGB32_Premultiplied))
        clearAll();
    if (!m_cache || region.isEmpty() || m_image.isNull()) {
        clearAll();
        return;
    }
    if (m_sheet) {
        // The sheet's own PDF underlays lie on the paper, beneath its
        // viewports and its drawing.
        HmPaintUnderlays(m_image, region, m_cache->Database(), m_cache->BlockId(), m_imageCenter, m_imageScale,
                         m_background);
        DrawViewports(region);
    } else if (HmHasUnderlayDefinitions(m_cache->Database())) {
        // PDF underlays lie beneath the drawing: the region is cleared at
        // once and they are painted before the bands draw over them.
        clearAll();
        HmPaintUnderlays(m_image, region, m_cache->Database(), m_cache->BlockId(), m_imageCenter, m_imageScale,
                         m_background);
    }
    // The picture's own memory, on this thread: the bands then write into
    // it without any of them copying it.
    uchar* const imageBits = m_image.bits();
    const size_t imageStride = size_t(m_image.bytesPerLine());
    const CHmDrawingCache& cache = *m_cache;
    cache.Refresh(); // before the threads share it
    Mapping mapping;
    mapping.scale = m_imageScale;
    mapping.cx = m_imageCenter.x;
    mapping.cy = m_imageCenter.y;
    mapping.halfWidth = m_size.width() / 2.0;
    mapping.halfHeight = m_size.height() / 2.0;
    const QRgb foreground = Foreground();
    const QRgb highlight = m_background.lightness() > 127 ? qRgb(0, 0, 255) : qRgb(255, 255, 0);
    OdGeExtents2d extents;
    const bool anything = cache.Extents(extents);
    if (!anything && !cache.HasRays()) {
        clearAll();
        return;
    }

    // With the whole drawing in the picture, most of it is in each band: a
    // walk over the items finds a band's share as fast as the tree.
    const OdGePoint2d imageLow(mapping.cx - (mapping.halfWidth + 1) / mapping.scale,
                               mapping.cy - (mapping.halfHeight + 1) / mapping.scale);
    const OdGePoint2d imageHigh(mapping.cx + (mapping.halfWidth + 1) / mapping.scale,
                                mapping.cy + (mapping.halfHeight + 1) / mapping.scale);
    const bool wholeInView = CHmBox::Around(imageLow, imageHigh).Contains(CHmBox::FromExtents(extents));
    // Bands of rows; a strip too short for a band on every thread (what a
    // pan uncovers) in bands of columns instead.
    const bool columns = region.height() / 64 < bandCount() && region.width() > region.height();
    const int bands = std::min(bandCount(), std::max(1, (columns ? region.width() : region.height()) / 64));
    std::vector<std::vector<Deferred>> deferred(bands);
    // Masks hide what lies beneath them: items go in the order they were
    // added (as every band draws them), and what QPainter draws later is
    // kept off the masks above it.
    std::vector<std::vector<Mask>> masks(bands);
    // Points by the drawing's point style, sized in drawing units or as a
    // share of the view's height.
    int pointMode = 0;
    double pointPixels = 0.0;
    if (const OdDbDatabase* db = cache.Database()) {
        pointMode = db->getPDMODE();
        const double size = db->getPDSIZE();
        pointPixels = size > 0.0 ? size * mapping.scale : (size < 0.0 ? -size / 100.0 : 0.05) * m_size.height();
        if (!std::isfinite(pointPixels))
            pointPixels = 0.0;
        pointPixels = std::min(pointPixels, 4.0 * std::max(m_size.width(), m_size.height()));
    }
    const bool pointFigures = pointMode != 0 && pointPixels >= 1.0;
    // The layers this view leaves out, by the cache's index.
    std::vector<bool> hidden;
    if (!m_hiddenLayers.empty()) {
        hidden.assign(cache.LayerCount(), false);
        for (size_t i = 0; i < hidden.size(); ++i)
            hidden[i] = m_hiddenLayers.count(cache.LayerAt(uint16_t(i)).id.stub()) != 0;
    }
    // Field backgrounds lie beneath the drawing, on screen only: the region
    // is cleared at once and they are painted before the bands.
    if (cache.HasFields() && !cache.IsForPaper() && HmShowsFieldBackgrounds(cache.Database())) {
        clearAll();
        PaintFieldBackgrounds(m_image, region, cache, mapping, hidden, foreground, m_background);
    }
    // Line weights while the drawing shows them (LWDISPLAY): millimetres at
    // the screen's 96 pixels to the inch, whatever the zoom; on paper at
    // the paper's pixels to the millimetre.
    const bool weights = m_weightsAlways || (cache.Database() && cache.Database()->getLWDISPLAY());
    const double weightScale = m_weightScale;
    const auto weightPixels = [&](const CHmDrawingCache::Primitive& primitive) {
        if (!weights || CHmDrawingCache::IsFill(primitive.kind) || primitive.kind == CHmDrawingCache::kPoint
            || primitive.kind == CHmDrawingCache::kText)
            return 0.0f;
        const double pixels = std::round(cache.WeightOf(primitive) / 100.0 * weightScale);
        return pixels >= 2.0 ? float(pixels) : 0.0f;
    };
    // Rays have no bounds, and no band meets them: those that cross the
    // region are drawn with what QPainter draws, in the drawing's order.
    const auto addRays = [&](std::vector<Deferred>& into) {
        const OdGePoint2d low((region.left() - 1 - mapping.halfWidth) / mapping.scale + mapping.cx,
                              mapping.cy - (region.bottom() + 2 - mapping.halfHeight) / mapping.scale);
        const OdGePoint2d high((region.right() + 2 - mapping.halfWidth) / mapping.scale + mapping.cx,
                               mapping.cy - (region.top() - 1 - mapping.halfHeight) / mapping.scale);
        std::vector<uint32_t> items;
        cache.RayItemsMeeting(CHmBox::Around(low, high), items);
        LookOf look(cache, foreground);
        for (uint32_t index : items) {
            const CHmDrawingCache::Item& item = cache.ItemAt(index);
            if (!m_hiddenObjects.empty() && m_hiddenObjects.count(item.id.stub()) != 0)
                continue;
            const bool highlighted = m_highlighted.count(item.id.stub()) != 0
                || m_highlightedObjects.count(item.id.stub()) != 0;
            for (uint32_t p = 0; p < item.primitiveCount; ++p) {
                const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(item.firstPrimitive + p);
                QRgb colour = 0;
                uint16_t linetype = 0;
                if (primitive.kind != CHmDrawingCache::kRay || !look.Of(primitive, colour, linetype)
                    || (!hidden.empty() && hidden[primitive.layer]))
                    continue;
                const uint8_t opacity = highlighted ? uint8_t(255) : cache.OpacityOf(primitive);
                into.push_back(Deferred{item.firstPrimitive + p,
                                        ((highlighted ? highlight : colour) & 0xFFFFFFu) | (QRgb(opacity) << 24),
                                        highlighted, index, weightPixels(primitive)});
            }
        }
    };
    if (!anything) {
        // Rays alone: no band has anything to draw.
        clearAll();
        std::vector<Deferred> rays;
        addRays(rays);
        if (rays.empty())
            return;
        QPainter painter(&m_image);
        painter.setClipRect(region);
        painter.setRenderHint(QPainter::Antialiasing, false);
        std::vector<OdGePoint2d> samples;
        const double linetypeScale = drawingLinetypeScale(cache);
        for (const Deferred& entry : rays)
            HmPaintPrimitive(painter, cache, cache.PrimitiveAt(entry.primitive), entry.Look(linetypeScale), mapping,
                             samples);
        return;
    }
    // Whether any item may have to be blended, on the placed path after
    // the others: most drawings have none, and then no item's primitives
    // are looked at for it.
    const bool maySeeThrough = cache.MaySeeThrough();
    const bool direct = g_directPixels;
    std::vector<size_t> visited(bands, 0);
    m_curveSamples.Begin(&cache, cache.Generation(), mapping.scale);
    std::vector<CHmCurveSamples::Part> curveParts(bands);
    m_curveSamples.ShareRoom(curveParts);
    const auto bandClip = [&](int band) {
        if (columns) {
            const int left = region.left() + region.width() * band / bands;
            const int right = region.left() + region.width() * (band + 1) / bands;
            return QRect(left, region.top(), right - left, region.height());
        }
        const int top = region.top() + region.height() * band / bands;
        const int bottom = region.top() + region.height() * (band + 1) / bands;
        return QRect(region.left(), top, region.width(), bottom - top);
    };
    // The world box of a part of the picture, one pixel wider for lines
    // that touch it.
    const auto boxOf = [&](const QRect& clip) {
        const OdGePoint2d low((clip.left() - 1 - mapping.halfWidth) / mapping.scale + mapping.cx,
                              mapping.cy - (clip.bottom() + 2 - mapping.halfHeight) / mapping.scale);
        const OdGePoint2d high((clip.right() + 2 - mapping.halfWidth) / mapping.scale + mapping.cx,
                               mapping.cy - (clip.top() - 1 - mapping.halfHeight) / mapping.scale);
        return CHmBox::Around(low, high);
    };
    const auto bandBox = [&](int band) { return boxOf(bandClip(band)); };
    // Runs the work of every band at once, the first on this thread.
    const auto eachBand = [&](const std::function<void(int)>& work) {
        if (bands == 1) {
            work(0);
            return;
        }
        if (BandWorkers::Shared().Run(bands, work))
            return;
        std::vector<std::thread> threads;
        for (int band = 1; band < bands; ++band)
            threads.emplace_back(work, band);
        std::exception_ptr failure;
        try {
            work(0);
        } catch (...) {
            failure = std::current_exception();
        }
        for (std::thread& thread : threads)
            thread.join();
        if (failure)
            std::rethrow_exception(failure);
    };
    // With the whole drawing in the picture the bands' shares are found by
    // walking the items (rather than the tree) once, each thread a run of
    // them for every band, instead of every band walking them all: a walk
    // reads every item from memory. The runs, joined in turn, keep the
    // drawing's order, which the tree does not: what was drawn later must
    // lie on top.
    // With the whole drawing in view, or a good share of it in the region,
    // each band reads its items as the cache's pools lie, a run of memory
    // for each row of cells, rather than in the drawing's order scattered
    // over all of it (the tree's items, sorted, then read one here and one
    // there). Each pixel then keeps the number of the item on top, and what
    // comes earlier in the drawing never covers what comes later: the
    // picture is the one drawn in order. See-through items are blended in
    // the drawing's order after the others; masks take the ordered path, as
    // they clip what QPainter draws. A small part of the drawing (a deep
    // zoom, a strip uncovered by a pan) asks the tree, which finds its few
    // items without reading every item too large for a cell.
    const double regionArea = double(region.width()) * region.height() / (mapping.scale * mapping.scale);
    const double drawingArea
        = (extents.maxPoint().x - extents.minPoint().x) * (extents.maxPoint().y - extents.minPoint().y);
    const bool large = !(regionArea * 64.0 < drawingArea);
    const bool placed = (wholeInView || large) && !cache.HasMasks() && cache.IsPlaced();
    // How each style is drawn in this frame, worked out once: a dense
    // frame's items then go to the raster without their look, layer,
    // opacity and weight asked of the cache one primitive at a time.
    // (Not for a cache of very many styles, whose table would cost more
    // than it saves.)
    std::vector<FrameStyle> frameStyles;
    if (placed && cache.StyleCount() <= kMostFrameStyles) {
        frameStyles.resize(cache.StyleCount());
        for (uint32_t number = 0; number < cache.StyleCount(); ++number) {
            const CHmDrawingCache::Primitive primitive = cache.StyleAt(number);
            FrameStyle& style = frameStyles[number];
            uint16_t linetype = 0;
            style.shown = cache.Look(primitive, foreground, style.colour, linetype)
                && (hidden.empty() || !hidden[primitive.layer]);
            if (primitive.colour == CHmDrawingCache::kBackgroundColour)
                style.colour = m_background.rgb();
            style.opacity = cache.OpacityOf(primitive);
            style.straight = style.shown && style.opacity == 255 && linetype == 0 && weightPixels(primitive) == 0.0f;
        }
    }
    // Items of the placed path keep the drawing's order by their depths:
    // what was drawn later wins a pixel. A frame whose every item the
    // bands draw takes one colour (a drawing in one colour, as many are)
    // shows the same picture whatever lies on top, and keeps none: a
    // see-through item blended over that colour leaves it as it was.
    bool oneColour = placed && !frameStyles.empty() && !cache.MayHaveGradients();
    {
        const FrameStyle* first = nullptr;
        for (const FrameStyle& style : frameStyles) {
            if (!oneColour)
                break;
            if (!style.shown)
                continue;
            if (!first)
                first = &style;
            oneColour = style.colour == first->colour;
        }
    }
    const int stride = int(m_image.bytesPerLine() / 4);
    if (placed && !oneColour && m_depth.size() != size_t(stride) * size_t(m_image.height()))
        m_depth.assign(size_t(stride) * size_t(m_image.height()), 0);
    std::vector<std::vector<std::vector<uint32_t>>> shares;
    if (wholeInView && !placed) {
        const CHmBox whole = CHmBox::FromExtents(extents);
        std::vector<CHmBox> boxes;
        std::vector<bool> everything;
        for (int band = 0; band < bands; ++band) {
            boxes.push_back(bandBox(band));
            everything.push_back(boxes.back().Contains(whole));
        }
        const size_t count = cache.ItemCount();
        shares.assign(size_t(bands), std::vector<std::vector<uint32_t>>(size_t(bands)));
        eachBand([&](int run) {
            const uint32_t from = uint32_t(count * size_t(run) / size_t(bands));
            const uint32_t to = uint32_t(count * size_t(run + 1) / size_t(bands));
            std::vector<std::vector<uint32_t>>& mine = shares[size_t(run)];
            for (uint32_t i = from; i < to; ++i) {
                const CHmDrawingCache::Item& item = cache.ItemAt(i);
                if (!item.alive)
                    continue;
                for (int band = 0; band < bands; ++band)
                    if (everything[size_t(band)] || item.bounds.Intersects(boxes[size_t(band)]))
                        mine[size_t(band)].push_back(i);
            }
        });
    }
    // A new picture's rows a band at a time: the band's first row a pixel
    // at a time, the others copies of it. A copy takes many pixels a step,
    // and leaves the rows in the cache for the drawing that follows
    // (QImage's fill of a picture this size writes past the cache).
    const auto clearRows = [&](const QRect& clip) {
        if (clip.height() <= 0)
            return;
        uint32_t* first = reinterpret_cast<uint32_t*>(imageBits + size_t(clip.top()) * imageStride) + clip.left();
        std::fill(first, first + clip.width(), background);
        for (int row = clip.top() + 1; row <= clip.bottom(); ++row)
            std::memcpy(imageBits + size_t(row) * imageStride + size_t(clip.left()) * sizeof(uint32_t), first,
                        size_t(clip.width()) * sizeof(uint32_t));
    };
    // A frame in one colour with nothing to blend shows the same picture
    // whatever order its items come in and whichever thread draws them:
    // the threads take the region's items a run of slots at a time as
    // they come free, and each draws its items whole. No item is drawn
    // once for every band it meets, and a thread the system holds back
    // holds the frame up by a run, not by a band. (Two threads may put a
    // pixel at once, in the one colour: see CHmRaster::Store.) Not for a
    // strip of a few rows (what a pan up or down uncovers), where the
    // threads would all write into the same few lines of memory.
    const bool shared = placed && oneColour && !maySeeThrough && bands > 1 && region.height() >= 64;
    // The pieces the threads take: first those of the items changed or
    // added since the cache placed them (after an edit of much of the
    // drawing, most of it), then the runs of slots. A row of cells of a
    // view of a whole large drawing holds thousands of items: taken in
    // pieces, the last threads to finish end close together.
    constexpr uint32_t kRunSlots = 2048;
    std::vector<std::pair<uint32_t, uint32_t>> sharedRuns;
    std::vector<uint32_t> sharedElsewhere;
    size_t elsewherePieces = 0;
    std::atomic<size_t> nextPiece{0};
    if (shared) {
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        cache.PlacedRunsMeeting(boxOf(region), runs, sharedElsewhere);
        elsewherePieces = (sharedElsewhere.size() + kRunSlots - 1) / kRunSlots;
        for (const auto& run : runs)
            for (uint32_t first = run.first; first < run.second;) {
                const uint32_t end = run.second - first > kRunSlots ? first + kRunSlots : run.second;
                sharedRuns.emplace_back(first, end);
                first = end;
            }
        // The whole picture is cleared before any thread draws into it.
        if (clearInBands)
            eachBand([&](int band) { clearRows(bandClip(band)); });
        clearInBands = false;
    }
    auto drawBand = [&](int band) {
        // Shared: the band is a thread drawing in the whole region.
        const QRect clip = shared ? region : bandClip(band);
        std::vector<uint32_t> items;
        // On the placed path: the runs of slots the band walks; items then
        // holds the slots of those lying elsewhere.
        std::vector<std::pair<uint32_t, uint32_t>> runs;
        const CHmBox box = boxOf(clip);
        bool inOrder = true;
        if (shared) {
            inOrder = false;
        } else if (placed) {
            cache.PlacedRunsMeeting(box, runs, items);
            inOrder = false;
        } else if (wholeInView) {
            size_t total = 0;
            for (const auto& run : shares)
                total += run[size_t(band)].size();
            items.reserve(total);
            for (const auto& run : shares)
                items.insert(items.end(), run[size_t(band)].begin(), run[size_t(band)].end());
        } else {
            cache.Query(box, items);
            inOrder = false;
        }
        visited[band] = items.size();
        if (!inOrder && !placed)
            SortItems(items);
        if (clearInBands)
            clearRows(clip);
        CHmRaster raster(m_image, clip);
        if (placed && !oneColour) {
            for (int row = clip.top(); row <= clip.bottom(); ++row)
                std::fill_n(m_depth.begin() + std::ptrdiff_t(size_t(row) * size_t(stride) + size_t(clip.left())),
                            clip.width(), 0u);
            raster.SetDepth(m_depth.data());
        }
        // See-through items of a frame out of order, blended afterwards in
        // the drawing's order.
        std::vector<uint32_t> seeThrough;
        std::vector<QPointF> polygon;
        std::vector<double> crossings;
        std::vector<int64_t> device;
        LookOf look(cache, foreground);
        const double pixel = 1.0 / mapping.scale;
        // items: slots on the placed path, else item numbers.
        CHmFramePrefetch prefetch(cache, items, pixel, placed);
        const bool anyHiddenObject = !m_hiddenObjects.empty();
        const bool anyHighlighted = !m_highlighted.empty() || !m_highlightedObjects.empty();
        // Draws a primitive in a colour of its own, solid or see-through,
        // straight into the raster (small: its item lies within the small
        // chains' mask).
        const auto drawShape = [&](const CHmDrawingCache::Primitive& primitive, uint32_t primitiveIndex, uint32_t index,
                                   QRgb colour, uint8_t opacity, bool small) __attribute__((always_inline)) {
            const OdGePoint2d* points = cache.Points(primitive);
            uint32_t count = primitive.count;
            if (primitive.kind == CHmDrawingCache::kGradient) {
                drawGradient(raster, mapping, points, count, polygon, crossings);
                return;
            }
            if (primitive.kind == CHmDrawingCache::kFill) {
                polygon.clear();
                // Device points to a millionth of a pixel: a picture moved by
                // whole pixels and one drawn afresh then fill the same pixels.
                for (uint32_t i = 0; i < count; ++i)
                    polygon.emplace_back(snapped(mapping.X(points[i].x)), snapped(mapping.Y(points[i].y)));
                raster.Fill(polygon, colour, crossings);
                if (primitive.mask)
                    masks[band].push_back(
                        Mask{index, primitiveIndex, QPolygonF(QVector<QPointF>(polygon.begin(), polygon.end()))});
                return;
            }
            // A whole circle on a frame that keeps no samples (a step of
            // a zoom): its device points straight from the turn's steps,
            // the very ones its samples would give.
            if (primitive.kind == CHmDrawingCache::kCurve && !m_curveSamples.Keeping()) {
                const CHmDrawingCache::Curve curve = cache.CurveOf(primitive);
                const bool whole = curve.start == 0.0 && curve.end == CHmDrawingCache::kFullTurn;
                if ((small && opacity == 255
                     && (whole ? drawSmallTurn(raster, mapping, curve, colour)
                               : drawSmallArc(raster, mapping, curve, colour)))
                    || (whole && drawWholeTurn(raster, mapping, curve, colour, device)))
                    return;
            }
            if (primitive.kind == CHmDrawingCache::kCurve) {
                // Curves are sampled for this scale once, then kept,
                // each under its number: no curve keeps fewer words than
                // a circle, so where its words start, in circles, tells
                // it from every other and keeps the kept ones' slots as
                // close together as the curves. Kept ones are found without
                // reading the curve.
                const uint32_t number = primitive.first / CHmDrawingCache::kCircleWords;
                points = m_curveSamples.Kept(number, count);
                if (!points)
                    points = m_curveSamples.Samples(cache.CurveOf(primitive), number, curveParts[band], count);
            }
            if (primitive.kind == CHmDrawingCache::kPoint) {
                if (pointFigures)
                    pointFigure(raster, snapped(mapping.X(points[0].x)), snapped(mapping.Y(points[0].y)),
                                pointMode, pointPixels, colour);
                else
                    raster.Plot(snapped(mapping.X(points[0].x)), snapped(mapping.Y(points[0].y)), colour);
                return;
            }
            if (count == 0)
                return;
            const bool closed = primitive.kind == CHmDrawingCache::kClosedPolyline && primitive.count > 2;
            // A solid chain of a few pixels across (most of a view of
            // much of a drawing): its points' pixels straight from the
            // device coordinates.
            if (small && opacity == 255 && count <= CHmRaster::kSmallChainPoints) {
                int pixels[2 * CHmRaster::kSmallChainPoints];
                int box[4];
                if (plainPixels(mapping, points, count, pixels, box)
                    && raster.SmallPixelChain(pixels, count, closed, colour, box[0], box[1], box[2], box[3]))
                    return;
            }
            if (deviceMillionths(mapping, points, count, device)) {
                raster.Chain(device.data(), count, closed, colour);
                return;
            }
            double x0 = snapped(mapping.X(points[0].x));
            double y0 = snapped(mapping.Y(points[0].y));
            if (count == 1)
                raster.Plot(x0, y0, colour);
            for (uint32_t i = 1; i < count; ++i) {
                const double x1 = snapped(mapping.X(points[i].x));
                const double y1 = snapped(mapping.Y(points[i].y));
                raster.Line(x0, y0, x1, y1, colour);
                x0 = x1;
                y0 = y1;
            }
            if (closed)
                raster.Line(x0, y0, snapped(mapping.X(points[0].x)), snapped(mapping.Y(points[0].y)), colour);
        };
        const auto drawItem = [&](const CHmDrawingCache::Item& item, bool late) __attribute__((always_inline)) {
            const uint32_t index = item.number;
            if (anyHiddenObject && m_hiddenObjects.count(item.id.stub()) != 0)
                return;
            const bool highlighted = anyHighlighted
                && ((!m_highlighted.empty() && m_highlighted.count(item.id.stub()) != 0)
                    || (!m_highlightedObjects.empty() && m_highlightedObjects.count(item.id.stub()) != 0));
            if (placed && !late && !highlighted && maySeeThrough) {
                for (uint32_t p = 0; p < item.primitiveCount; ++p)
                    if (cache.OpacityOf(cache.PrimitiveAt(item.firstPrimitive + p)) != 255) {
                        seeThrough.push_back(index);
                        return;
                    }
            }
            raster.SetRank(index + 1);
            const bool tiny = double(item.bounds.maxX) - item.bounds.minX < pixel
                && double(item.bounds.maxY) - item.bounds.minY < pixel;
            // Within the small chains' mask, with room to spare for the
            // bounds' rounding to floats (see CHmRaster::SmallPixelChain).
            const bool small = direct && double(item.bounds.maxX) - item.bounds.minX < 32.0 * pixel
                && double(item.bounds.maxY) - item.bounds.minY < 16.0 * pixel;
            // Under a pixel: one dot for the whole entity, placed as line
            // ends are, so that a moved picture holds it too.
            const auto dot = [&](QRgb colour) __attribute__((always_inline)) {
                const double x = mapping.X((double(item.bounds.minX) + item.bounds.maxX) / 2.0);
                const double y = mapping.Y((double(item.bounds.minY) + item.bounds.maxY) / 2.0);
                int ix = 0;
                int iy = 0;
                int64_t mx = 0;
                int64_t my = 0;
                if (direct && plainPixel(x, kSnapMargin, ix) && plainPixel(y, kSnapMargin, iy))
                    raster.PlotPixel(ix, iy, colour);
                else if (CHmRaster::Millionths(x, mx) && CHmRaster::Millionths(y, my) && std::abs(mx) <= kSafeMillionths
                         && std::abs(my) <= kSafeMillionths)
                    raster.PlotPixel(CHmRaster::PixelOf(mx), CHmRaster::PixelOf(my), colour);
                else
                    raster.Plot(snapped(x), snapped(y), colour);
            };
            // An item drawn in order and not highlighted takes its styles'
            // looks from the frame's table.
            const bool byTable = !frameStyles.empty() && !late && !highlighted;
            for (uint32_t p = 0; p < item.primitiveCount; ++p) {
                const uint32_t primitiveIndex = item.firstPrimitive + p;
                if (byTable) {
                    uint32_t number = 0;
                    const CHmDrawingCache::Primitive shape = cache.ShapeAt(primitiveIndex, number);
                    const FrameStyle& style = frameStyles[number];
                    if (!style.shown)
                        continue;
                    if (tiny && !(pointFigures && shape.kind == CHmDrawingCache::kPoint)) {
                        raster.SetOpacity(style.opacity);
                        dot(style.colour);
                        break;
                    }
                    if (style.straight
                        && (shape.kind == CHmDrawingCache::kPolyline || shape.kind == CHmDrawingCache::kClosedPolyline
                            || shape.kind == CHmDrawingCache::kCurve)) {
                        raster.SetOpacity(255);
                        drawShape(shape, primitiveIndex, index, style.colour, 255, small);
                        continue;
                    }
                }
                const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(primitiveIndex);
                QRgb colour = 0;
                uint16_t linetype = 0;
                // A reference's rays: drawn apart (addRays).
                if (primitive.kind == CHmDrawingCache::kRay || !look.Of(primitive, colour, linetype))
                    continue;
                if (!hidden.empty() && hidden[primitive.layer])
                    continue;
                if (primitive.colour == CHmDrawingCache::kBackgroundColour)
                    colour = m_background.rgb();
                if (highlighted)
                    colour = highlight;
                const uint8_t opacity = highlighted ? uint8_t(255) : cache.OpacityOf(primitive);
                raster.SetOpacity(opacity);
                if (tiny && !(pointFigures && primitive.kind == CHmDrawingCache::kPoint)) {
                    dot(colour);
                    break;
                }
                // A text too small or too large to draw is not left to
                // QPainter at all: making its line copies its characters.
                if (primitive.kind == CHmDrawingCache::kText && !textShown(cache.TextHeight(primitive), mapping))
                    continue;
                const float width = weightPixels(primitive);
                if (primitive.kind == CHmDrawingCache::kText || highlighted || linetype != 0 || width > 0.0f) {
                    deferred[band].push_back(
                        Deferred{primitiveIndex, (colour & 0xFFFFFFu) | (QRgb(opacity) << 24), highlighted, index, width});
                    continue;
                }
                drawShape(primitive, primitiveIndex, index, colour, opacity, small);
            }
        };
        // Placed items lie one after another, each read once as the band
        // walks them: the processor reads ahead by itself. (Counted here, not
        // in visited, whose counts of all bands share a line of memory.)
        size_t met = 0;
        const auto walkRun = [&](const std::pair<uint32_t, uint32_t>& run) __attribute__((always_inline)) {
            for (uint32_t slot = run.first; slot < run.second; ++slot) {
                const CHmDrawingCache::Item& item = cache.ItemInSlot(slot);
                if (cache.MeetsInPlace(item, box)) {
                    ++met;
                    drawItem(item, false);
                }
            }
        };
        for (const auto& run : runs)
            walkRun(run);
        const size_t pieces = elsewherePieces + sharedRuns.size();
        if (shared)
            for (size_t k; (k = nextPiece.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
                if (k >= elsewherePieces) {
                    walkRun(sharedRuns[k - elsewherePieces]);
                    continue;
                }
                const size_t end = std::min(sharedElsewhere.size(), (k + 1) * kRunSlots);
                for (size_t e = k * kRunSlots; e < end; ++e) {
                    ++met;
                    drawItem(cache.ItemInSlot(sharedElsewhere[e]), false);
                }
            }
        visited[band] += met;
        for (size_t k = 0; k < items.size(); ++k) {
            if (!placed)
                prefetch.Ahead(k);
            drawItem(placed ? cache.ItemInSlot(items[k]) : cache.ItemAt(items[k]), false);
        }
        std::sort(seeThrough.begin(), seeThrough.end());
        for (uint32_t index : seeThrough)
            drawItem(cache.ItemAt(index), true);
        // The lists are merged in the drawing's order below.
        if (placed)
            std::sort(deferred[band].begin(), deferred[band].end(), [](const Deferred& a, const Deferred& b) {
                return a.item != b.item ? a.item < b.item : a.primitive < b.primitive;
            });
    };
    eachBand(drawBand);
    m_curveSamples.Keep(curveParts);
    // What the bands left to QPainter, each primitive once, in the drawing's
    // order: drawn band by band, one reaching over several bands came out
    // over later ones in the bands below, and a see-through one was blended
    // once for every band it met.
    // Each band's list is in that order already: the lists are walked side
    // by side, the first entry of any taken in turn.
    const auto before = [](const Deferred& a, const Deferred& b) {
        return a.item != b.item ? a.item < b.item : a.primitive < b.primitive;
    };
    if (cache.HasRays()) {
        addRays(deferred[0]);
        std::sort(deferred[0].begin(), deferred[0].end(), before);
    }
    for (size_t count : visited)
        m_lastDrawn += count;

    std::vector<size_t> taken(deferred.size(), 0);
    const auto nextDeferred = [&](Deferred& entry) {
        const Deferred* first = nullptr;
        for (size_t band = 0; band < deferred.size(); ++band)
            if (taken[band] < deferred[band].size() && (!first || before(deferred[band][taken[band]], *first)))
                first = &deferred[band][taken[band]];
        if (!first)
            return false;
        entry = *first;
        // The same primitive met by other bands too is drawn once.
        for (size_t band = 0; band < deferred.size(); ++band)
            if (taken[band] < deferred[band].size() && deferred[band][taken[band]].primitive == entry.primitive)
                ++taken[band];
        return true;
    };
    bool anyDeferred = false;
    for (const auto& list : deferred)
        anyDeferred = anyDeferred || !list.empty();
    if (!anyDeferred)
        return;
    const double linetypeScale = drawingLinetypeScale(cache);
    QPainter painter(&m_image);
    painter.setClipRect(region);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Every mask once (one across several bands was met in each), in the
    // order of its item; the region less the masks from each on.
    std::vector<Mask> allMasks;
    for (auto& list : masks)
        for (Mask& mask : list)
            allMasks.push_back(std::move(mask));
    std::sort(allMasks.begin(), allMasks.end(), [](const Mask& a, const Mask& b) {
        return a.item != b.item ? a.item < b.item : a.primitive < b.primitive;
    });
    allMasks.erase(std::unique(allMasks.begin(), allMasks.end(),
                               [](const Mask& a, const Mask& b) { return a.primitive == b.primitive; }),
                   allMasks.end());
    std::map<size_t, QPainterPath> unmasked;
    const auto clipFor = [&](uint32_t item) -> const QPainterPath* {
        const auto above = std::upper_bound(allMasks.begin(), allMasks.end(), item,
                                            [](uint32_t i, const Mask& mask) { return i < mask.item; });
        if (above == allMasks.end())
            return nullptr;
        const size_t from = size_t(above - allMasks.begin());
        auto found = unmasked.find(from);
        if (found == unmasked.end()) {
            QPainterPath covered;
            covered.setFillRule(Qt::WindingFill);
            for (size_t m = from; m < allMasks.size(); ++m) {
                QPainterPath one;
                one.setFillRule(Qt::OddEvenFill);
                one.addPolygon(allMasks[m].polygon);
                one.closeSubpath();
                covered = covered.united(one);
            }
            QPainterPath whole;
            whole.addRect(QRectF(region));
            found = unmasked.emplace(from, whole.subtracted(covered)).first;
        }
        return &found->second;
    };
    std::vector<OdGePoint2d> samples;
    Deferred entry{};
    while (nextDeferred(entry)) {
        const CHmDrawingCache::Primitive& primitive = cache.PrimitiveAt(entry.primitive);
        if (!allMasks.empty()) {
            if (const QPainterPath* clip = clipFor(entry.item))
                painter.setClipPath(*clip);
            else
                painter.setClipRect(region);
        }
        HmPaintPrimitive(painter, cache, primitive, entry.Look(linetypeScale), mapping, samples);
    }
}
