#pragma once

// The colour adjustment an underlay asks for: monochrome, contrast and fade.
//
// - monochrome (any nonzero flag): a colour becomes the grey of its luma,
//   0.299 red + 0.587 green + 0.114 blue;
// - contrast, in percent (0 to 100): each component moves away from mid-grey
//   127.5 by the factor 1 + contrast / 100, so 0 changes nothing and 100
//   doubles the distance, with the result held within 0 to 255;
// - fade, in percent (0 to 100): each component moves toward white (the
//   paper) by that share, so 0 changes nothing and 100 gives white.
//
// They apply in that order. Numbers outside 0 to 100 count as the nearer end,
// and each component is rounded to the nearest byte at the end.

#include "drawing/OdTypes.h"

#include <algorithm>
#include <cmath>

class OdColorAdjuster
{
public:
    OdColorAdjuster(int monochrome, double contrast, double fade)
        : m_monochrome(monochrome != 0), m_contrast(clampPercent(contrast)),
          m_fade(clampPercent(fade))
    {
    }

    // Whether computeShadedColorRGB changes any colour at all; a caller with
    // many pixels skips it when it does not.
    bool isNeedToCompute() const { return m_monochrome || m_contrast > 0.0 || m_fade > 0.0; }

    void computeShadedColorRGB(OdUInt8& red, OdUInt8& green, OdUInt8& blue) const
    {
        double r = red;
        double g = green;
        double b = blue;
        if (m_monochrome) {
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            r = g = b = luma;
        }
        const double factor = 1.0 + m_contrast / 100.0;
        const double keep = 1.0 - m_fade / 100.0;
        red = adjust(r, factor, keep);
        green = adjust(g, factor, keep);
        blue = adjust(b, factor, keep);
    }

private:
    static double clampPercent(double value)
    {
        // NaN counts as 0: it would otherwise poison every pixel.
        if (!(value > 0.0))
            return 0.0;
        return std::min(value, 100.0);
    }

    static OdUInt8 adjust(double component, double contrastFactor, double keep)
    {
        double v = 127.5 + (component - 127.5) * contrastFactor;
        v = std::clamp(v, 0.0, 255.0);
        v = 255.0 - (255.0 - v) * keep;
        return OdUInt8(std::lround(std::clamp(v, 0.0, 255.0)));
    }

    bool m_monochrome;
    double m_contrast;
    double m_fade;
};
