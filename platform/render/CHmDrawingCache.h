#pragma once

// The display geometry of one block of a drawing (model space, a layout's
// paper space), cached per entity, with a spatial index over it. Views paint
// from it; picking, selection and object snap take their candidates from it.
//
// Each top-level entity becomes an item: its bounds and a run of primitives
// (polylines, points, text lines) in world coordinates of the block, with
// the colour, layer and line type each primitive is drawn in. Block
// references and dimensions are flattened into their blocks' primitives
// under the reference's transform (nested up to a fixed depth); "by block"
// colours and layer "0" inherit from the reference. Circles, arcs and
// ellipses (also as pieces of polylines and outlines) stay curves, drawn at
// the scale of the view and tested exactly; other curves are sampled into
// polylines once; solids and traces are filled while FILLMODE is on, wipeouts
// are fills in the background's colour, images and faces are outlines.
// Unbounded lines (rays, construction lines) are rays (kRay): no bounds
// hold them, so an item of nothing else is no live item (no extents, no
// place in the index); the cache keeps such items apart (RayItems()),
// and whoever draws, picks or snaps asks for them as well.
//
// The cache is filled when it is first asked for content (a paint, a query,
// the extents), not when it is made: opening a large drawing and closing it
// unseen, or running a script over it, never pays for display geometry.
// The spatial index (a grid of item numbers, see CHmSpatialIndex) reads the
// items' own bounds, so that it holds no copy of them. Once the items are
// placed (laid out by the cells of a grid, see m_placeOrder), a query finds
// those of the cells by that order, and the index holds only the few items
// larger than a cell.
//
// The cache listens to the database and keeps itself current: appended,
// modified, erased and unerased entities, appends undone and redone, layer
// changes, and changes inside block definitions (which re-flatten every
// reference). An appended entity is read at the next refresh, so that what
// its maker sets after appending it shows too. Generation() grows with every change a view must redraw for,
// and the change listeners hear of every change the drawing made once the
// cache shows it, so a view repaints at once, whoever changed what.

#include "drawing/OdCmColor.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbEntityGeometry.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeExtents2d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdRxObjectImpl.h"

#include "render/CHmLargeVector.h"
#include "render/CHmStubIndex.h"
#include "render/CHmTextShape.h"

#include <QHash>
#include <QString>
#include <QtGui/QRgb>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OdDbEntity;
class OdDbObject;
class OdDbPolyline;
class OdGeMatrix3d;
class CHmSpatialIndex;

// An axis-parallel box in world units; floats rounded outwards.
struct CHmBox
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = -1.0f;
    float maxY = -1.0f;

    bool IsValid() const { return minX <= maxX && minY <= maxY; }
    bool Intersects(const CHmBox& other) const
    {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
    bool Contains(const CHmBox& other) const
    {
        return minX <= other.minX && other.maxX <= maxX && minY <= other.minY && other.maxY <= maxY;
    }
    static CHmBox FromExtents(const OdGeExtents2d& extents);
    static CHmBox Around(const OdGePoint2d& a, const OdGePoint2d& b);
};

class CHmDrawingCache
{
public:
    // A gradient is a fill whose outline's points are followed by those
    // that place and colour its blend (CHmGradientFill::Keep()).
    // A ray runs from its first point through its second and on without
    // end (a construction line is two, back to back).
    enum PrimitiveKind : uint8_t { kPolyline, kClosedPolyline, kPoint, kText, kCurve, kFill, kGradient, kRay };
    static bool IsFill(PrimitiveKind kind) { return kind == kFill || kind == kGradient; }
    static constexpr uint32_t kBlendPoints = 5;

    // The colour of a fill that masks what lies beneath it (a wipeout): the
    // view's background, whatever it is.
    static constexpr OdUInt32 kBackgroundColour = OdUInt32(OdCmEntityColor::kNone) << 24;

    // first and count index the point pool (a point: one; a polyline: its
    // vertices; a fill: the polygon whose inside, by the even-odd rule, is
    // filled); a text line indexes the text pool with first, a curve the
    // curve pool (count: how many numbers it keeps there).
    struct Primitive
    {
        uint32_t first = 0;
        uint32_t count = 0;
        OdUInt32 colour = 0;    // OdCmEntityColor value, "by block" already inherited
        uint16_t layer = 0;     // index into the layer table of the cache
        uint16_t linetype = 0;  // index into the line-type table; 0 is continuous
        PrimitiveKind kind = kPolyline;
        // A fill that hides what lies beneath it (a wipeout, a paragraph
        // text's background).
        bool mask = false;
        // The line weight in hundredths of a millimetre (0: thinnest), or
        // kWeightByLayer.
        uint8_t weight = 0;
        // How solid it is, 1 (nearly clear) to 255 (solid), or 0: as its
        // layer is.
        uint8_t opacity = 0;
    };
    static constexpr uint8_t kWeightByLayer = 255;

    // How a primitive is drawn, apart from its kind and place: primitives
    // drawn alike share one, which the cache keeps once.
    struct Style
    {
        OdUInt32 colour = 0;
        uint16_t layer = 0;
        uint16_t linetype = 0;
        uint8_t weight = 0;
        uint8_t opacity = 0;

        bool operator==(const Style& other) const
        {
            return colour == other.colour && layer == other.layer && linetype == other.linetype
                && weight == other.weight && opacity == other.opacity;
        }
    };

    // A line of text as its entity places it. Its characters' outline (in
    // text heights, see CHmTextShape) stands on origin along xAxis and up
    // yAxis, each one text height long in the drawing (the width factor,
    // mirroring, an oblique angle and a block's transform already in them),
    // moved so that the point of the text that its alignment names lands on
    // origin; aligned and fitted texts fill the stretch from origin to end.
    struct TextLine
    {
        enum Horizontal : uint8_t { kLeft, kCenter, kRight, kAligned, kMiddle, kFit };
        enum Vertical : uint8_t { kBaseline, kBottom, kMiddleOfCapitals, kTop };

