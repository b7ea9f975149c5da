#pragma once

// A 2-D view of one block of a drawing (model space, or a layout's sheet):
// the part of the drawing's x-y plane shown on a device of a given size,
// with the transforms between device pixels and world points, zoom, pan and
// extents, and the painting of the drawing from its display cache.
//
// The view is a plain class: it paints into any QPainter (a widget, an
// image, a printer) and keeps the last picture it drew. A pan by whole
// pixels moves that picture and draws only the strips it uncovers. The few
// pictures before it stay kept too while the drawing does not change: a
// return to one of their scales (back to the whole drawing, a zoom out
// after a zoom in) moves that one instead. Any other change draws the
// visible part again from the spatial index. Entities
// smaller than a pixel become one pixel; lines and curves are drawn straight
// into the picture's memory; texts and line types go through QPainter.
//
// Device coordinates: pixels, origin at the top left, y down. The view's
// plane: the drawing's x-y plane, y up, for a plan view; a model view may
// look along another direction and be twisted about it, and then shows the
// drawing projected onto its view plane (OdDbViewState.h), whose
// coordinates its centre, its field and the cache's geometry are given in.
// The view's centre is at the device's centre.
// Changes that would make the view degenerate (a zero, negative or
// non-finite size, factor or point, or a field beyond the range floats can
// index) are refused: the operation returns false and the view is unchanged.

#include "render/CHmCurveSamples.h"
#include "render/CHmDrawingCache.h"

#include "drawing/OdDbViewState.h"
#include "drawing/OdGeExtents2d.h"
#include "drawing/OdGeMatrix3d.h"

#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <unordered_set>
#include <vector>

class OdDbViewport;
class QPainter;

class CHmView
{
public:
    // A sheet view shows a layout's paper space; a model view model space.
    explicit CHmView(std::shared_ptr<CHmDrawingCache> cache, bool sheet = false);
    ~CHmView();

    const std::shared_ptr<CHmDrawingCache>& Cache() const { return m_cache; }
    OdDbDatabase* Database() const { return m_cache ? m_cache->Database() : nullptr; }
    bool IsSheetView() const { return m_sheet; }
    // Reads the drawing afresh (REGEN): the view's own cache and, of a
    // sheet, the model its viewports show.
    void Regen();

    // A size below one pixel either way is refused.
    bool SetDeviceSize(const QSize& size);
    QSize DeviceSize() const { return m_size; }
    void SetBackground(const QColor& background);
    QColor Background() const { return m_background; }
    // The colour of colour 7: black on light backgrounds, white on dark ones.
    QRgb Foreground() const;

    // The view by its centre (on the view plane) and the height of its
    // field in world units.
    bool SetView(const OdGePoint2d& center, double fieldHeight);
    // The direction a model view looks from (from the target towards the
    // viewer) and its twist in radians (the drawing turning
    // counter-clockwise). The view keeps looking at the world point at its
    // centre. False, and no change, for a sheet's view, a zero or not
    // finite direction or twist.
    bool SetViewDirection(const OdGeVector3d& direction, double twist);
    const OdGeVector3d& ViewDirection() const { return m_direction; }
    double ViewTwist() const { return m_twist; }
    // Whether the view looks straight down without twist.
    bool IsPlanView() const { return !m_cache || m_cache->IsWorldPlane(); }
    // Where a world point lies on the view plane.
    OdGePoint2d ToPlane(const OdGePoint3d& world) const
    {
        return IsPlanView() ? OdGePoint2d(world.x, world.y) : m_cache->ToPlane(world);
    }
    // False until the view has been set or fitted (a first look at
    // everything waits for the view's first use).
    bool IsPlaced() const { return !m_fitPending; }
    // True while the view shows the look at everything it starts with and
    // nobody has placed it (a zoom, a pan, a view set by a command or a
    // program): such a view fits everything again at every new size, so the
    // look at a drawing just opened does not depend on the order in which
    // its window was laid out.
    bool IsAutoFit() const { return m_autoFit; }
    OdGePoint2d Center() const
    {
        if (m_fitPending)
            FitFirstTime();
        return m_center;
    }
    double FieldHeight() const
    {
        if (m_fitPending)
            FitFirstTime();
        return m_fieldHeight;
    }
    double FieldWidth() const { return FieldHeight() * m_size.width() / m_size.height(); }
    // Device pixels per world unit.
    double Scale() const { return m_size.height() / FieldHeight(); }
    // The world box that the device shows.
    OdGeExtents2d VisibleArea() const;
    // Centre, field height and width, as a drawing's viewport keeps them.
    OdDbViewState ViewState() const;

