#pragma once

// Comparing the pictures the render library's tests draw.

#include <QtGui/QImage>

namespace RenderTest {

// Pixels that differ between the two pictures; -1 when their sizes differ.
inline int Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int row = 0; row < a.height(); ++row)
        for (int column = 0; column < a.width(); ++column)
            count += a.pixel(column, row) != b.pixel(column, row);
    return count;
}

// Pixels of the picture in another colour than the background.
inline int Inked(const QImage& image, QRgb background)
{
    int count = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            count += image.pixel(column, row) != background;
    return count;
}

} // namespace RenderTest
