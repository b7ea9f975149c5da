#pragma once

// What a file is, judged by its first bytes: an ASCII DXF (by its structure,
// not by a version string somewhere in it), a binary DXF, a DWG drawing, or
// something else.

#include <QByteArray>
#include <QByteArrayView>

// How the first line of a binary DXF file ends: a short program name comes
// before it, NUL after it.
inline constexpr char kBinaryDxfMarker[] = "Binary DXF\r\n\x1a";
// The sentinel a binary DXF file begins with, as the format defines it; its
// 22 bytes include the final NUL.
inline constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
static_assert(sizeof(kBinaryDxfSentinel) == 22, "the sentinel is 22 bytes with its NUL");

enum class OdDxfContentKind { Unknown, DxfAscii, DxfBinary, Dwg };

struct OdDxfSniffResult
{
    OdDxfContentKind kind = OdDxfContentKind::Unknown;
    // For a DWG drawing, its version string ("AC1015").
    QByteArray dwgVersion;
};

// Needs enough of the file to see past leading comments; a few kilobytes are
// plenty. Content cut off before the structure is clear is Unknown.
OdDxfSniffResult odDxfSniff(QByteArrayView head);

// For a binary DXF: the offset of its first group, just after the NUL that
// ends the sentinel; -1 when head is no binary DXF or the NUL is missing.
qsizetype odDxfBinaryDataStart(QByteArrayView head);
