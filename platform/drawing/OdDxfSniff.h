#pragma once

// What a file is, judged by its first bytes: an ASCII DXF (by its structure,
// not by a version string somewhere in it), a binary DXF, a DWG drawing, or
// something else.

#include <QByteArray>
#include <QByteArrayView>

// The text a binary DXF file starts with; CR, LF, SUB and NUL follow it.
inline constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";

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