    // A device point in the world: on the x-y plane of a plan view (z 0); a
    // view along another direction reaches the current user system's x-y
    // plane along that direction.
    OdGePoint3d DeviceToWorld(const QPointF& device) const;
    QPointF WorldToDevice(const OdGePoint3d& world) const;
    // World to device and back as matrices (z unchanged in a plan view).
    OdGeMatrix3d DeviceMatrix() const;
    OdGeMatrix3d InverseDeviceMatrix() const;
    // The world length of a device length (a pick box, an aperture).
    double DeviceToWorldLength(double pixels) const { return pixels / Scale(); }
    // Whether a device position lies in the drawing area.
    bool ContainsDevicePoint(const QPointF& device) const;

    // The points the user works with: on a sheet whose current viewport
    // (CVPORT) is one of its own, the model's as that viewport shows it;
    // else the points the view shows (DeviceToWorld, WorldToDevice).
    bool IsInputThroughViewport() const;
    // The input's points onto the view's (identity unless through a viewport).
    OdGeMatrix3d InputToWorldMatrix() const;
    // The length in the input's units of a device length (a pick box, an
    // aperture).
    double DeviceToInputLength(double pixels) const;
    // The objects the input's points are among: through a viewport the
    // model's as the sheet's viewports draw them (null before they are
    // drawn), else the view's own.
    std::shared_ptr<CHmDrawingCache> InputCache() const;
    OdGePoint3d DeviceToInput(const QPointF& device) const;
    QPointF InputToDevice(const OdGePoint3d& point) const;

    // Zooms and pans of a sheet's view while the user works in the model
    // through one of its viewports (IsInputThroughViewport) change the view
    // that viewport shows instead, which the drawing keeps: the model moves
    // within the viewport as the sheet would have moved; ZoomWindow and Pan
    // then take the model's points and offsets (the points the user works
    // with) and ZoomExtents shows the whole model.
    //
    // Magnifies by factor (above 1 zooms in) keeping the world point about
    // where it is on the device.
    bool Zoom(double factor, const OdGePoint2d& about);
    bool Zoom(double factor);
    // Shows the box given by two opposite corners, widened to the device's
    // proportions.
    bool ZoomWindow(const OdGePoint2d& first, const OdGePoint2d& second);
    // Shows the box, widened to the device's proportions, with the margin
    // in pixels on its limiting side; a box without width and height gets a
    // field of one unit.
    bool ZoomBox(const OdGeExtents2d& box, int marginPixels = kExtentsMarginPixels);
    // Shows everything drawn, within a few pixels of the edges; false (and
    // no change) when nothing is drawn.
    bool ZoomExtents();
    static constexpr int kExtentsMarginPixels = 3;
    // The same when the view is next used (painted, asked where it looks),
    // so that a view never shown never fills its cache; with nothing drawn
    // it then shows emptyFieldHeight round the origin. The view fits again
    // at every new size until it is placed (IsAutoFit).
    void ZoomExtentsWhenUsed(double emptyFieldHeight);
    // Moves what is shown by a world vector (the drawing moves with it).
    bool Pan(const OdGeVector2d& offset);
    // Moves the drawing on the device by pixels (right and down positive).
    bool PanPixels(double dx, double dy);
    // The bounds of everything in the view's block; false when empty.
    bool Extents(OdGeExtents2d& extents) const;

    // Where the points the user works with are centred, and the height of
    // their field: through a viewport (IsInputThroughViewport) its view of
    // the model, else the view's own. SetInputView shows a field of that
    // height round the point (ZOOM Center).
    OdGePoint2d InputCenter() const;
    double InputFieldHeight() const;
    bool SetInputView(const OdGePoint2d& center, double fieldHeight);

    // Told after every change of what the view shows: its centre, its field
    // or its device size, whoever changed it. One listener; an empty one
    // removes it.
    void SetChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

    // Previous views, for going back (ZOOM Previous). A zoom or pan that the
    // user asks for remembers the view as it was first; the same view twice
    // in a row is kept once, and only the newest kPreviousViews are kept.
    void RememberView();
    // Back to the view last remembered, which is then forgotten; false, and
    // no change, when none is left or it cannot be shown. Through a viewport
    // both keep and go back to the views of that viewport.
    bool ZoomPrevious();
    size_t PreviousViewCount() const { return m_previous.size(); }
    static constexpr size_t kPreviousViews = 25;