        QString text;
        OdGePoint2d origin;       // the alignment point
        OdGePoint2d end;          // aligned and fitted texts: where they end
        double height = 0.0;
        OdGeVector2d xAxis;
        OdGeVector2d yAxis;
        Horizontal horizontal = kLeft;
        Vertical vertical = kBaseline;
        // Drawn heavier (a bold font of a paragraph text).
        bool bold = false;
        // The face its characters are shaped in (CHmTextShape's number).
        uint16_t face = 0;
        // The corners of the text's box (of the whole paragraph for a
        // multi-line text), for picking and selection.
        OdGePoint2d quad[4];

        // The unit vector along the baseline.
        OdGeVector2d Direction() const { return xAxis / xAxis.length(); }

        // Where the characters go, for a text whose characters advance this
        // far along its baseline (in text heights): their box, side
        // bearings and all, stands at the alignment point.
        CHmTextShape::Frame Place(double advance) const;
    };

    // A circle, an arc or an elliptical arc as seen from above: the point at
    // parameter t is centre + cos t * major + sin t * minor, for t from start
    // to end. Any circle or ellipse in space (and under any affine
    // transform) looks like this on the plane.
    struct Curve
    {
        OdGePoint2d centre;
        OdGeVector2d major;
        OdGeVector2d minor;
        double start = 0.0;
        double end = 0.0;

        OdGePoint2d PointAt(double t) const
        {
            const double c = std::cos(t);
            const double s = std::sin(t);
            return OdGePoint2d(centre.x + major.x * c + minor.x * s, centre.y + major.y * c + minor.y * s);
        }
    };

    // A curve as the cache keeps it: its numbers one after another in the
    // curve pool, as many as its primitive counts. Most curves are circles
    // and circular arcs, whose minor axis is the major turned a quarter
    // left, and a circle runs from 0 to a full turn: those keep only what
    // they cannot do without. Each form is taken only where it gives back
    // the very numbers the curve was made of.
    static constexpr uint32_t kCircleWords = 4;  // centre, major
    static constexpr uint32_t kArcWords = 6;     // centre, major, start, end
    static constexpr uint32_t kCurveWords = 8;   // centre, major, minor, start, end
    static constexpr double kFullTurn = 2.0 * M_PI;
    static OdGeVector2d QuarterLeft(const OdGeVector2d& v) { return OdGeVector2d(0.0 - v.y, v.x); }
    static Curve UnpackCurve(const double* words, uint32_t count)
    {
        Curve curve;
        curve.centre = OdGePoint2d(words[0], words[1]);
        curve.major = OdGeVector2d(words[2], words[3]);
        if (count == kCurveWords) {
            curve.minor = OdGeVector2d(words[4], words[5]);
            curve.start = words[6];
            curve.end = words[7];
            return curve;
        }
        curve.minor = QuarterLeft(curve.major);
        curve.start = count == kArcWords ? words[4] : 0.0;
        curve.end = count == kArcWords ? words[5] : kFullTurn;
        return curve;
    }
    // Appends the curve's words; gives their count.
    template <class Pool>
    static uint32_t PackCurve(const Curve& curve, Pool& pool);

    struct Item
    {
        OdDbObjectId id;
        CHmBox bounds;
        uint32_t firstPrimitive = 0;
        uint32_t primitiveCount = 0;
        uint16_t layer = 0;     // the entity's own layer
        bool alive = false;     // in the block, not erased, and has geometry
        bool compound = false;  // drawn from a block (references, dimensions)
        // The item's index (ItemAt), which is the drawing's order; the item
        // itself lies in a slot of the place order.
        uint32_t number = 0;
    };

    struct Layer
    {
        OdDbObjectId id;
        bool off = false;
        bool frozen = false;
        OdCmEntityColor colour;
        uint16_t linetype = 0;
        uint8_t weight = 0; // hundredths of a millimetre
        uint8_t opacity = 255;
    };

    // Dash lengths of a line type (positive: dash, negative: gap, 0: dot);
    // empty for continuous lines.
    struct Linetype
    {
        OdDbObjectId id;
        std::vector<double> dashes;
    };

private:
    // A primitive as the cache keeps it (Primitive without its style, which
    // it names): a third of a million-entity cache is primitives.
    struct PackedPrimitive
    {
        uint32_t first = 0;
        uint32_t count = 0;
        uint32_t kind : 3;
        uint32_t field : 1;
        uint32_t mask : 1;
        uint32_t style : 27;

        PackedPrimitive() : kind(kPolyline), field(0), mask(0), style(0) {}
    };
    static_assert(sizeof(PackedPrimitive) == 12, "a primitive takes three words");
    static_assert(kRay < 8, "a primitive's kind takes three bits");

    // The styles of the primitives, each once. One thread at a time adds
    // to it: the runs of a fill on other threads keep styles of their own
    // until their pools are joined.
    class StyleTable
    {
    public:
        static constexpr uint32_t kMost = 1u << 27;

        struct Hash
        {
            size_t operator()(const Style& style) const;
        };

        const Style& At(uint32_t index) const { return m_styles[index]; }
        // The style's number, given when it is first seen.
        uint32_t Index(const Style& style);
        // Only while no primitive names a style.
        void Clear();
        size_t MemoryBytes() const;
        // Whether a style is see-through of its own (opacity under 255), and
        // whether one goes by its layer's opacity (0).
        bool AnySeeThrough() const { return m_seeThrough; }
        bool AnyByLayerOpacity() const { return m_byLayerOpacity; }
        uint32_t Count() const { return uint32_t(m_styles.size()); }

