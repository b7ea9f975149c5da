#pragma once

#include <QtGui/QImage>
#include <QtCore/QPointF>
#include <QtCore/QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Writes pixels straight into a 32-bit picture, clipped to a rectangle.
class CHmRaster
{
public:
    // The most points of a chain that SmallPixelChain() takes.
    static constexpr uint32_t kSmallChainPoints = 32;

    CHmRaster(QImage& image, const QRect& clip)
        : m_bits(reinterpret_cast<uint32_t*>(image.bits())), m_stride(int(image.bytesPerLine() / 4)),
          m_left(clip.left()), m_top(clip.top()), m_right(clip.right()), m_bottom(clip.bottom()),
          m_width(image.width()), m_height(image.height())
    {
    }

    // Colours come with their opacity (255 solid): a see-through one is
    // blended with what is drawn already.
    void SetOpacity(uint8_t opacity) { m_opacity = opacity; }

    // Drawing out of order: depth holds, per pixel of the picture (laid out
    // as it is), the rank of what lies on top there; a pixel takes what is
    // drawn at the current rank only where nothing of a higher rank lies.
    // Ranks are the drawing's order, so the picture comes out as drawn in
    // that order, whatever order the items come in.
    void SetDepth(uint32_t* depth) { m_depth = depth; }
    void SetRank(uint32_t rank) { m_rank = rank; }

    void Plot(double x, double y, QRgb colour)
    {
        const int ix = int(std::floor(x));
        const int iy = int(std::floor(y));
        if (ix >= m_left && ix <= m_right && iy >= m_top && iy <= m_bottom)
            Put(m_bits[size_t(iy) * m_stride + ix], colour);
    }

    // The pixels of the line from its start to its end, as stepping one
    // pixel at a time from the start takes them (the midpoint rule, ties
    // going on along the minor axis), even where the start lies outside
    // the picture (up to kReach beyond it). Only the
    // steps that fall in the clip rectangle are taken: a band or a strip
    // costs no more than the pixels it holds, and a line takes the same
    // pixels whether it is drawn in one piece or in pieces.
    void Line(double x0, double y0, double x1, double y1, QRgb colour)
    {
        if (!Clip(x0, y0, x1, y1))
            return;
        Segment(int(std::floor(x0)), int(std::floor(y0)), int(std::floor(x1)), int(std::floor(y1)), colour);
    }

    // Device coordinates are snapped to a millionth of a pixel before they
    // are drawn. The snapped value as a whole number of millionths; false
    // where it is too large for that (and left as it is).
    static bool Millionths(double value, int64_t& millionths)
    {
        const double scaled = value * 1e6;
        if (!(std::fabs(scaled) < 4e15))
            return false;
        millionths = int64_t(scaled + (scaled < 0.0 ? -0.5 : 0.5));
        return true;
    }

    // The pixel a snapped coordinate lies in, floor(millionths / 1e6), found
    // without the division to a double: a whole number of millionths over a
    // million, rounded to the nearest double, never crosses a whole pixel.
    static int PixelOf(int64_t millionths)
    {
        int64_t pixel = millionths / 1000000;
        if (pixel * 1000000 > millionths)
            --pixel;
        return int(pixel);
    }

    // The lines between snapped points given in millionths of a pixel (x
    // and y by turns, none beyond kSafeMillionths either way), closed back
    // to the first when asked: the very pixels Line() takes from the
    // snapped doubles, one line after the other, and Plot() for a single
    // point, with no division per point.
    void Chain(const int64_t* points, uint32_t count, bool closed, QRgb colour)
    {
        if (count == 0)
            return;
        // Most chains of a view of much of a drawing are a few pixels
        // across: their pixels are gathered once each, then put.
        if (m_opacity == 255 && count <= kSmallChainPoints && SmallChain(points, count, closed, colour))
            return;
        ChainByLines(points, count, closed, colour);
    }

