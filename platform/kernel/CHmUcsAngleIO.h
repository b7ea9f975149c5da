#pragma once

// A user-input object that asks for an absolute direction (the rotation of
// what a command places) in the plane of the drawing's current coordinate
// system: what the user types or picks is measured from that system's x
// axis, the default and the answer are measured in the world. Commands find
// it beside OdDbUserIO (a cross cast) and ask for a plain angle where there
// is none.

#include "drawing/OdEdUserIO.h"

class CHmUcsAngleIO
{
public:
    virtual ~CHmUcsAngleIO() = default;
    // As getAngleFrom (the base point may be null), throwing as it does.
    virtual double GetAngleInUcs(const OdGePoint3d* basePoint, const OdString& prompt, double defaultValue) = 0;
};

// The direction through the user-input object's own request, else a plain
// angle from the base point.
inline double HmGetAngleInUcs(OdDbUserIO* io, const OdGePoint3d& basePoint, const OdString& prompt,
                              double defaultValue)
{
    if (auto* own = dynamic_cast<CHmUcsAngleIO*>(io))
        return own->GetAngleInUcs(&basePoint, prompt, defaultValue);
    return io->getAngleFrom(basePoint, prompt, OdEd::kInpDefault, defaultValue);
}