    private:
        bool m_seeThrough = false;
        bool m_byLayerOpacity = false;
        std::vector<Style> m_styles;
        std::unordered_map<Style, uint32_t, Hash> m_indexOf;
    };

    // A line of text as the cache keeps it, in under two thirds of the room
    // the line itself takes: its characters inline when they are few, its
    // box as the advance it was measured by (the rest of the box, how far
    // the characters' ink reaches below and above the baseline, is measured
    // again from its characters, as it was), its axis up the characters only
    // where it is not the one along the baseline turned a quarter left (an
    // upright text of width factor 1), and beside it, only for the few texts
    // that need them, that axis, the end of an aligned or fitted text and
    // the corners of a text whose box was given. Text() makes the TextLine
    // from it.
    class TextRecord
    {
    public:
        TextRecord()
            : m_inline{}, bold(false), face(0), m_length(0), m_cornersGiven(false), m_endGiven(false),
              m_yAxisGiven(false)
        {
        }
        TextRecord(const TextRecord& other);
        TextRecord(TextRecord&& other) noexcept;
        TextRecord& operator=(const TextRecord& other);
        TextRecord& operator=(TextRecord&& other) noexcept;
        ~TextRecord();

        // copy: a text that refers to memory it does not own (an entity's
        // lent groups) is copied even when it is long.
        void SetText(const QString& text, bool copy);
        QString Chars() const;
        // Bytes held beside the record, for long texts and for what only
        // some texts keep.
        size_t HeapBytes() const;

        // The box of the characters' ink: advance along the baseline from
        // the frame's origin (in text heights).
        void SetInk(double advance);
        double Advance() const { return m_advance; }
        // Aligned and fitted texts: where they end (End() is the origin for
        // the others).
        void SetEnd(const OdGePoint2d& end);
        OdGePoint2d End() const { return m_endGiven && !m_cornersGiven ? m_beside->end : origin; }
        // The box given by its first (lower left), second (lower right) and
        // fourth (upper left) corners.
        void SetCorners(const OdGePoint2d& first, const OdGePoint2d& second, const OdGePoint2d& fourth);
        bool CornersGiven() const { return m_cornersGiven; }
        // Corners given: the first, second and fourth.
        void Corners(OdGePoint2d& first, OdGePoint2d& second, OdGePoint2d& fourth) const;

        // The axis up the characters (see TextLine), set after xAxis: kept
        // beside the record only when it is not xAxis turned a quarter left,
        // bit for bit.
        void SetYAxis(const OdGeVector2d& yAxis);
        OdGeVector2d YAxis() const { return m_yAxisGiven ? m_beside->yAxis : QuarterLeft(xAxis); }

        OdGePoint2d origin;
        OdGeVector2d xAxis;

    private:
        // What only aligned and fitted texts (end), texts whose box was
        // given (end: the first corner, and the second and fourth) and
        // texts whose axes are not square and alike (yAxis) keep.
        struct Beside
        {
            OdGePoint2d end;
            OdGePoint2d second;
            OdGePoint2d fourth;
            OdGeVector2d yAxis;
        };
        static constexpr uint32_t kInline = 12;
        // m_length for a text longer than kInline, which m_long holds.
        static constexpr uint32_t kLong = kInline + 1;
        void Release();
        void CopyPlacement(const TextRecord& other);
        Beside& MakeBeside();
        union {
            char16_t m_inline[kInline];
            QString m_long;
        };
        double m_advance = 0.0;
        std::unique_ptr<Beside> m_beside;

    public:
        TextLine::Horizontal horizontal = TextLine::kLeft;
        TextLine::Vertical vertical = TextLine::kBaseline;
        bool bold : 1;
        uint16_t face : 13;

    private:
        // Characters inline, or kLong.
        uint8_t m_length : 4;
        bool m_cornersGiven : 1;
        bool m_endGiven : 1;
        bool m_yAxisGiven : 1;
    };

public:
    // blockId null: model space.
    CHmDrawingCache(OdDbDatabase* db, const OdDbObjectId& blockId = OdDbObjectId());
    ~CHmDrawingCache();
    CHmDrawingCache(const CHmDrawingCache&) = delete;
    CHmDrawingCache& operator=(const CHmDrawingCache&) = delete;

    OdDbDatabase* Database() const { return m_db; }
    OdDbObjectId BlockId() const { return m_blockId; }
    // A cache for paper (the plot and its preview) draws what the drawing
    // plots rather than what it shows (wipeout frames, layers that do not
    // plot); set before the cache is first filled.
    void SetForPaper(bool paper) { m_paper = paper; }
    bool IsForPaper() const { return m_paper; }
    // The coordinates the cache keeps its geometry in: the world's x and y
    // (the plan view, the default), or those of a view plane, as a view
    // along another direction or twisted shows the drawing (a rotation from
    // the world, OdDbViewState.h); all that a view plane holds is what is
    // seen of the drawing along its normal. A change reads a filled cache
    // afresh.
    void SetViewPlane(const OdGeMatrix3d& worldToPlane);
    const OdGeMatrix3d& ViewPlane() const { return m_toPlane; }
    bool IsWorldPlane() const { return m_worldPlane; }
    // Where a world point lies in the cache's coordinates.
    OdGePoint2d ToPlane(const OdGePoint3d& world) const
    {
        if (m_worldPlane)
            return OdGePoint2d(world.x, world.y);
        const OdGePoint3d placed = m_toPlane * world;
        return OdGePoint2d(placed.x, placed.y);
    }
    uint64_t Generation() const { return m_generation; }

