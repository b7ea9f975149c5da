#pragma once

// All curve types of the geometry library in one include.

#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeCurve3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeExtents2d.h"
#include "drawing/OdGeExtents3d.h"
#include "drawing/OdGeLineSeg2d.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeMatrix2d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGeNurbCurve3d.h"
#include "drawing/OdGeOsnap.h"
#include "drawing/OdGePlane.h"
