#pragma once

// How a text is to be drawn: its face (a TrueType descriptor: typeface,
// file name, bold and italic), its size, width factor, obliquing and the
// code page its 8-bit texts were written in.

#include "drawing/OdDbHostAppServicesSupport.h"
#include "drawing/OdString.h"

#include <cstdint>

class OdGiTextStyle
{
public:
    OdGiTextStyle() = default;

    const OdTtfDescriptor& ttfDescriptor() const { return m_descriptor; }
    void setTtfDescriptor(const OdTtfDescriptor& descriptor) { m_descriptor = descriptor; }
    // Shorthand for a descriptor naming only the typeface and its style.
    void setFont(const OdString& typeface, bool bold = false, bool italic = false)
    {
        OdTtfDescriptor descriptor(typeface, m_descriptor.fileName(), m_descriptor.flags());
        descriptor.setBold(bold);
        descriptor.setItalic(italic);
        m_descriptor = descriptor;
    }
    const OdString& typeface() const { return m_descriptor.typeface(); }
    const OdString& fileName() const { return m_descriptor.fileName(); }
    bool isBold() const { return m_descriptor.isBold(); }
    bool isItalic() const { return m_descriptor.isItalic(); }

    // The height of the capital letters, in drawing units.
    double textSize() const { return m_textSize; }
    void setTextSize(double size) { m_textSize = size; }
    // Widths are multiplied by it; 1 is the face's own width.
    double xScale() const { return m_xScale; }
    void setXScale(double scale) { m_xScale = scale; }
    // Slant of the characters away from the up direction, in radians
    // (positive leans forward).
    double obliquingAngle() const { return m_obliquingAngle; }
    void setObliquingAngle(double angle) { m_obliquingAngle = angle; }
    // The code page of 8-bit texts; wide texts need none.
    int32_t codePage() const { return m_codePage; }
    void setCodePage(int32_t codePage) { m_codePage = codePage; }
    // Filled characters come as filled areas, others as their outlines.
    bool isFilled() const { return m_filled; }
    void setFilled(bool filled) { m_filled = filled; }

private:
    OdTtfDescriptor m_descriptor;
    double m_textSize = 1.0;
    double m_xScale = 1.0;
    double m_obliquingAngle = 0.0;
    int32_t m_codePage = 0;
    bool m_filled = false;
};