    // Chain() line by line, as every chain but a small solid one is drawn:
    // the same pixels.
    void ChainByLines(const int64_t* points, uint32_t count, bool closed, QRgb colour)
    {
        if (count == 0)
            return;
        int x0 = PixelOf(points[0]);
        int y0 = PixelOf(points[1]);
        if (count == 1)
            PutInClip(x0, y0, colour);
        // Every line takes its start's pixel and its end's. A solid colour
        // put again where the chain put it already changes nothing: the
        // start of a short line where the last one ended is not put twice.
        const bool solid = m_opacity == 255;
        int endX = 0;
        int endY = 0;
        bool ended = false;
        const auto line = [&](int x1, int y1) {
            if (std::abs(x1 - x0) <= 1 && std::abs(y1 - y0) <= 1) {
                if (!(solid && ended && x0 == endX && y0 == endY))
                    PutInClip(x0, y0, colour);
                if (x1 != x0 || y1 != y0)
                    PutInClip(x1, y1, colour);
            } else {
                Segment(x0, y0, x1, y1, colour);
            }
            endX = x1;
            endY = y1;
            ended = true;
        };
        for (uint32_t i = 1; i < count; ++i) {
            const int64_t* from = points + 2 * (i - 1);
            const int64_t* to = points + 2 * i;
            line(EndPixel(from[0], to[0]), EndPixel(from[1], to[1]));
            x0 = PixelOf(to[0]);
            y0 = PixelOf(to[1]);
        }
        if (closed) {
            const int64_t* last = points + 2 * (count - 1);
            line(EndPixel(last[0], points[0]), EndPixel(last[1], points[1]));
        }
    }

    // The pixel of a point whose pixel is known.
    void PlotPixel(int ix, int iy, QRgb colour) { PutInClip(ix, iy, colour); }

    // Line() from the start's pixel to the end's, for a line wholly within
    // the reach whose pixels are known (see kSafePixels): the same pixels.
    void Segment(int ix0, int iy0, int ix1, int iy1, QRgb colour)
    {
        const int64_t a = std::abs(int64_t(ix1) - ix0);
        const int64_t b = std::abs(int64_t(iy1) - iy0);
        if (a <= 1 && b <= 1) {
            // A step of at most one pixel each way (the pieces of a small
            // circle seen from afar): the start's pixel and the end's.
            PutInClip(ix0, iy0, colour);
            if (a + b > 0)
                PutInClip(ix1, iy1, colour);
            return;
        }
        const int sx = ix0 < ix1 ? 1 : -1;
        const int sy = iy0 < iy1 ? 1 : -1;
        int64_t firstRow = 0;
        int64_t lastRow = 0;
        if (!Steps(iy0, sy, m_top, m_bottom, b, firstRow, lastRow))
            return;
        if (b >= a) {
            if (b == 0) {
                if (ix0 >= m_left && ix0 <= m_right)
                    Put(m_bits[size_t(iy0) * m_stride + ix0], colour);
                return;
            }
            // Steep: one pixel a row, the column at row r being
            // floor((2ra + b) / 2b) steps along; the clip's columns bound the
            // rows, so a line passing beside the clip takes no steps.
            // (A line that starts in the clip, as most do, needs no division.)
            int64_t firstColumn = 0;
            int64_t lastColumn = 0;
            if (!Steps(ix0, sx, m_left, m_right, a, firstColumn, lastColumn))
                return;
            if (a > 0) {
                if (firstColumn > 0)
                    firstRow = std::max(firstRow, CeilDiv(2 * b * firstColumn - b, 2 * a));
                if (lastColumn < a)
                    lastRow = std::min(lastRow, (2 * b * (lastColumn + 1) - b - 1) / (2 * a));
            }
            if (firstRow > lastRow)
                return;
            int64_t across = 0;
            int64_t rest = b;
            if (firstRow > 0) {
                across = (2 * firstRow * a + b) / (2 * b);
                rest = (2 * firstRow * a + b) % (2 * b);
            }
            for (int64_t r = firstRow; r <= lastRow; ++r) {
                const int64_t x = ix0 + sx * across;
                if (x >= m_left && x <= m_right)
                    Put(m_bits[size_t(iy0 + sy * r) * m_stride + size_t(x)], colour);
                rest += 2 * a;
                if (rest >= 2 * b) {
                    rest -= 2 * b;
                    ++across;
                }
            }
            return;
        }
        // Shallow: one pixel a column, the row at column c being
        // floor((2cb + a) / 2a) steps along; the clip's rows bound the columns.
        int64_t first = 0;
        int64_t last = 0;
        if (!Steps(ix0, sx, m_left, m_right, a, first, last))
            return;
        if (b > 0) {
            if (firstRow > 0)
                first = std::max(first, CeilDiv(2 * a * firstRow - a, 2 * b));
            if (lastRow < b)
                last = std::min(last, (2 * a * (lastRow + 1) - a - 1) / (2 * b));
        }
        if (first > last)
            return;
        int64_t down = 0;
        int64_t rest = a;
        if (first > 0) {
            down = (2 * first * b + a) / (2 * a);
            rest = (2 * first * b + a) % (2 * a);
        }
        for (int64_t c = first; c <= last; ++c) {
            Put(m_bits[size_t(iy0 + sy * down) * m_stride + size_t(ix0 + sx * c)], colour);
            rest += 2 * b;
            if (rest >= 2 * a) {
                rest -= 2 * a;
                ++down;
            }
        }
    }