    // Bounds of everything alive; false when nothing is.
    bool Extents(OdGeExtents2d& extents) const;
    // Indices of the live items whose bounds meet the box, in no order.
    void Query(const CHmBox& box, std::vector<uint32_t>& items) const;
    // The same found by walking every item, in the order the entities were
    // added: for boxes that meet most of the drawing, and it needs no index.
    void ItemsMeeting(const CHmBox& box, std::vector<uint32_t>& items) const;
    // Every live item, in the order the entities were added.
    void AllItems(std::vector<uint32_t>& items) const;
    // The items that hold rays (kRay primitives), in the order the entities
    // were added: those whose rays meet the box, or all. An item of rays
    // alone is no live item, and none of the calls above gives it.
    void RayItemsMeeting(const CHmBox& box, std::vector<uint32_t>& items) const;
    void RayItems(std::vector<uint32_t>& items) const;
    bool HasRays() const { return !m_rayEntities.empty(); }
    // What picking and snapping look at: the items Query finds and those
    // whose rays meet the box, each once.
    void QueryWithRays(const CHmBox& box, std::vector<uint32_t>& items) const;
    // Whether the item draws anything: live, or holding rays.
    bool IsDrawn(const Item& item) const
    {
        return item.alive || (item.primitiveCount > 0 && m_rayEntities.count(item.id.stub()) != 0);
    }
    // The slots of the live items whose bounds meet the box, each once, in
    // the order the items and their geometry lie in memory (not the
    // drawing's order): a frame that draws them in this order reads memory
    // from start to end. False, leaving slots alone, when there is no place
    // order.
    bool PlacedSlotsMeeting(const CHmBox& box, std::vector<uint32_t>& found) const;
    // The same for a walk that reads each item once: runs of slots, [first,
    // end), whose items meet the box where MeetsInPlace() says so, and the
    // slots of the items that meet it lying elsewhere (changed or added
    // since they were placed).
    bool PlacedRunsMeeting(const CHmBox& box, std::vector<std::pair<uint32_t, uint32_t>>& runs,
                           std::vector<uint32_t>& elsewhere) const;
    bool MeetsInPlace(const Item& item, const CHmBox& box) const
    {
        // The flags lie by number, the items by place: a walk reads them only
        // once something changed since the items were placed.
        return item.alive && item.bounds.Intersects(box)
            && (m_displacedItems.empty() || !m_displaced[item.number]);
    }
    bool IsPlaced() const { return m_rows > 0; }
    // Items changed since they were placed, which every band of a frame
    // reads apart, and the items placed then.
    size_t DisplacedItemCount() const { return m_displacedItems.size(); }
    size_t PlacedItemCount() const { return m_placedItems; }

    size_t ItemCount() const;
    const Item& ItemAt(uint32_t index) const { return m_items[index]; }
    // The items as they lie in memory (the place order), by slot: as many
    // slots as items.
    const Item& ItemInSlot(uint32_t slot) const { return m_items.InSlot(slot); }
    // -1 when the entity has no item.
    int64_t IndexOf(const OdDbObjectId& id) const;
    Primitive PrimitiveAt(uint32_t index) const
    {
        const PackedPrimitive& packed = m_primitives[index];
        Primitive primitive = StyleAt(packed.style);
        primitive.first = packed.first;
        primitive.count = packed.count;
        primitive.kind = PrimitiveKind(packed.kind);
        primitive.mask = packed.mask;
        return primitive;
    }
    // Primitives drawn alike share a style, numbered from 0 to StyleCount():
    // a frame works out how each style is drawn once, and then needs of a
    // primitive only its ShapeAt() and its style's number.
    uint32_t StyleCount() const { return m_styles.Count(); }
    // A primitive of the style, with no place (first and count 0, a
    // polyline).
    Primitive StyleAt(uint32_t style) const
    {
        const Style& kept = m_styles.At(style);
        Primitive primitive;
        primitive.colour = kept.colour;
        primitive.layer = kept.layer;
        primitive.linetype = kept.linetype;
        primitive.weight = kept.weight;
        primitive.opacity = kept.opacity;
        return primitive;
    }
    // The primitive's place and kind (its style and mask left unset), and
    // its style's number.
    Primitive ShapeAt(uint32_t index, uint32_t& style) const
    {
        const PackedPrimitive& packed = m_primitives[index];
        Primitive primitive;
        primitive.first = packed.first;
        primitive.count = packed.count;
        primitive.kind = PrimitiveKind(packed.kind);
        style = packed.style;
        return primitive;
    }
    // Whether the primitive is a text that shows a field, drawn on a grey
    // box on screen while the drawing's graphics model shows field
    // backgrounds. Asked apart: the frames' every primitive would otherwise
    // carry it.
    bool IsFieldText(uint32_t index) const
    {
        const PackedPrimitive& packed = m_primitives[index];
        return packed.kind == kText && packed.field;
    }
    // Where the primitive lies in memory, to read it ahead.
    const void* PrimitiveAddress(uint32_t index) const { return &m_primitives[index]; }
    const OdGePoint2d* Points(const Primitive& primitive) const { return m_points.data() + primitive.first; }
    // The points of the primitive's own outline (a gradient's, without its
    // blend's).
    static uint32_t OutlineCount(const Primitive& primitive)
    {
        return primitive.kind == kGradient ? primitive.count - kBlendPoints : primitive.count;
    }
    // The text line as its entity places it (made from what the cache keeps
    // of it, which is less).
    TextLine Text(const Primitive& primitive) const;
    // The same without the corners of its box (quad left unset), which
    // drawing the text does not need: a frame draws each text it shows,
    // and the box is measured again from the characters each time.
    TextLine TextToDraw(const Primitive& primitive) const;
    // The height of the text line, as Text() gives it, without making the
    // line (whose characters are a copy).
    double TextHeight(const Primitive& primitive) const;
    Curve CurveOf(const Primitive& primitive) const { return UnpackCurve(m_curves.data() + primitive.first, primitive.count); }
    // Where the curve lies in memory, to read it ahead.
    const void* CurveAddress(const Primitive& primitive) const { return m_curves.data() + primitive.first; }
    // Curves are numbered by where their words start, in circles (see
    // CHmCurveSamples): every number lies below this.
    size_t CurveNumberCount() const { return m_curves.size() / kCircleWords + 1; }
    const Layer& LayerAt(uint16_t index) const { return m_layers[index]; }
    size_t LayerCount() const;
    const Linetype& LinetypeAt(uint16_t index) const { return m_linetypes[index]; }

