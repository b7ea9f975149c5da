#pragma once

// Object-snap keywords of the add-on interface: a comma-separated list of
// modes ("_end,_mid", "center", "END") as a bit set: 1 end, 2 mid, 4 centre,
// 8 node, 16 quadrant, 32 intersection, 64 insertion, 128 perpendicular,
// 256 tangent, 512 nearest, 1024 apparent intersection, 2048 "from" (alone
// whatever else is asked), 4096 none.

#include <QString>

#include <cstdint>

namespace ZebOsnap {

// 5100 with the bits; -5001 (bits 0) for a blank inside the list, an empty
// word, a word past 255 characters or a word that names no mode.
int ParseModes(const QString& text, int16_t& bits);

// The program's object-snap bits (OSMODE) of the interface's bits.
int ToOsmode(int bits);

} // namespace ZebOsnap