    // Fills the polygon by the even-odd rule: the pixels whose centres are
    // inside.
    void Fill(const std::vector<QPointF>& polygon, QRgb colour, std::vector<double>& crossings)
    {
        Spans(polygon, crossings, [&](uint32_t* line, int, int from, int to) {
            for (int x = from; x <= to; ++x)
                Put(line[x], colour);
        });
    }

    // Fills the polygon as Fill() does, each pixel in the colour shade(x, y)
    // gives its centre.
    template <class Shade>
    void FillShaded(const std::vector<QPointF>& polygon, const Shade& shade, std::vector<double>& crossings)
    {
        Spans(polygon, crossings, [&](uint32_t* line, int row, int from, int to) {
            for (int x = from; x <= to; ++x)
                Put(line[x], shade(x + 0.5, row + 0.5));
        });
    }

private:
    // The runs of pixels whose centres are inside the polygon (even-odd),
    // row by row within the clip: take(line, row, first, last).
    template <class Take>
    void Spans(const std::vector<QPointF>& polygon, std::vector<double>& crossings, const Take& take)
    {
        if (polygon.size() < 3)
            return;
        double low = polygon[0].y();
        double high = low;
        for (const QPointF& p : polygon) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        const int first = std::max(m_top, int(std::floor(low)));
        const int last = std::min(m_bottom, int(std::ceil(high)));
        const size_t n = polygon.size();
        for (int row = first; row <= last; ++row) {
            const double y = row + 0.5;
            crossings.clear();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const QPointF& a = polygon[j];
                const QPointF& b = polygon[i];
                if ((a.y() > y) != (b.y() > y))
                    crossings.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
            std::sort(crossings.begin(), crossings.end());
            uint32_t* line = m_bits + size_t(row) * m_stride;
            for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
                const double from = std::max(crossings[c] - 0.5, double(m_left));
                const double to = std::min(crossings[c + 1] - 0.5, double(m_right));
                if (!(from <= to))
                    continue;
                take(line, row, int(std::ceil(from)), int(std::floor(to)));
            }
        }
    }

    // A solid chain whose pixels all lie within kSmallChainWidth columns and
    // kSmallChainRows rows: its lines' pixels are marked in a mask, a row of
    // the chain's box to a word, and each pixel marked is put once. A solid
    // colour put twice is put once (with depth, the second put meets its own
    // rank and writes the same colour), so the picture is the one the lines
    // give one after the other. False, having drawn nothing, for a larger
    // chain.
    bool SmallChain(const int64_t* points, uint32_t count, bool closed, QRgb colour)
    {
        if (count == 1) {
            PutInClip(PixelOf(points[0]), PixelOf(points[1]), colour);
            return true;
        }
        // Each point's pixel, found once for the line it starts and the one
        // it ends; a line ends elsewhere only where its end is a whole pixel
        // (see EndPixel()).
        int px[kSmallChainPoints];
        int py[kSmallChainPoints];
        px[0] = PixelOf(points[0]);
        py[0] = PixelOf(points[1]);
        int lowX = px[0];
        int highX = px[0];
        int lowY = py[0];
        int highY = py[0];
        for (uint32_t i = 1; i < count; ++i) {
            px[i] = PixelOf(points[2 * i]);
            py[i] = PixelOf(points[2 * i + 1]);
            lowX = std::min(lowX, px[i]);
            highX = std::max(highX, px[i]);
            lowY = std::min(lowY, py[i]);
            highY = std::max(highY, py[i]);
        }
        // Each line's start pixel and end pixel.
        int xs[2 * kSmallChainPoints];
        int ys[2 * kSmallChainPoints];
        int lines = 0;
        const auto addLine = [&](uint32_t from, uint32_t to) __attribute__((always_inline)) {
            xs[lines] = px[from];
            ys[lines] = py[from];
            int x = px[to];
            int y = py[to];
            if (int64_t(x) * 1000000 == points[2 * to]) {
                x = EndPixel(points[2 * from], points[2 * to]);
                lowX = std::min(lowX, x);
                highX = std::max(highX, x);
            }
            if (int64_t(y) * 1000000 == points[2 * to + 1]) {
                y = EndPixel(points[2 * from + 1], points[2 * to + 1]);
                lowY = std::min(lowY, y);
                highY = std::max(highY, y);
            }
            xs[lines + 1] = x;
            ys[lines + 1] = y;
            lines += 2;
        };
        for (uint32_t i = 1; i < count; ++i)
            addLine(i - 1, i);
        if (closed)
            addLine(count - 1, 0);
        return SmallLines(xs, ys, lines, lowX, highX, lowY, highY, colour);
    }

