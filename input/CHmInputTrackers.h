#pragma once

// Trackers that follow the cursor while the user-input object waits:
//   CHmRubberBandTracker                 the rubber line from the base point,
//       the frame of a box from its first corner, a polygon's outline
//       closed by the cursor or a fence's open one, drawn over the
//       document's view;
//   CHmNBUserTracker, CHmNBPointTracker  let a command's own tracker add its
//       drawables to a view and (the point one) hear of each new point;
//   CHmZEBInputTracker                   the add-on interface's tracked input:
//       lets typed keys through to the add-on unless told to leave them;
//   CHmZEBGrReadTracker                  the add-on interface's raw read: reports
//       one event (a key, a button or a cursor move) to the document as a
//       request list, then falls silent;
//   CHmUserImageTracker                  paints an add-on's image into a
//       rectangle of the drawing. The add-on paints into a 32-bit image buffer
//       (a QImage) of the rectangle's size on screen; a view that does not
//       show the rectangle square to the screen gets its outline instead.

#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmTracker.h"
#include "render/CHmObjectSnap.h"

#include "drawing/OdGe.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CHmDocument;
class CHmInputPointManager;
class CHmSelectionSetImplPrivate;
class CHmView;
class OdEdInputTracker;
class OdEdPointTracker;
class OdGsView;
class OdResBuf;

class CHmRubberBandTracker : public CHmTracker
{
public:
    enum Shape
    {
        kLine,
        kBox,
        kPolygon,
        kChain // the polygon's points and the cursor, left open (a fence)
    };
    // A line or box from the manager's base point (or the polygon's points)
    // to the point the cursor stands for.
    CHmRubberBandTracker(CHmInputPointManager* manager, Shape shape, bool dashed = false)
        : m_manager(manager), m_shape(shape), m_dashed(dashed)
    {
    }
    void SetPolygon(std::vector<OdGePoint3d> points) { m_points = std::move(points); }
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmRubberBandTracker"); }
    // The device points drawn in the view, in order (empty: nothing).
    std::vector<QPointF> Outline(const CHmView& view) const;

private:
    CHmInputPointManager* m_manager;
    Shape m_shape;
    bool m_dashed;
    std::vector<OdGePoint3d> m_points;
};

// Cross-hairs across the whole view at the cursor, whatever CURSORSIZE
// says: shown while the points of a polygon or fence are asked, so that
// their edges can be lined up with the drawing.
class CHmBigCrossCursor : public CHmTracker
{
public:
    void DrawNBTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmBigCrossCursor"); }
};

// The frame of a selection box while its opposite corner is asked for,
// from the first corner to the point the cursor stands for. A window
// (objects wholly inside) is drawn solid over a blue tint, a crossing
// (objects inside or crossing its border) dashed over a green one; a box
// that is either by its direction (an automatic or "BOX" selection) is a
// window while the cursor is right of the first corner, as the selection
// itself decides.
class CHmSelectionFrameTracker : public CHmTracker
{
public:
    enum Kind
    {
        kWindow,
        kCrossing,
        kByDirection
    };
    CHmSelectionFrameTracker(CHmInputPointManager* manager, const OdGePoint3d& first, Kind kind)
        : m_manager(manager), m_first(first), m_kind(kind)
    {
    }
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmSelectionFrameTracker"); }
    // Whether the frame is a crossing with the cursor where it is now.
    bool IsCrossing() const;
    // The frame's rectangle in the view's device pixels (empty: none).
    QRectF Frame(const CHmView& view) const;

    // The colours of the two kinds of frame.
    static QColor WindowColour();
    static QColor CrossingColour();

private:
    CHmInputPointManager* m_manager;
    OdGePoint3d m_first;
    Kind m_kind;
};

// The object snap that a pick would take, shown while a point is asked for:
// the snap mode's marker at the snap point (a square for an end point, a
// triangle for a midpoint, a circle for a centre, a cross for an
// intersection, ...) and the mode's name as a tool tip beside the cursor.
// Each cursor move finds the snap anew; nothing shows while snapping is off
// or finds nothing, and the tip goes when the request ends.
class CHmOsnapMarkerTracker : public CHmTracker
{
public:
    explicit CHmOsnapMarkerTracker(CHmInputPointManager* manager) : m_manager(manager) {}
    ~CHmOsnapMarkerTracker() override;
    void Update(CHmHitTestInfo& info) override;
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmOsnapMarkerTracker"); }
    // The snap shown now (found is false when none is).
    const CHmObjectSnap::Result& Shown() const { return m_shown; }
    // Takes the marker and its tip away.
    void Hide();

    // Pixels from a marker's centre to its edge.
    static constexpr double kHalfSize = 6.0;
    static QColor Colour();
    // Draws the marker of a snap mode centred on a device point.
    static void DrawMarker(QPainter& painter, int mode, const QPointF& at);

private:
    CHmInputPointManager* m_manager;
    CHmObjectSnap::Result m_shown;
    QString m_tip;
};

// Keeps a tracker registered with a manager for a scope, also when an error
// leaves it.
class CHmScopedTracker
{
public:
    CHmScopedTracker(CHmInputPointManager* manager, CHmTracker* tracker, bool active = true);
    ~CHmScopedTracker();
    CHmScopedTracker(const CHmScopedTracker&) = delete;
    CHmScopedTracker& operator=(const CHmScopedTracker&) = delete;

private:
    CHmInputPointManager* m_manager;
    CHmTracker* m_tracker;
};