    // Layers this view leaves out besides those off or frozen everywhere (a
    // sheet's viewport with layers frozen in it alone).
    void SetHiddenLayers(const OdDbObjectIdArray& layers);

    // Line weights as paper shows them (the plot and its preview): each at
    // its width in millimetres at the given pixels to the paper's
    // millimetre, while the drawing shows line weights (LWDISPLAY) or
    // whatever it says when always. A view of the screen draws them at the
    // screen's 96 pixels to the inch while the drawing shows them.
    void SetPaperWeights(double pixelsPerMillimetre, bool always);

    // Objects drawn highlighted (dashed), for the selection being made.
    void SetHighlighted(const OdDbObjectIdArray& ids);
    void ClearHighlighted();
    bool IsHighlighted(const OdDbObjectId& id) const { return m_highlighted.count(id.stub()) != 0; }
    size_t HighlightedCount() const { return m_highlighted.size(); }
    // Single objects a program left out of the picture or highlighted (a
    // redraw of one entity), apart from the selection's highlighting; each
    // stays so until the program undoes it.
    void SetObjectHidden(const OdDbObjectId& id, bool hidden);
    void SetObjectHighlighted(const OdDbObjectId& id, bool highlighted);

    // Draws the view onto the painter's device at (0, 0), at the view's
    // device size. Never throws.
    void Paint(QPainter& painter);
    // The picture of the view as it stands, drawn when out of date.
    const QImage& Image();
    // The bytes the view holds beyond its cache (the picture, the curves'
    // samples kept for it).
    size_t MemoryBytes() const;
    // How many entities the last full or partial draw visited; for tests and
    // benchmarks.
    size_t LastDrawnCount() const { return m_lastDrawn; }
    // Whether frames find the pixels of small solid chains and circles
    // straight from their device coordinates (the default) or from their
    // snapped millionths throughout: the same pixels either way; for tests
    // comparing the two.
    static void SetDirectPixels(bool direct);

private:
    bool Accept(const OdGePoint2d& center, double fieldHeight);
    // Whether a zoom or a pan goes to the working viewport's view (not while
    // the view fits itself).
    bool ThroughViewport() const;
    // Changes the working viewport's view centre and height; false, and no
    // change, when there is none or the change is refused.
    bool ChangeViewportView(const std::function<bool(const OdDbViewport&, OdGePoint2d&, double&)>& change);
    // The model the sheet's viewports show, made when first needed.
    std::shared_ptr<CHmDrawingCache> ModelCache();
    // Zooms and pans of the working viewport's view: by factor about a
    // point of the sheet (its own centre without one); onto a box of model
    // points; onto the whole model; by an offset on the sheet (onSheet) or
    // in the model.
    bool ZoomViewport(double factor, const OdGePoint2d* about);
    bool ZoomViewportWindow(const OdGePoint2d& first, const OdGePoint2d& second);
    bool ZoomViewportExtents();
    bool PanViewport(double dx, double dy, bool onSheet);
    void Changed() const;
    // Drops the picture and the kept ones: what they show is no longer what
    // the view would draw (another size, background, highlighting).
    void Forget();
    void FitFirstTime() const;
    void Update();
    // After a frame is up: work for the frames to come.
    void AfterFrame();
    // A picture of the view's size for a frame at a new scale: the one made
    // ready by AfterFrame() if any, else a new one.
    QImage FreshPicture();
    // A picture drawn at the given centre, scale and generation, as the view
    // now stands: whether moving it by whole pixels (dx, dy) shows the view.
    bool Reaches(const QSize& size, const OdGePoint2d& center, double scale, uint64_t generation, int& dx,
                 int& dy) const;
    // Moves the picture by whole pixels and draws the strips it uncovers.
    void Shift(int dx, int dy);
    // Puts the picture among the kept ones when it shows the drawing at
    // this generation, those cheapest to draw again going beyond
    // kKeptPictureBytes, and drops those of earlier generations; hands back
    // a picture let go, to draw into.
    QImage KeepPicture(uint64_t generation);
    // The bytes of the kept pictures.
    size_t KeptBytes() const;
    void Draw(const QRect& region);
    // A sheet's viewports: the model as each shows it, within its border
    // and the region, under what the sheet itself draws.
    void DrawViewports(const QRect& region);
    // What a frame shows changes with: the sheet, and the model its
    // viewports show.
    uint64_t ShownGeneration() const;

