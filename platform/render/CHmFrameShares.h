#pragma once

// A frame of a large drawing seen whole, drawn by threads that each take a
// run of the items in their order instead of a band of the picture.
//
// Drawn by bands, every band walks the whole drawing to find its share, and
// the items it draws lie scattered through memory; a frame reads the
// drawing four times over and waits on memory. Drawn by runs, each thread
// reads its items once, one after the other, as memory serves them best.
//
// The first run draws into the picture itself; each later one into a clear
// picture of its own, laid over the picture in order once all are done.
// A pixel then shows what the last item in the drawing's order put there,
// as when one thread draws the items in order: the picture is the one the
// bands draw. This holds while every pixel is written outright; a see-
// through primitive mixes with what lies beneath it, which a later run
// cannot see, so a frame that meets one is drawn by bands instead.

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

class CHmFrameShares
{
public:
    // Drawing more than this many items, a frame of everything is drawn by
    // runs; smaller drawings are drawn by bands, which cost less to start.
    static constexpr size_t kLeastItems = 20000;

    // Whether a frame of so many items is drawn by runs (tests may lower
    // the limit, to draw small drawings so).
    static bool Wanted(size_t items);
    static void SetLeastItems(size_t items);

    // Makes count - 1 clear pictures of the picture's size (kept from the
    // last frame when they fit), cleared within region by Clear.
    void Prepare(const QImage& picture, int count);
    // The picture run k (from 1) draws into.
    QImage& Picture(int k) { return m_pictures[size_t(k - 1)]; }
    // Clears run k's picture within the region; run by the run's thread.
    void Clear(int k, const QRect& region);
    // Lays the runs' pictures over the picture within region, in order;
    // the rows are shared among threads threads.
    void LayOver(QImage& picture, const QRect& region, int threads) const;
    // The bytes the pictures hold.
    size_t MemoryBytes() const;
    // Lets the pictures go (a frame drawn by bands needs none).
    void Release() { m_pictures.clear(); }

    // Where the first item of run k of count runs over items items stands.
    static size_t RunStart(size_t items, int k, int count) { return items * size_t(k) / size_t(count); }

private:
    std::vector<QImage> m_pictures;
};
