#pragma once

// Colours of entities and layers: by layer, by block, an index into the
// 256-colour palette (ACI), or a true colour.

#include "drawing/OdString.h"
#include "drawing/OdTypes.h"

class OdCmEntityColor
{
public:
    enum ColorMethod : OdUInt8 {
        kByLayer = 0xC0,
        kByBlock = 0xC1,
        kByColor = 0xC2,
        kByACI = 0xC3,
        kByPen = 0xC4,
        kForeground = 0xC5,
        kByDgnIndex = 0xC7,
        kNone = 0xC8
    };
    enum ACIcolorMethod : OdInt16 {
        kACIbyBlock = 0,
        kACIRed = 1,
        kACIYellow = 2,
        kACIGreen = 3,
        kACICyan = 4,
        kACIBlue = 5,
        kACIMagenta = 6,
        kACIforeground = 7,
        kACIbyLayer = 256,
        kACInone = 257
    };

    OdCmEntityColor() = default;
    explicit OdCmEntityColor(ColorMethod method) { setColorMethod(method); }
    OdCmEntityColor(OdUInt8 red, OdUInt8 green, OdUInt8 blue) { setRGB(red, green, blue); }

    ColorMethod colorMethod() const { return ColorMethod(m_value >> 24); }
    void setColorMethod(ColorMethod method);
    bool isByLayer() const { return colorMethod() == kByLayer; }
    bool isByBlock() const { return colorMethod() == kByBlock; }
    bool isByColor() const { return colorMethod() == kByColor; }
    bool isByACI() const { return colorMethod() == kByACI; }
    bool isForeground() const { return colorMethod() == kForeground; }
    bool isNone() const { return colorMethod() == kNone; }

    // The palette index for by-layer (256), by-block (0) and ACI colours.
    OdInt16 colorIndex() const;
    void setColorIndex(OdInt16 index);
    void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
    OdUInt8 red() const;
    OdUInt8 green() const;
    OdUInt8 blue() const;

    // Method in the top byte, then red, green, blue (or the index).
    OdUInt32 color() const { return m_value; }
    void setColor(OdUInt32 value) { m_value = value; }

    bool operator==(const OdCmEntityColor& other) const { return m_value == other.m_value; }
    bool operator!=(const OdCmEntityColor& other) const { return m_value != other.m_value; }

    // The palette entry nearest to an RGB colour (1..255).
    static OdUInt8 lookUpACI(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
    // 0x00RRGGBB of a palette index.
    static OdUInt32 lookUpRGB(OdUInt8 index);

private:
    OdUInt32 m_value = OdUInt32(kByLayer) << 24;
};

class OdCmColor
{
public:
    OdCmColor() = default;
    explicit OdCmColor(OdCmEntityColor::ColorMethod method) : m_color(method) {}
    OdCmColor(const OdCmEntityColor& color) : m_color(color) {}

    OdCmEntityColor::ColorMethod colorMethod() const { return m_color.colorMethod(); }
    void setColorMethod(OdCmEntityColor::ColorMethod method) { m_color.setColorMethod(method); }
    bool isByLayer() const { return m_color.isByLayer(); }
    bool isByBlock() const { return m_color.isByBlock(); }
    bool isByColor() const { return m_color.isByColor(); }
    bool isByACI() const { return m_color.isByACI(); }
    bool isForeground() const { return m_color.isForeground(); }
    bool isNone() const { return m_color.isNone(); }

    OdInt16 colorIndex() const { return m_color.colorIndex(); }
    void setColorIndex(OdInt16 index) { m_color.setColorIndex(index); }
    void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) { m_color.setRGB(red, green, blue); }
    OdUInt8 red() const { return m_color.red(); }
    OdUInt8 green() const { return m_color.green(); }
    OdUInt8 blue() const { return m_color.blue(); }
    OdUInt32 color() const { return m_color.color(); }
    void setColor(OdUInt32 value) { m_color.setColor(value); }
    const OdCmEntityColor& entityColor() const { return m_color; }

    // A colour book name ("RAL CLASSIC$RAL 1000"), kept as the file gave it.
    OdString colorName() const { return m_name; }
    void setColorName(const OdString& name) { m_name = name; }

    // "BYLAYER", "BYBLOCK", the index ("1") or "RGB:r,g,b".
    OdString toString() const;
    // The reverse of toString (names without regard to case); false when the
    // text is none of those forms.
    bool fromString(const OdString& text);

    bool operator==(const OdCmColor& other) const { return m_color == other.m_color && m_name == other.m_name; }
    bool operator!=(const OdCmColor& other) const { return !(*this == other); }

private:
    OdCmEntityColor m_color;
    OdString m_name;
};

// The 256 palette colours as 0x00RRGGBB.
const OdUInt32* odcmStandardPalette();
// The RGB of a palette index, as OdCmEntityColor::lookUpRGB.
OdUInt32 odcmLookupRGB(OdUInt8 index);