    // Whether some entity masks what lies beneath it: the view then draws
    // in the order the entities were added.
    bool HasMasks() const { return m_masks > 0; }
    // Whether some text may show a field (see CHmGsModelImpl).
    bool HasFields() const { return m_fields > 0; }
    // Whether some fill may be a gradient, whose pixels take colours of
    // their own rather than their style's.
    bool MayHaveGradients() const { return m_gradients.load(std::memory_order_relaxed) > 0; }
    // A primitive's line weight in hundredths of a millimetre, its layer's
    // when it goes by layer.
    uint8_t WeightOf(const Primitive& primitive) const
    {
        return primitive.weight == kWeightByLayer ? m_layers[primitive.layer].weight : primitive.weight;
    }

    uint8_t OpacityOf(const Primitive& primitive) const
    {
        return primitive.opacity == 0 ? m_layers[primitive.layer].opacity : primitive.opacity;
    }
    // False when OpacityOf() is 255 for every primitive: no style is
    // see-through of its own, and none that goes by its layer's opacity
    // has a see-through layer to go by.
    bool MaySeeThrough() const;

    // The colour a primitive is drawn in on the background (colour 7 and
    // "by block" at the top level are the foreground: black on light
    // backgrounds, white on dark ones); false when its layer is off or
    // frozen.
    bool Look(const Primitive& primitive, QRgb foreground, QRgb& colour, uint16_t& linetype) const;

    // The bytes the cache holds (pools, items, index), for the benchmarks:
    // what its pools hold, not the room they have set aside, which is
    // address space the cache never wrote to.
    size_t MemoryBytes() const;
    // The same by part (items, primitives, points, texts, curves, the
    // item index, the spatial index, the place order), for the benchmarks.
    struct MemoryPart
    {
        const char* name;
        size_t bytes;
    };
    std::vector<MemoryPart> MemoryParts() const;

    // The item of the last live entity added (for "Last"); -1 when none.
    int64_t LastItem() const;

    // Told after the drawing changed what the filled cache shows (an entity
    // added, changed or erased, a layer or a block changed); one listener
    // per owner, taken out by the owner before it dies.
    using ChangeListener = std::function<void()>;
    void AddChangeListener(const void* owner, ChangeListener listener);
    void RemoveChangeListener(const void* owner);

    // Whether the block has been read (the cache fills on first use).
    bool IsFilled() const { return m_built; }
    // Reads the whole block again, now.
    void Rebuild();
    // Brings deferred work up to date (the first fill, entities appended
    // since, references whose blocks changed).
    // The queries do it themselves; call it before sharing the cache
    // between threads, which may then query it at once.
    void Refresh() const;
    // Builds the spatial index on a thread of its own, at a low priority,
    // if a large cache has it still to build: called after a frame, so that
    // neither the open's first picture nor the first pan or pick after it
    // waits for the build. A query that comes first waits for it; a change
    // of the items first stops it, and the index is then built at the next
    // query, as before.
    void BuildIndexInBackground();
    // Waits for such a build to end, without stopping it; for tests.
    void WaitForIndexBuild();

    // How many threads the first fill of a large block may use (0: as many
    // as the machine has cores, 1: the calling thread alone) and the fewest
    // entities each of them is given; for tests and benchmarks.
    static void SetFillThreads(unsigned threads, size_t minimumPerThread = kFillMinimumPerThread);
    static constexpr size_t kFillMinimumPerThread = 16384;
    // Whether a fill lays the items out in place order (the default) or
    // leaves them in the drawing's order, which frames then walk; for tests
    // comparing the two.
    static void SetPlacing(bool placing);
    // How many pools compactions have laid out in place so far (the others
    // were copied), in every cache; for tests.
    static uint64_t PoolsLaidInPlace();
    // How many refreshes of many changed items have laid the pools out anew
    // (LayOutChanged) so far, in every cache; for tests.
    static uint64_t ChangesLaidOutAnew();
    // How many bytes of a thread's share of a pool a threaded fill joins
    // into the cache's at a time (0: the usual); for tests.
    static void SetJoinSlice(size_t bytes);
    // How many elements of a pool a run of a threaded fill draws before it
    // puts its batch into the cache's pools (0: the usual), and how many
    // elements at most each of the cache's pools takes from the batches
    // before the runs keep the rest in pools of their own (0: as many as the
    // room set aside); for tests.
    static void SetFillBatches(size_t elements, size_t room = 0);
    // Whether a refresh of many changed entities writes an entity drawn
    // again over its old primitives where they lie, when it is drawn in as
    // many primitives of the same kinds and sizes (the default), rather than
    // putting every one after the others or laying the pools out anew; and
    // how many items were so rewritten so far, in every cache; for tests.
    static void SetRewriting(bool rewriting);
    static uint64_t ItemsRewritten();