public:
    // The lines of a chain from pixel to pixel (pixels[2i], pixels[2i + 1]:
    // x and y by turns), solid, of at most kSmallChainPoints points (closed
    // back to the first when asked): what Chain() puts for points in those
    // pixels none of which is a whole pixel (whose lines then end in the
    // next one's start pixel). False, having drawn nothing, for a chain too
    // large for the mask, or for a see-through colour.
    bool SmallPixelChain(const int* pixels, uint32_t count, bool closed, QRgb colour)
    {
        if (m_opacity != 255 || count == 0 || count > kSmallChainPoints)
            return false;
        if (count == 1) {
            PutInClip(pixels[0], pixels[1], colour);
            return true;
        }
        int lowX = pixels[0];
        int highX = pixels[0];
        int lowY = pixels[1];
        int highY = pixels[1];
        for (uint32_t i = 1; i < count; ++i) {
            lowX = std::min(lowX, pixels[2 * i]);
            highX = std::max(highX, pixels[2 * i]);
            lowY = std::min(lowY, pixels[2 * i + 1]);
            highY = std::max(highY, pixels[2 * i + 1]);
        }
        return SmallPixelChain(pixels, count, closed, colour, lowX, lowY, highX, highY);
    }

    // The same, for pixels known to lie from (lowX, lowY) to (highX, highY).
    bool SmallPixelChain(const int* pixels, uint32_t count, bool closed, QRgb colour, int lowX, int lowY, int highX,
                         int highY)
    {
        if (m_opacity != 255 || count == 0 || count > kSmallChainPoints)
            return false;
        if (count == 1) {
            PutInClip(pixels[0], pixels[1], colour);
            return true;
        }
        if (highX - lowX < 8 && highY - lowY < 8 && lowX >= m_left && highX <= m_right && lowY >= m_top
            && highY <= m_bottom) {
            // Within eight pixels each way and within the clip (most chains
            // of a view of much of a drawing), as SmallLines() puts them.
            // Every point is a line's start or end, and a line that steps at
            // most one pixel each way (most lines of such a chain) takes
            // only those two: the points' pixels are marked at once, and only
            // the longer lines are walked.
            const int corner = lowY * 8 + lowX;
            uint64_t marked = uint64_t(1) << (pixels[1] * 8 + pixels[0] - corner);
            // Bit i: the line ending at point i (0: the closing one) is longer.
            uint64_t longer = 0;
            for (uint32_t i = 1; i < count; ++i) {
                const int x = pixels[2 * i];
                const int y = pixels[2 * i + 1];
                marked |= uint64_t(1) << (y * 8 + x - corner);
                longer |= uint64_t(unsigned(x - pixels[2 * i - 2] + 1) > 2u || unsigned(y - pixels[2 * i - 1] + 1) > 2u)
                    << i;
            }
            if (closed)
                longer |= uint64_t(unsigned(pixels[0] - pixels[2 * count - 2] + 1) > 2u
                                   || unsigned(pixels[1] - pixels[2 * count - 1] + 1) > 2u);
            if (longer) {
                const ShortLines& table = ShortLines::Get();
                for (; longer; longer &= longer - 1) {
                    const uint32_t end = uint32_t(__builtin_ctzll(longer));
                    const uint32_t start = end == 0 ? count - 1 : end - 1;
                    MarkInWord(table, marked, pixels[2 * start], pixels[2 * start + 1], pixels[2 * end],
                               pixels[2 * end + 1], lowX, lowY);
                }
            }
            PutWord(marked, lowX, lowY, colour);
            return true;
        }
        int xs[2 * kSmallChainPoints];
        int ys[2 * kSmallChainPoints];
        int lines = 0;
        for (uint32_t i = 1; i < count; ++i) {
            xs[lines] = pixels[2 * i - 2];
            ys[lines] = pixels[2 * i - 1];
            xs[lines + 1] = pixels[2 * i];
            ys[lines + 1] = pixels[2 * i + 1];
            lines += 2;
        }
        if (closed) {
            xs[lines] = pixels[2 * count - 2];
            ys[lines] = pixels[2 * count - 1];
            xs[lines + 1] = pixels[0];
            ys[lines + 1] = pixels[1];
            lines += 2;
        }
        return SmallLines(xs, ys, lines, lowX, highX, lowY, highY, colour);
    }

