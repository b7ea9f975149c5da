#pragma once

// The transient graphics of a command's tracker on a document's view: the
// view the tracker adds its drawables to (OdGsView::add) while its request
// waits. The drawables are drawn over the view's picture each time the view
// paints, in the view's foreground colour, so that what the command would
// make (a circle of the radius at the cursor, an arc through the cursor,
// objects moved to the cursor) follows the cursor. The camera it reports is
// the one of the view it last painted on (kept as values): the drawing's x-y
// plane seen from above.

#include "drawing/OdGsView.h"

#include <QtGui/QColor>

#include <vector>

class CHmView;
class OdGiDrawable;
class QPainter;

class CHmTrackerGraphics : public OdGsView
{
public:
    // Adding a drawable twice shows it once; the graphics do not own it.
    bool add(OdGiDrawable* drawable) override;
    bool erase(OdGiDrawable* drawable) override;
    const std::vector<OdGiDrawable*>& Drawables() const { return m_drawables; }

    // Draws every drawable onto the painter over the view; a drawable that
    // fails is left out.
    void Paint(QPainter& painter, const CHmView& view);

    OdGePoint3d position() const override;
    OdGePoint3d target() const override;
    OdGeVector3d upVector() const override;
    double fieldWidth() const override;
    double fieldHeight() const override;
    bool isPerspective() const override { return false; }
    double lensLength() const override { return 50.0; }
    // The camera is the view's: a tracker does not move it.
    void setLensLength(double) override {}
    void setView(const OdGePoint3d&, const OdGePoint3d&, const OdGeVector3d&, double, double,
                 Projection = kParallel) override
    {
    }
    RenderMode mode() const override { return k2DOptimized; }
    void setMode(RenderMode) override {}
    bool viewExtents(OdGeExtents3d& extents) const override;

private:
    std::vector<OdGiDrawable*> m_drawables;
    OdGePoint2d m_center;
    double m_fieldWidth = 0.0;
    double m_fieldHeight = 0.0;
};