    // How much of the entities inside blocks (each entity of a block met
    // while block references are drawn, at any depth) the cache draws: at
    // most kMostNestedPerReference for one reference, and at most
    // kMostNestedPerOperation in all for one fill or refresh, so that a
    // small drawing of blocks nested in blocks many times over cannot take
    // the program's memory and time. What is left out is told on the
    // command line (CHmRegenAbort::Tell) as the fill or refresh ends. A
    // reference whose blocks take long to draw may be stopped by the user
    // (CHmRegenAbort), and the references after it are then drawn in part
    // too, until REGEN. The user may stop it once the operation has drawn
    // kNestedBeforeAsking entities inside blocks without a regeneration
    // open: sooner, a hand on the mouse would cut short drawings of blocks
    // that are merely large.
    static constexpr size_t kMostNestedPerReference = 2000000;
    static constexpr size_t kMostNestedPerOperation = 8000000;
    static constexpr size_t kNestedBeforeAsking = size_t(1) << 18;
    // 0: the usual; for tests.
    static void SetNestedLimits(size_t perReference, size_t perOperation, size_t beforeAsking = 0);

private:
    class Listener;
    friend class Listener;
    class Builder;
    friend class Builder;
    struct Expansion;
    class ExpansionScope;
    struct NameTable;
    struct FillPart;
    struct SharedPools;

    void Attach();
    void Detach();
    void ObjectChanged(const OdDbObject& object);
    void TellChangeListeners() const;
    void UpdateEntity(const OdDbObjectId& id);
    // Draws the items of changed entities again: a few here, many on
    // threads as the first fill does.
    void UpdateItems(std::vector<uint32_t> indices);
    // UpdateItems() of a change that leaves much of the pools dead (a step
    // on everything): the runs' items take the places of the old ones, and
    // every pool is laid out anew in place order from the runs' pools and
    // the cache's (for the items the runs did not draw again), as a fill
    // lays them, instead of the runs' pools being put after the cache's and
    // all compacted next.
    // built[i]: the item of the runs' entity i; styleOf as CacheStyles()
    // gives it.
    void LayOutChanged(std::vector<FillPart>& parts, const std::vector<uint32_t>& built,
                       const std::vector<std::vector<uint32_t>>& styleOf);
    // The items of the entities heard of as changed, looked up all at once
    // (on threads when there are many) into m_changed; entities without an
    // item yet get one, in the order they were heard of.
    void TakeChangedEntities();
    void Kill(uint32_t index);
    // Fills the cache from the block's entities, on one thread or several.
    void Fill(const std::vector<OdDbStub*>& entities);
    // One thread's run of a fill: what it could make alone.
    void FillRun(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                 const NameTable& linetypes) const;
    void FillRunInto(FillPart& part, const std::vector<OdDbStub*>& entities, const NameTable& layers,
                     const NameTable& linetypes) const;
    // Puts what a run of a fill drew since its last batch into the room it
    // claims in the cache's pools (see SharedPools), in the cache's styles,
    // and empties the run's pools for the next batch; leaves them as they
    // are, the run's to keep from then on, when the cache's pools have no
    // room left for it.
    void PutBatch(FillPart& part) const;
    // A refresh's run drew the item's entity again into its pools (made,
    // its primitives last in them): when they are as many as the item's,
    // of the same kinds and sizes, each is written over the old one's
    // elements and takes its place, in the run's own styles until they are
    // made the cache's (the caller then drops them from its pools). False,
    // nothing written, when they are not. moved: the item's bounds or life
    // changed.
    bool Rewrite(uint32_t index, const Item& made, FillPart& part, bool& moved) const;
    // Asks for what Rewrite() reads of the items of entities a few after
    // entity i of count (itemOf: their items), ahead of it.
    void AskForItemAhead(const uint32_t* itemOf, size_t i, size_t count) const;
    void AddItem(const Item& item);
    // The cache's numbers of the styles the runs kept of their own, by run
    // (empty for a run that used the cache's); on the calling thread.
    std::vector<std::vector<uint32_t>> CacheStyles(std::vector<FillPart>& parts);
    // Every layer and line type of the drawing, in table order, so that the
    // threads of a fill only look them up.
    void ReadTables();
    // ReadTables(), and the tables by name for the threads of a fill.
    void PrepareThreads(NameTable& layers, NameTable& linetypes);
    uint16_t LayerIndex(const OdDbObjectId& layerId);
    uint16_t LinetypeIndex(const OdDbObjectId& linetypeId);
    // The line type with its dashes scaled (an entity's own line type
    // scale), added when first asked for.
    uint16_t ScaledLinetype(uint16_t linetype, double scale);
    void ReadLayer(Layer& layer);
    // Drops the primitives of changed and erased entities, and lays the
    // pools out in place order (see m_placeOrder).
    void Compact();
    // Gives back the memory of the room the items and the pools have set
    // aside beyond what they hold (see CHmReleaseSpare).
    void ReleaseSpare();
    // Compact()'s layout of a pool whose elements are moved as they are
    // (points, curve words): in place, along the cycles of where each goes.
    // False, nothing moved, when primitives share elements. walk(t, visit)
    // visits each primitive of the compaction's run t in slot order.
    template <class Pool, class Holds, class Walk>
    bool LayInPlace(Pool& pool, const std::vector<std::array<size_t, 4>>& first, int which, const Holds& holds,
                    const Walk& walk);
    // Compact()'s layout of the primitives in slot order, in place, on
    // threads the compaction's runs: false, nothing moved, where many are
    // dead or items share them.
    bool LayPrimitivesInPlace(unsigned threads);
    // The items in place order: each small item by the cell its centre lies
    // in, the others after them.
    void Place();
    // The items are to be placed anew: more than an eighth of those placed
    // would lie elsewhere once `more` others are displaced, or more than an
    // eighth as many again came since they were placed. For a placed cache.
    bool ManyDisplaced(size_t more = 0) const
    {
        return (m_displacedItems.size() + more) * 8 > m_placedItems
            || (m_items.size() - m_placedItems) * 8 > m_placedItems;
    }
    void ForgetPlaces();
    // The item no longer lies where the place order put it (changed).
    void Displace(uint32_t index)
    {
        if (index < m_displaced.size() && !m_displaced[index]) {
            m_displaced[index] = true;
            m_displacedItems.push_back(index);
        }
    }
    // Refresh() but for the spatial index.
    void RefreshItems() const;
    void ReadSpecialIds();
    void Changed() { ++m_generation; }
    // The spatial index is to be built anew over the items as they are: it
    // is built when a query first needs it (LoadIndexNow), not before. The
    // frames of a placed cache read the place order instead, so an open's
    // first picture (and a step on everything, followed by its frames)
    // does not wait for it.
    void LoadIndex();
    // Builds the spatial index if it is to be built; any thread, at once.
    void LoadIndexNow() const;
    // Builds it over every item, or over the items after every cell of a
    // placed cache, whose other items a query finds by the place order;
    // false when stopped.
    bool BuildIndex(const std::atomic<bool>* stop) const;
    // The runs of slots of the cells whose items may meet the box: those up
    // to a cell beyond it, or (tight) only those half a cell beyond it,
    // which a small item's centre may lie in.
    void PlacedCellRuns(const CHmBox& box, std::vector<std::pair<uint32_t, uint32_t>>& runs,
                        bool tight = false) const;
    // The item changed, was erased or is new: the index learns of it at the
    // next refresh.
    void StaleInIndex(uint32_t index);
    // Tells the index of the stale items: one by one when they are few, the
    // index built anew when they are many.
    void UpdateIndex();
    // Stops a build of the index on its thread and waits for the thread:
    // before the items change (the thread reads them).
    void StopIndexBuild();