// Follows the Shift key while a selection asks for objects: held Shift
// makes a pick toggle (a picked member leaves the set, others join it),
// unless the set is in remove mode, where it never toggles.
class CHmShiftTracker : public CHmTracker
{
public:
    explicit CHmShiftTracker(CHmSelectionSetImplPrivate& set) : m_set(set) {}
    void Update(CHmHitTestInfo& info) override;
    bool IsEager() const override { return true; }
    QString GetName() const override { return QStringLiteral("CHmShiftTracker"); }
    bool IsShiftDown() const { return m_shift; }

private:
    CHmSelectionSetImplPrivate& m_set;
    bool m_shift = false;
};

class CHmNBUserTracker : public CHmTracker
{
public:
    // The wrapped tracker is the command's; it is not freed here.
    explicit CHmNBUserTracker(OdEdInputTracker* tracker) : m_tracker(tracker) {}
    int AddDrawables(OdGsView* view);
    void RemoveDrawables(OdGsView* view);
    virtual void PointUpdate(const OdGePoint3d&) {}
    QString GetName() const override { return QStringLiteral("CHmNBUserTracker"); }

protected:
    OdEdInputTracker* m_tracker;
};

class CHmNBPointTracker : public CHmNBUserTracker
{
public:
    explicit CHmNBPointTracker(OdEdPointTracker* tracker);
    // Passes the point on (nothing without a wrapped tracker).
    void PointUpdate(const OdGePoint3d& point) override;
    QString GetName() const override { return QStringLiteral("CHmNBPointTracker"); }

private:
    OdEdPointTracker* m_points;
};

class CHmZEBInputTracker : public CHmTracker
{
public:
    // The flag that leaves key presses alone.
    static constexpr int32_t kLeaveKeys = 0x20;
    explicit CHmZEBInputTracker(int32_t flags) : m_flags(flags) {}
    void Update(CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmZEBInputTracker"); }
    // The key presses handed on to the add-on request.
    int ConsumedKeys() const { return m_consumed; }
    // Read by the add-on request after its wait; nothing here sets them.
    bool m_result1 = false;
    bool m_result2 = false;

private:
    int32_t m_flags;
    int m_consumed = 0;
};

class CHmZEBGrReadTracker : public CHmTracker
{
public:
    // Where a report goes: the document and the request list. Unset, the
    // list runs through the document's command parser.
    typedef std::function<void(CHmDocument*, OdResBuf*)> Sink;

    // cursorValue is read when the flags contain 4 (may be null).
    CHmZEBGrReadTracker(int32_t flags, bool trackMotion, const int32_t* cursorValue);
    void SetSink(Sink sink) { m_sink = std::move(sink); }
    void Update(CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmZEBGrReadTracker"); }

    bool IsArmed() const { return m_armed; }
    // Arms the tracker again for one more event.
    void Rearm() { m_armed = true; }
    bool MoveReported() const { return m_moveReported; }
    bool KeyReported() const { return m_keyReported; }
    int32_t CursorValue() const { return m_cursorValue; }
    QString KeyText() const { return m_keyText; }

private:
    void Report(CHmDocument* document, OdResBuf* list);

    int32_t m_flags;
    bool m_trackMotion;
    int32_t m_cursorValue;
    OdGePoint3d m_lastReported;
    QString m_keyText;
    bool m_moveReported = false;
    bool m_keyReported = false;
    bool m_armed = true;
    Sink m_sink;
};

class CHmUserImageTracker : public CHmTracker, public CHmDocumentManagerReactor
{
public:
    // The add-on's painter: it paints the image of the rectangle into the
    // buffer (null when the rectangle is too small or askew on screen) of
    // the given height and width; then the rectangle's corners (x1, y1, x2,
    // y2) twice, and the user data.
    typedef void (*Callback)(CHmUserImageTracker* tracker, QImage* buffer, int zero1, int height, int width,
                             int zero2, double x1, double y1, double x2, double y2, double x1b, double y1b,
                             double x2b, double y2b, int zero3, int zero4, int32_t userData);

    static constexpr int kMinimumPixels = 10;
    static constexpr int kMaximumPixels = 2048;

    explicit CHmUserImageTracker(CHmDocument* document);
    ~CHmUserImageTracker() override;
    void Init(const OdGePoint3d& first, const OdGePoint3d& second, Callback callback, int32_t userData);

    void Update(CHmHitTestInfo& info) override;
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmUserImageTracker"); }
    void DocumentToBeDestroyed(CHmDocument* document) override;

    bool IsEnabled() const { return m_enabled; }
    CHmDocument* GetDocument() const { return m_document; }
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    // Whether the last update made a buffer to paint into.
    bool HasImage() const { return m_image != nullptr; }
    // Works out the image size for the view (-1 each when none).
    void ComputeImageSize(const CHmView& view);

private:
    void Release();

    CHmDocument* m_document;
    bool m_enabled = false;
    Callback m_callback = nullptr;
    int32_t m_userData = 0;
    OdGePoint3d m_first;
    OdGePoint3d m_second;
    int m_width = -1;
    int m_height = -1;
    bool m_context = false;
    std::unique_ptr<QImage> m_image;
};
