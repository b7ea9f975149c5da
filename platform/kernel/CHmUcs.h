#pragma once

// Points between the world and the drawing's current user coordinate system
// (UCSORG, UCSXDIR, UCSYDIR): programs (add-on modules, LISP) give and get
// points in it while the drawing and the user input work in the world.

#include "drawing/OdGe.h"

class OdDbDatabase;

struct CHmUcs
{
    OdGePoint3d origin;
    OdGeVector3d x = OdGeVector3d(1, 0, 0);
    OdGeVector3d y = OdGeVector3d(0, 1, 0);
    OdGeVector3d z = OdGeVector3d(0, 0, 1);

    // The drawing's current system; the world for a null drawing or axes
    // that do not make one.
    static CHmUcs Of(const OdDbDatabase* database);
    OdGePoint3d ToWorld(const OdGePoint3d& point) const;
    OdGePoint3d FromWorld(const OdGePoint3d& point) const;
};
