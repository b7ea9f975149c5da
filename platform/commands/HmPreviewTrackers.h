#pragma once

// What the drawing commands show while they ask for a point: a tracker that
// the point request tells where the cursor stands and whose drawable draws
// the command's result for that point over the view (a circle of the radius
// at the cursor, an arc through the cursor, the objects moved to the cursor).
// The request adds the drawable to its view and takes it away when it ends;
// the tracker lives on the command's stack for the request.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdGe.h"
#include "drawing/OdGiDrawable.h"
#include "drawing/OdRxObjectImpl.h"

#include <functional>

class OdGiWorldDraw;

class CHmPreviewTracker : public OdEdPointTracker
{
public:
    // Draws the preview for the point at the cursor.
    typedef std::function<void(OdGiWorldDraw& draw, const OdGePoint3d& cursor)> Painter;

    explicit CHmPreviewTracker(Painter painter);
    CHmPreviewTracker(const CHmPreviewTracker&) = delete;
    CHmPreviewTracker& operator=(const CHmPreviewTracker&) = delete;

    void setValue(const OdGePoint3d& value) override;
    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    OdGePoint3d value() const { return m_value; }

private:
    class Drawable : public OdGiDrawable
    {
    public:
        explicit Drawable(const CHmPreviewTracker& owner) : m_owner(owner) {}
        bool worldDraw(OdGiWorldDraw* draw) const override;

    private:
        const CHmPreviewTracker& m_owner;
    };

    Painter m_painter;
    OdGePoint3d m_value;
    OdStaticRxObject<Drawable> m_drawable;
};

// The stack object a command hands to its request.
using CHmPreview = OdStaticRxObject<CHmPreviewTracker>;

// Painters of the commands' previews.
namespace HmPreview {

// A circle about the centre through the cursor; diameter: the cursor gives
// the diameter instead of the radius.
CHmPreviewTracker::Painter Circle(const OdGePoint3d& centre, bool diameter = false);
// The arc from start through second to the cursor (a line while the three
// lie on one line).
CHmPreviewTracker::Painter ArcThrough(const OdGePoint3d& start, const OdGePoint3d& second);
// The arc that leaves start along the direction and ends at the cursor.
CHmPreviewTracker::Painter TangentArc(const OdGePoint3d& start, const OdGeVector3d& direction);
// The objects as they would be moved from the base point to the cursor
// (the first few thousand of a large selection).
CHmPreviewTracker::Painter Moved(const OdDbObjectIdArray& ids, const OdGePoint3d& base);
// The objects as they would be scaled about the base point by the cursor's
// distance from it (nothing while the cursor stands on the base).
CHmPreviewTracker::Painter Scaled(const OdDbObjectIdArray& ids, const OdGePoint3d& base);

} // namespace HmPreview

// The bulge of the arc that leaves start along the direction and ends at end
// (0 when the end lies ahead on the direction), and the direction in which
// it arrives.
double HmTangentArcBulge(const OdGePoint3d& start, const OdGeVector3d& direction, const OdGePoint3d& end,
                         OdGeVector3d* arrival = nullptr);