    std::shared_ptr<CHmDrawingCache> m_cache;
    bool m_sheet = false;
    QSize m_size = QSize(640, 480);
    QColor m_background = QColor(33, 40, 48);
    OdGePoint2d m_center = OdGePoint2d(0.0, 0.0);
    double m_fieldHeight = 100.0;
    OdGeVector3d m_direction = OdGeVector3d::kZAxis;
    double m_twist = 0.0;
    // Until the view is first used it shows everything (ZoomExtents).
    mutable bool m_fitPending = true;
    // See IsAutoFit; m_fitting while the view fits itself.
    bool m_autoFit = true;
    bool m_fitting = false;
    double m_emptyFieldHeight = 100.0;
    std::unordered_set<OdDbStub*> m_highlighted;
    std::unordered_set<OdDbStub*> m_hiddenLayers;
    // Line weight pixels per millimetre, and whether weights are drawn
    // whatever LWDISPLAY says (see SetPaperWeights).
    double m_weightScale = 96.0 / 25.4;
    bool m_weightsAlways = false;
    std::unordered_set<OdDbStub*> m_hiddenObjects;
    std::unordered_set<OdDbStub*> m_highlightedObjects;
    std::function<void()> m_listener;
    // A view remembered: the sheet's own, or (viewport not null) the view
    // of a viewport the user worked through.
    struct Placed
    {
        OdGePoint2d center;
        double fieldHeight;
        OdDbStub* viewport = nullptr;
        bool Is(const Placed& other) const
        {
            return center.x == other.center.x && center.y == other.center.y && fieldHeight == other.fieldHeight
                && viewport == other.viewport;
        }
    };
    // What RememberView() keeps of the view as it now stands.
    Placed NowPlaced() const;
    std::deque<Placed> m_previous;

    // The picture and what it shows.
    QImage m_image;
    OdGePoint2d m_imageCenter;
    double m_imageScale = 0.0;
    uint64_t m_imageGeneration = 0;
    // What drawing the picture afresh cost: the entities its frame visited.
    size_t m_imageCost = 0;
    size_t m_lastDrawn = 0;
    // A new picture not yet cleared to the background: the next Draw() of
    // the whole picture clears it, each band its own rows as it starts, on
    // its own thread and just before it draws there.
    bool m_uncleared = false;
    // The model as a sheet's viewports show it, read when first shown.
    std::shared_ptr<CHmDrawingCache> m_modelCache;
    // The curves as the picture's scale samples them.
    CHmCurveSamples m_curveSamples;
    // Per pixel of a frame drawn out of the drawing's order, the item
    // number (plus one) of what lies on top there: in whole huge pages, as
    // the picture, where it is that large (its first frame otherwise
    // faults it in a small page at a time on the calling thread).
    struct DepthAllocator
    {
        using value_type = uint32_t;
        template <class U>
        struct rebind
        {
            using other = DepthAllocator;
        };
        uint32_t* allocate(size_t count);
        void deallocate(uint32_t* depths, size_t) noexcept;
        friend bool operator==(const DepthAllocator&, const DepthAllocator&) noexcept { return true; }
        friend bool operator!=(const DepthAllocator&, const DepthAllocator&) noexcept { return false; }
    };
    std::vector<uint32_t, DepthAllocator> m_depth;
    // Earlier pictures of the drawing at its generation, newest last.
    struct KeptPicture
    {
        QImage image;
        OdGePoint2d center;
        double scale = 0.0;
        uint64_t generation = 0;
        size_t cost = 0;
    };
    std::vector<KeptPicture> m_kept;
    // A picture made ready on a thread, its memory touched, for the next
    // frame at a new scale while the kept ones still take fresh memory.
    std::future<QImage> m_nextPicture;
    size_t m_nextPictureBytes = 0;
    // Whole pictures drawn afresh at the view's size one after another, and
    // that size.
    uint64_t m_picturesAtSize = 0;
    QSize m_lastPictureSize;
    // The newest picture is always kept, older ones within this many bytes,
    // the dearest to draw again first.
    static constexpr size_t kKeptPictureBytes = size_t(32) << 20;
};
