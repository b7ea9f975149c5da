/*
 * Fits rectangles onto the screens present and turns a palette's state into a fixed-size record
 * and back. The two halves do not call each other: a decoded position is not checked against the
 * screens until the caller passes it to ClampToScreens.
 */
#include "ui/CHmWindowPlacement.h"

#include <QDataStream>
#include <QIODevice>
#include <QGuiApplication>
#include <QScreen>

namespace HmPlacement
{

QRect ClampToScreens(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return rect;
    const QScreen* best = nullptr;
    // Starting at 0 with a strict comparison leaves no best screen when nothing overlaps, and
    // gives a tie to the screen listed first.
    qint64 bestArea = 0;
    for (const QScreen* screen : screens) {
        const QRect overlap = screen->availableGeometry().intersected(rect.normalized());
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen() : screens.first();
    const QRect area = best->availableGeometry();
    QSize size = rect.size();
    // One bad dimension replaces both: on an available area of 1920 by 1080 the size becomes 1280
    // by 720.
    if (size.width() <= 0 || size.height() <= 0)
        size = area.size() * 2 / 3;
    size = size.boundedTo(area.size());
    QRect placed(rect.topLeft(), size);
    // The size already fits, so moving is enough: with an area from 0 to 1919, a rectangle 400
    // wide at 1800 ends at 2199 and is moved back to start at 1520.
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

QByteArray EncodePaletteState(const PaletteState& state)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    // Three bools of one byte and four numbers of four bytes make the 19 bytes of
    // kPaletteStateSize; DecodePaletteState reads them in this same order, so both change
    // together.
    stream << state.visible << state.floating << qint32(state.x) << qint32(state.y) << qint32(state.width)
           << qint32(state.height) << state.onTop;
    return bytes;
}

bool DecodePaletteState(const QByteArray& bytes, PaletteState& state)
{
    if (bytes.size() != kPaletteStateSize)
        return false;
    QDataStream stream(bytes);
    stream.setByteOrder(QDataStream::BigEndian);
    bool visible = false;
    bool floating = false;
    bool onTop = false;
    qint32 x = 0;
    qint32 y = 0;
    qint32 width = 0;
    qint32 height = 0;
    stream >> visible >> floating >> x >> y >> width >> height >> onTop;
    if (stream.status() != QDataStream::Ok)
        return false;
    state = {visible, floating, x, y, width, height, onTop};
    return true;
}

} // namespace HmPlacement
