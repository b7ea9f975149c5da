#pragma once

// A user-input object that has a scale-factor request of its own: a number,
// or the distance from the base point to a point given, kept in an input
// history of scale factors apart from the distances. Commands find it beside
// OdDbUserIO (a cross cast) and ask for a distance where there is none.

#include "drawing/OdEdUserIO.h"

class OdEdScaleFactorIO
{
public:
    virtual ~OdEdScaleFactorIO() = default;
    virtual double getScaleFactorFrom(const OdGePoint3d& basePoint, const OdString& prompt, int options,
                                      double defaultValue, const OdString& keywords,
                                      OdEdInputTracker* tracker = nullptr) = 0;
};

// The scale factor through the user-input object's own request, else as a
// distance from the base point.
inline double odedGetScaleFactorFrom(OdDbUserIO* io, const OdGePoint3d& basePoint, const OdString& prompt,
                                     int options, double defaultValue, const OdString& keywords,
                                     OdEdInputTracker* tracker = nullptr)
{
    if (auto* own = dynamic_cast<OdEdScaleFactorIO*>(io))
        return own->getScaleFactorFrom(basePoint, prompt, options, defaultValue, keywords, tracker);
    return io->getDistFrom(basePoint, prompt, options, defaultValue, keywords, tracker);
}
