#pragma once

// Placements read back from settings may come from another screen layout or
// from a damaged file: they are checked and brought onto the screens that
// are present before a window takes them.

#include <QByteArray>
#include <QRect>
#include <QSize>

namespace HmPlacement
{

// The rectangle moved, and shrunk where it must be, so that it lies on the
// screen it overlaps most (the primary screen when it overlaps none). An
// empty or absurd size becomes a reasonable part of that screen. Without
// any screen the rectangle comes back unchanged.
QRect ClampToScreens(const QRect& rect);

// The saved state of a palette: 19 bytes, big-endian.
struct PaletteState
{
    bool visible = false;
    bool floating = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool onTop = false;
};

constexpr int kPaletteStateSize = 19;

QByteArray EncodePaletteState(const PaletteState& state);
// False, leaving the state alone, when the bytes are not a saved state.
bool DecodePaletteState(const QByteArray& bytes, PaletteState& state);

} // namespace HmPlacement