private:
    // Marks the pixels of the line from (sx, sy) to (ex, ey) in a word of
    // eight rows of eight bits from (lowX, lowY), within which it lies
    // (table: the ShortLines below).
    template <typename Table>
    __attribute__((always_inline)) static void MarkInWord(const Table& table, uint64_t& marked, int sx, int sy,
                                                          int ex, int ey, int lowX, int lowY)
    {
        const int dx = ex - sx;
        const int dy = ey - sy;
        if (dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3) {
            marked |= table.octets[dy + 3][dx + 3]
                << ((sy + std::min(dy, 0) - lowY) * 8 + (sx + std::min(dx, 0) - lowX));
            return;
        }
        Walk(sx, sy, ex, ey, [&](int x, int y) { marked |= uint64_t(1) << ((y - lowY) * 8 + (x - lowX)); });
    }

    // Puts the pixels marked in such a word, which lies within the clip.
    __attribute__((always_inline)) void PutWord(uint64_t marked, int lowX, int lowY, QRgb colour)
    {
        const size_t corner = size_t(lowY) * m_stride + size_t(lowX);
        const size_t stride = size_t(m_stride);
        PutSolid(colour, [&](const auto& put) {
            for (; marked; marked &= marked - 1) {
                const int bit = __builtin_ctzll(marked);
                put(corner + size_t(bit >> 3) * stride + size_t(bit & 7));
            }
        });
    }

    // The lines from (xs[k], ys[k]) to (xs[k + 1], ys[k + 1]), k even, all
    // within the box from (lowX, lowY) to (highX, highY), put by
    // SmallChain()'s mask; false, having drawn nothing, where the box is too
    // large for it.
    bool SmallLines(const int* xs, const int* ys, int lines, int lowX, int highX, int lowY, int highY, QRgb colour)
    {
        if (highX - lowX >= kSmallChainWidth || highY - lowY >= kSmallChainRows)
            return false;
        // Wholly outside the clip: nothing to put.
        if (highX < m_left || lowX > m_right || highY < m_top || lowY > m_bottom)
            return true;
        const ShortLines& table = ShortLines::Get();
        if (highX - lowX < 8 && highY - lowY < 8) {
            // Within eight pixels each way (most chains of a view of a whole
            // large drawing): the pixels as one word, eight bits a row.
            uint64_t marked = 0;
            for (int k = 0; k < lines; k += 2)
                MarkInWord(table, marked, xs[k], ys[k], xs[k + 1], ys[k + 1], lowX, lowY);
            if (lowX >= m_left && highX <= m_right && lowY >= m_top && highY <= m_bottom) {
                PutWord(marked, lowX, lowY, colour);
                return true;
            }
            while (marked) {
                const int bit = __builtin_ctzll(marked);
                PutInClip(lowX + (bit & 7), lowY + (bit >> 3), colour);
                marked &= marked - 1;
            }
            return true;
        }
        // Three rows to spare below the box: a short line's pattern is
        // four rows of four columns, the rows beyond the line's own empty.
        uint64_t rows[kSmallChainRows + 3];
        for (int row = 0; row < highY - lowY + 4; ++row)
            rows[row] = 0;
        for (int k = 0; k < lines; k += 2) {
            const int sx = xs[k];
            const int sy = ys[k];
            const int dx = xs[k + 1] - sx;
            const int dy = ys[k + 1] - sy;
            if (dx >= -3 && dx <= 3 && dy >= -3 && dy <= 3) {
                const uint16_t pattern = table.patterns[dy + 3][dx + 3];
                const int left = sx + std::min(dx, 0) - lowX;
                uint64_t* row = rows + (sy + std::min(dy, 0) - lowY);
                row[0] |= uint64_t(pattern & 15u) << left;
                row[1] |= uint64_t((pattern >> 4) & 15u) << left;
                row[2] |= uint64_t((pattern >> 8) & 15u) << left;
                row[3] |= uint64_t((pattern >> 12) & 15u) << left;
                continue;
            }
            Walk(sx, sy, xs[k + 1], ys[k + 1], [&](int x, int y) { rows[y - lowY] |= uint64_t(1) << (x - lowX); });
        }
        // The clip's columns as a mask of the box's.
        uint64_t columns = ~uint64_t(0);
        if (m_left > lowX)
            columns &= ~uint64_t(0) << (m_left - lowX);
        if (m_right < highX)
            columns &= ~uint64_t(0) >> (63 - (m_right - lowX));
        const int firstRow = std::max(lowY, m_top);
        const int lastRow = std::min(highY, m_bottom);
        const size_t stride = size_t(m_stride);
        PutSolid(colour, [&](const auto& put) {
            for (int y = firstRow; y <= lastRow; ++y) {
                const size_t line = size_t(y) * stride + size_t(lowX);
                for (uint64_t marked = rows[y - lowY] & columns; marked; marked &= marked - 1)
                    put(line + size_t(__builtin_ctzll(marked)));
            }
        });
        return true;
    }

    // Hands walk a function that puts a solid colour at a pixel of the
    // picture by its index, as Put() does, with what it reads held in
    // locals: the picture's and the depths' stores could otherwise be the
    // raster's own fields, and the compiler would read those again after
    // every store.
    template <class Walk>
    void PutSolid(QRgb colour, const Walk& walk) const
    {
        uint32_t* const bits = m_bits;
        uint32_t* const depths = m_depth;
        const uint32_t rank = m_rank;
        if (!depths) {
            walk([&](size_t index) { Store(bits[index], colour); });
            return;
        }
        // Without a branch: whether an item drawn later lies on the pixel
        // already follows no pattern (the items come in place order), and a
        // guess missed costs more than the stores. A pixel kept takes its
        // own colour back.
        walk([&](size_t index) {
            const uint32_t depth = depths[index];
            const uint32_t was = bits[index];
            const bool take = depth <= rank;
            depths[index] = take ? rank : depth;
            bits[index] = take ? colour : was;
        });
    }

    // The pixels of the line between two pixels by the midpoint rule, ties
    // going on along the minor axis: what Segment() takes, unclipped.
    template <class Take>
    static void Walk(int x0, int y0, int x1, int y1, const Take& take)
    {
        const int a = std::abs(x1 - x0);
        const int b = std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        const bool steep = b >= a;
        const int major = steep ? b : a;
        const int minor = steep ? a : b;
        int x = x0;
        int y = y0;
        int rest = major;
        for (int k = 0; k <= major; ++k) {
            take(x, y);
            rest += 2 * minor;
            const bool across = rest >= 2 * major;
            rest -= across ? 2 * major : 0;
            x += steep ? (across ? sx : 0) : sx;
            y += steep ? sy : (across ? sy : 0);
        }
    }

    // The pixels Walk() takes from a pixel to another up to three away each
    // way, as four rows of four columns (a row to four bits, the lowest the
    // leftmost) from the corner of the line's box nearest the origin.
    struct ShortLines
    {
        uint16_t patterns[7][7];
        // The same, eight bits a row.
        uint64_t octets[7][7];

        static const ShortLines& Get()
        {
            static const ShortLines table;
            return table;
        }

    private:
        ShortLines()
        {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    uint16_t pattern = 0;
                    const int left = std::min(dx, 0);
                    const int top = std::min(dy, 0);
                    Walk(0, 0, dx, dy, [&](int x, int y) { pattern |= uint16_t(1u << ((y - top) * 4 + (x - left))); });
                    patterns[dy + 3][dx + 3] = pattern;
                    uint64_t octet = 0;
                    for (int row = 0; row < 4; ++row)
                        octet |= uint64_t((pattern >> (4 * row)) & 15u) << (8 * row);
                    octets[dy + 3][dx + 3] = octet;
                }
        }
    };

    static constexpr int kSmallChainWidth = 64;
    static constexpr int kSmallChainRows = 32;

    // The steps k in [0, length] whose coordinate from + step * k lies in
    // [low, high]; false when there are none.
    static bool Steps(int from, int step, int low, int high, int64_t length, int64_t& first, int64_t& last)
    {
        const int64_t lo = step > 0 ? int64_t(low) - from : int64_t(from) - high;
        const int64_t hi = step > 0 ? int64_t(high) - from : int64_t(from) - low;
        first = std::max<int64_t>(lo, 0);
        last = std::min<int64_t>(hi, length);
        return first <= last;
    }

    // Where Line() from one snapped coordinate to the next ends: it takes
    // the end as start + (end - start), which stays in the end's own pixel
    // unless the end is a whole pixel, where the rounding may tip it below.
    static int EndPixel(int64_t from, int64_t to)
    {
        if (to % 1000000 != 0)
            return PixelOf(to);
        const double start = double(from) / 1e6;
        const double end = double(to) / 1e6;
        return int(std::floor(start + (end - start)));
    }

    static int64_t CeilDiv(int64_t numerator, int64_t denominator)
    {
        const int64_t quotient = numerator / denominator;
        return quotient + ((numerator % denominator) > 0 ? 1 : 0);
    }

    void PutInClip(int x, int y, QRgb colour)
    {
        if (x >= m_left && x <= m_right && y >= m_top && y <= m_bottom)
            Put(m_bits[size_t(y) * m_stride + x], colour);
    }

    // A solid colour without depths is stored as one word that other threads
    // may store at the same time: the threads of a frame in one colour draw
    // wherever their items lie, and two may put that colour on one pixel.
    // (A plain store on the processors we build for.)
    static void Store(uint32_t& pixel, QRgb colour) { __atomic_store_n(&pixel, colour, __ATOMIC_RELAXED); }

    void Put(uint32_t& pixel, QRgb colour) const
    {
        if (m_depth) {
            uint32_t& depth = m_depth[&pixel - m_bits];
            if (depth > m_rank)
                return;
            depth = m_rank;
        }
        if (m_opacity == 255) {
            Store(pixel, colour);
            return;
        }
        const uint32_t a = m_opacity;
        const auto mix = [&](int shift) {
            const uint32_t over = (colour >> shift) & 0xFF;
            const uint32_t under = (pixel >> shift) & 0xFF;
            return ((over * a + under * (255 - a) + 127) / 255) << shift;
        };
        pixel = 0xFF000000u | mix(16) | mix(8) | mix(0);
    }

    // Liang-Barsky against a reach far round the picture, not the clip
    // rectangle: a line then takes the same pixels whether it is drawn in
    // one piece, in a band or in a strip uncovered by panning; and as the
    // walk starts at the line's own start, not where the picture's edge cuts
    // it, a picture moved by whole pixels holds the pixels one drawn afresh
    // would. Only lines reaching beyond kReach pixels are cut, which keeps
    // the steps' arithmetic well inside its range.
    bool Clip(double& x0, double& y0, double& x1, double& y1) const
    {
        const double left = -kReach;
        const double top = -kReach;
        const double right = m_width - 1 + 0.999 + kReach;
        const double bottom = m_height - 1 + 0.999 + kReach;
        // Most lines of a frame lie wholly in the reach: the cut below
        // would leave the start and move the end to start + (end - start),
        // which is done here without its divisions.
        if (x0 >= left && x0 <= right && x1 >= left && x1 <= right && y0 >= top && y0 <= bottom && y1 >= top
            && y1 <= bottom) {
            x1 = x0 + (x1 - x0);
            y1 = y0 + (y1 - y0);
            return true;
        }
        double t0 = 0.0;
        double t1 = 1.0;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return false;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0.0) {
                if (t > t1)
                    return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0)
                    return false;
                t1 = std::min(t1, t);
            }
        }
        const double sx = x0;
        const double sy = y0;
        x0 = sx + t0 * dx;
        y0 = sy + t0 * dy;
        x1 = sx + t1 * dx;
        y1 = sy + t1 * dy;
        return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    }

    static constexpr double kReach = double(1 << 22);

public:
    // Pixels this far from the picture's corner either way lie well within
    // the reach whatever the picture's size: a line between two of them is
    // never cut.
    static constexpr int kSafePixels = 1 << 21;
    static constexpr int64_t kSafeMillionths = int64_t(kSafePixels) * 1000000;

private:

    uint32_t* m_bits;
    int m_stride;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    int m_width;
    int m_height;
    uint8_t m_opacity = 255;
    uint32_t* m_depth = nullptr;
    uint32_t m_rank = 0;
};