    OdDbDatabase* m_db = nullptr;
    OdDbObjectId m_blockId;
    OdDbObjectId m_layerZeroId;
    OdDbObjectId m_byLayerId;
    OdDbObjectId m_byBlockId;
    std::unique_ptr<OdStaticRxObject<Listener>> m_listener;

    // The items by number (the drawing's order), lying in slots in place
    // order once placed; before that slot and number are the same.
    class ItemTable
    {
    public:
        Item& operator[](size_t number)
        {
            Q_ASSERT(!m_slotTableAside);
            return m_slots[m_slotOf.empty() ? number : m_slotOf[number]];
        }
        const Item& operator[](size_t number) const
        {
            Q_ASSERT(!m_slotTableAside);
            return m_slots[m_slotOf.empty() ? number : m_slotOf[number]];
        }
        Item& InSlot(size_t slot) { return m_slots[slot]; }
        const Item& InSlot(size_t slot) const { return m_slots[slot]; }
        uint32_t SlotOf(uint32_t number) const
        {
            Q_ASSERT(!m_slotTableAside);
            return m_slotOf.empty() ? number : m_slotOf[number];
        }
        size_t size() const { return m_slots.size(); }
        bool empty() const { return m_slots.empty(); }
        void reserve(size_t count) { m_slots.reserve(count); }
        // Where the slots lie, room set aside included.
        Item* Reserved() { return m_slots.data(); }
        // Only before the items are placed.
        void resize(size_t count) { m_slots.resize(count); }
        // Grown to count items left unwritten, for the caller to write each
        // before any is read (see CHmGrowUnwritten).
        void GrowUnwritten(size_t count) { CHmGrowUnwritten(m_slots, count); }
        void push_back(Item item)
        {
            // Numbered as it comes; the slot after all others.
            item.number = uint32_t(m_slots.size());
            if (!m_slotOf.empty())
                m_slotOf.push_back(uint32_t(m_slots.size()));
            m_slots.push_back(item);
        }
        void clear()
        {
            m_slots.clear();
            m_slotOf = CHmLargeVector<uint32_t>();
            m_slotTableAside = false;
        }
        // Slot order, for walks whose order does not matter.
        auto begin() { return m_slots.begin(); }
        auto end() { return m_slots.end(); }
        auto begin() const { return m_slots.begin(); }
        auto end() const { return m_slots.end(); }
        // Puts the item of each slot into slot to[slot]; to, a permutation
        // of the slots, is used up.
        void Arrange(CHmLargeVector<uint32_t>& to);
        // The table of each item's slot is given up for a while, items
        // then found only by their slots, and made again from the items'
        // numbers: a compaction right after the items were placed takes its
        // room for tables of its own.
        void SetSlotTableAside();
        void MakeSlotTableAgain();
        // Gives back the memory of the room set aside beyond the items
        // (see CHmReleaseSpare).
        void ReleaseSpare()
        {
            CHmReleaseSpare(m_slots);
            CHmReleaseSpare(m_slotOf);
        }
        size_t MemoryBytes() const { return m_slots.size() * sizeof(Item) + m_slotOf.capacity() * sizeof(uint32_t); }

    private:
        void NumberSlots();

        CHmLargeVector<Item> m_slots;
        CHmLargeVector<uint32_t> m_slotOf;
        bool m_slotTableAside = false;
    };

    // mutable: the deferred re-flattening of references runs on first use.
    mutable ItemTable m_items;
    mutable CHmLargeVector<PackedPrimitive> m_primitives;
    // mutable: a fill's first run adds to it through a const cache.
    mutable StyleTable m_styles;
    mutable CHmLargeVector<OdGePoint2d> m_points;
    mutable CHmLargeVector<TextRecord> m_texts;
    mutable CHmLargeVector<double> m_curves;
    CHmStubIndex m_itemOf;
    std::vector<Layer> m_layers;
    std::unordered_map<OdDbStub*, uint16_t> m_layerOf;
    std::vector<Linetype> m_linetypes;
    std::unordered_map<OdDbStub*, uint16_t> m_linetypeOf;
    std::map<std::pair<uint16_t, double>, uint16_t> m_scaledLinetypeOf;
    std::unique_ptr<CHmSpatialIndex> m_index;
    mutable bool m_compoundsStale = false;
    // The expansion of block references by the operation under way (see
    // kMostNestedPerReference).
    std::unique_ptr<Expansion> m_expansion;
    // False until the block is first read: changes heard before then are
    // only counted, the first fill reads them all.
    bool m_built = false;
    bool m_paper = false;
    OdGeMatrix3d m_toPlane;
    bool m_worldPlane = true;
    mutable OdGeExtents2d m_extents;
    mutable uint64_t m_extentsGeneration = 0;
    size_t m_deadPrimitives = 0;
    uint64_t m_generation = 1;
    std::vector<std::pair<const void*, ChangeListener>> m_changeListeners;
    // Items that mask what lies beneath them, ever made (never fewer).
    size_t m_masks = 0;
    size_t m_fields = 0;
    // The entities whose items hold rays; written by builders on the
    // calling thread alone (rays are drawn there, see ReadsOnlyItself).
    std::unordered_set<OdDbStub*> m_rayEntities;
    // The paragraph texts that are columns of another's set (drawings
    // before R2018 keep a set's second column on as texts of their own,
    // which the first one's column data names): each by its entity, with
    // the set's first text and the column's number in the set. Written by
    // builders on the calling thread as they meet a set's first text; a
    // column heard of first then (met before its set) is drawn again
    // (RedrawLinkedColumns()) once the fill or the refresh is done.
    struct ColumnOf
    {
        OdDbStub* set = nullptr;
        int column = 0;
    };
    std::unordered_map<OdDbStub*, ColumnOf> m_linkedColumns;
    // The sets' first texts, whose change draws their columns again.
    std::unordered_set<OdDbStub*> m_columnSets;
    std::vector<OdDbObjectId> m_columnsToRedraw;
    // Draws again the columns a refresh or a fill met before their sets.
    void RedrawLinkedColumns();
    // Gradient fills ever made for the cache (never fewer), by builders on
    // any thread.
    mutable std::atomic<size_t> m_gradients{0};
    // Patterns read from the user's pattern files by upper-cased name, in
    // their own angle and size (empty: none found); read on the calling
    // thread when first asked for.
    std::map<QString, std::vector<OdDbHatch::PatternLine>> m_userPatterns;
    const std::vector<OdDbHatch::PatternLine>& UserPattern(const QString& name);
    // The same when it has been read already (any thread, while no other
    // reads one); null when not.
    const std::vector<OdDbHatch::PatternLine>* KnownUserPattern(const QString& name) const;
    // The drawing's point size (PDSIZE) when it is in drawing units: a
    // point's box reaches that far.
    double m_pointSize = 0.0;
    // Entities appended since the last refresh, read then.
    std::vector<OdDbObjectId> m_appended;
    // A change of many entities (a move or an erase of everything) updates
    // the index once, not an entity at a time: the items it no longer knows
    // as they are.
    std::vector<uint32_t> m_staleItems;
    // Per item, whether it is among m_staleItems.
    std::vector<bool> m_stale;
    // Set: the spatial index is to be built anew before its next query
    // (m_staleItems is then empty: the new one reads every item). The
    // bands of a frame may query at once; the first builds it, under the
    // lock, and the others wait for it.
    mutable std::atomic<bool> m_indexPending{false};
    mutable std::mutex m_indexLoading;
    // The thread of BuildIndexInBackground(), joinable until stopped; set
    // to stop it, and set by it once it is done.
    std::thread m_indexBuilder;
    std::atomic<bool> m_stopIndexBuild{false};
    std::atomic<bool> m_indexBuilderDone{false};
    // Items whose entities changed since the last refresh (a number may
    // repeat), drawn again then: a command that changes many entities has
    // them drawn at once, on threads.
    std::vector<uint32_t> m_changed;
    // The place order: the items as they and the pools' geometry lie. The
    // drawing's extents at placing are cut into m_rows rows of cells, each
    // row into as many cells; an item no larger than a cell goes with the
    // cell of its centre (rows from the bottom up, cells from left to right,
    // the drawing's order within a cell), the others after every row, and
    // the dead ones (of erased entities) last, read by no frame. The items
    // of a band of the picture then lie in one run of the pools, and those
    // of a part of it in a run for each row.
    // Where each cell starts among the slots (m_rows * m_rows of them);
    // then where the others start, where the dead start, and the end.
    std::vector<uint32_t> m_cellStart;
    size_t m_rows = 0;
    double m_placeLowX = 0.0;
    double m_placeLowY = 0.0;
    double m_columnWidth = 1.0;
    double m_rowHeight = 1.0;
    // Items at m_placedItems and on were added since.
    size_t m_placedItems = 0;
    // Per placed item, whether it changed since (and is read from
    // m_displacedItems, not from its place).
    std::vector<bool> m_displaced;
    std::vector<uint32_t> m_displacedItems;
    // Entities of the block heard of as changed since the last refresh (an
    // entity may repeat). Their items are looked up then: each look-up is a
    // miss or two in memory, which a command changing a million entities
    // would otherwise pay one by one while it runs. A step on everything
    // makes the list megabytes long: it lies in pages of its own, filled a
    // huge page at a fault, and given back when taken.
    CHmLargeVector<OdDbObjectId> m_changedEntities;
};

template <class Pool>
uint32_t CHmDrawingCache::PackCurve(const Curve& curve, Pool& pool)
{
    // Bit for bit, so that a zero's sign too comes back as it was.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    const OdGeVector2d quarter = QuarterLeft(curve.major);
    const bool circular = same(curve.minor.x, quarter.x) && same(curve.minor.y, quarter.y);
    const bool whole = circular && same(curve.start, 0.0) && same(curve.end, kFullTurn);
    const uint32_t count = whole ? kCircleWords : circular ? kArcWords : kCurveWords;
    pool.insert(pool.end(), {curve.centre.x, curve.centre.y, curve.major.x, curve.major.y});
    if (!circular)
        pool.insert(pool.end(), {curve.minor.x, curve.minor.y});
    if (!whole)
        pool.insert(pool.end(), {curve.start, curve.end});
    return count;
}
