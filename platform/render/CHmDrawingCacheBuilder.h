#pragma once

// Turns entities into the display cache's items and primitives. A builder
// writes into pools it is given: the cache's own (changes, and a fill on one
// thread), or pools of its own on a thread of a fill, which the cache joins
// in order afterwards.
//
// A builder of a thread only reads what the cache already knows: layers and
// line types it has not met, and entities that read other records (block
// references, dimensions, multi-line texts), are left to the calling thread
// (see Deferred).

#include "render/CHmDrawingCache.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdGeMatrix3d.h"

#include <QHash>
#include <QString>

#include <unordered_map>
#include <unordered_set>
#include <vector>

// The records of a symbol table by upper-cased name, as its own index finds
// them; read once before a fill so that threads look names up without
// touching the table.
struct CHmDrawingCache::NameTable
{
    QHash<QString, OdDbStub*> byName;

    void Read(const OdDbObjectId& tableId);
    OdDbStub* Find(const QString& spelling) const { return byName.value(spelling.toUpper(), nullptr); }
};

class OdDbBlockTableRecord;
class OdDbDimension;
struct OdDbMeshShape;
struct OdDbMLeaderShape;
class OdDbMText;
class OdDbText;
class OdDbTraceData;
class OdDbWipeout;
class OdDbUnderlayReference;

class CHmDrawingCache::Builder
{
public:
    // Thrown by a builder that only reads, for an entity that needs more.
    struct Deferred
    {
    };

    struct Pools
    {
        CHmLargeVector<PackedPrimitive> primitives;
        CHmLargeVector<OdGePoint2d> points;
        CHmLargeVector<TextRecord> texts;
        CHmLargeVector<double> curves;
        // Set: the primitives name styles of their own, kept here (a run on
        // a thread beside others), made the cache's when the pools are put
        // into the cache's. Otherwise the builder adds to the cache's table,
        // which one thread alone may do at a time.
        bool ownStyles = false;
        std::vector<Style> styles;
    };

    // Into the cache's pools; layers and line types are added as met.
    // Without name tables each entity's layer and line type are looked up in
    // the drawing's tables.
    Builder(CHmDrawingCache& cache, const NameTable* layers = nullptr, const NameTable* linetypes = nullptr);
    // Into pools of its own, reading the cache only.
    Builder(const CHmDrawingCache& cache, const NameTable& layers, const NameTable& linetypes, Pools& pools);

    // Whether a builder that only reads can draw entities of the class.
    static bool ReadsOnlyItself(const OdRxClass* type);

    void BuildItem(Item& item, const OdDbEntity& entity);
    // Whether the entities given may read groups lent them (see
    // OdDbObjectAccess::lendGroups): the cache then keeps copies of their
    // texts. Always so for a builder that only reads.
    void SetReadingLentGroups(bool lent) { m_copyTexts = lent || !m_writable; }
    // Whether the last item built has a hatch drawn with our own pattern
    // because the patterns of the user's files were not read yet (a
    // builder that only reads); asking clears it.
    bool TakePatternPending()
    {
        const bool pending = m_patternPending;
        m_patternPending = false;
        return pending;
    }

private:
    struct Context;
    // What an entity's own groups say of how it looks, read in one walk.
    struct Look
    {
        OdDbObjectId layerId;
        // Null for an invisible entity drawn without name tables.
        OdDbObjectId linetypeId;
        OdCmEntityColor colour;
        int weight = OdDb::kLnWtByLayer;
        OdCmTransparency transparency;
        double linetypeScale = 1.0;
        bool visible = true;
    };
    // The record a table gives the spelling the last entity gave, kept so
    // that a run of entities on one layer looks it up once.
    struct LastName
    {
        QString spelling;
        OdDbStub* record = nullptr;
        bool known = false;
    };

    // While a text entity is built: whether it shows a field, which marks
    // its text primitives.
    class FieldText
    {
    public:
        FieldText(Builder& builder, const OdDbEntity& entity);
        ~FieldText();
        FieldText(const FieldText&) = delete;
        FieldText& operator=(const FieldText&) = delete;

    private:
        Builder& m_builder;
    };
    bool m_field = false;
    // Whether the item being built holds rays.
    bool m_rays = false;
    // Above 0 while the objects of an attached drawing file are added.
    int m_foreign = 0;

    Look LookOf(const OdDbEntity& entity);
    void AddEntity(const OdDbEntity& entity, const Look& look, const Context& context, Item& item,
                   OdGeExtents2d& bounds);
    // type: the entity's class.
    void AddCurves(const OdDbEntity& entity, const OdRxClass* type, const Context& context, uint32_t colour,
                   uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds);
    void AddPolyline(const OdDbPolyline& polyline, const Context& context, uint32_t colour, uint16_t layer,
                     uint16_t linetype, OdGeExtents2d& bounds);
    // Adds the curve c + cos t * x + sin t * y (t from start to end) seen
    // from above; false when it is seen edge-on (the caller samples it).
    bool AddCurve(const OdGePoint3d& centre, const OdGeVector3d& x, const OdGeVector3d& y, double start, double end,
                  uint32_t colour, uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds, const Context& context);
    // A hatch's fill (solid) or its pattern's lines cut by its loops.
    void AddHatch(const OdDbHatch& hatch, const Context& context, uint32_t colour, uint16_t layer, uint16_t linetype,
                  OdGeExtents2d& bounds);
    // A polyline with widths, light or old-style: its plane, whether it
    // closes, and its vertices in the plane.
    void AddWidePolyline(const OdGeVector3d& normal, double elevation, bool closed,
                         const std::vector<OdDbPolyline::Vertex>& list, const Context& context, uint32_t colour,
                         uint16_t layer, OdGeExtents2d& bounds);
    // A paragraph text: its runs laid out by CHmMTextLayout; a column of
    // another text's set (see m_linkedColumns) at its place in the set.
    void AddParagraphText(const OdDbMText& text, const Context& context, uint32_t colour, uint16_t layer,
                          OdGeExtents2d& bounds);
    // What a paragraph is laid out and drawn from (a paragraph text's, a
    // multileader's text).
    struct Paragraph;
    void AddParagraph(const Paragraph& paragraph, const Context& context, uint32_t colour, uint16_t layer,
                      OdGeExtents2d& bounds);
    // Rays and construction lines (kRay primitives, two for a construction
    // line), drawn on the calling thread alone.
    void AddRays(const OdDbEntity& entity, bool bothWays, const Context& context, uint32_t colour, uint16_t layer,
                 uint16_t linetype);
    // Entities kept as proxies that are drawn from their groups (see
    // OdDbProxyShapes.h): meshes, multileaders, and the dimensions kept so by
    // their blocks. inner: the context of what a block of the entity holds.
    void AddProxy(const OdDbEntity& proxy, const Context& context, const Context& inner, Item& item,
                  uint32_t colour, uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds);
    void AddMesh(const OdDbMeshShape& mesh, const Context& context, uint32_t colour, uint16_t layer,
                 uint16_t linetype, OdGeExtents2d& bounds);
    void AddMLeader(const OdDbMLeaderShape& shape, const Context& context, const Context& inner, Item& item,
                    uint32_t colour, uint16_t layer, uint16_t linetype, OdGeExtents2d& bounds);
    // A filled arrow, its tip at tip, length long back along the unit vector
    // back, a sixth of its length to each side along the unit vector across.
    void AddFilledArrow(const OdGePoint3d& tip, const OdGeVector3d& back, const OdGeVector3d& across, double length,
                        const Context& context, uint32_t colour, uint16_t layer, OdGeExtents2d& bounds);
    // A dimension without a block, from its points and style.
    void AddDimension(const OdDbDimension& dimension, const Context& context, uint32_t colour, uint16_t layer,
                      OdGeExtents2d& bounds);
    // A solid or a trace: filled while the drawing's FILLMODE is on.
    void AddSolid(const OdDbTraceData& solid, const Context& context, uint32_t colour, uint16_t layer,
                  uint16_t linetype, OdGeExtents2d& bounds);
    // A wipeout: its outline filled with the background, and framed while
    // the drawing's wipeout frame shows.
    void AddUnderlayFrame(const OdDbUnderlayReference& underlay, const Context& context, uint32_t colour,
                          uint16_t layer, OdGeExtents2d& bounds);
    void AddWipeout(const OdDbWipeout& wipeout, const Context& context, uint32_t colour, uint16_t layer,
                    OdGeExtents2d& bounds);
    void AddTextEntity(const OdDbText& text, const Context& context, uint32_t colour, uint16_t layer,
                       OdGeExtents2d& bounds);
    // One line of text; x and y are one text height along the baseline and
    // up the characters (see TextLine). corners, when given, are the box to
    // pick it by (lower left, lower right, upper left, upper right), else
    // the box of its characters.
    // face: the face its characters are shaped in (CHmTextShape's number).
    void AddText(const QString& text, const OdGePoint3d& origin, const OdGePoint3d& end, const OdGeVector3d& x,
                 const OdGeVector3d& y, TextLine::Horizontal horizontal, TextLine::Vertical vertical,
                 const OdGePoint3dArray* corners, const Context& context, uint32_t colour, uint16_t layer,
                 OdGeExtents2d& bounds, uint16_t face = 0);
    // The face a text style names: the family of its extended data, bold
    // and italic as its flags say, else its font file (found on the
    // support path, else among the machine's fonts).
    uint16_t StyleFace(const OdDbObjectId& styleId);
    // The same for a text's style by the name the text gives it: its record
    // looked up once for each name of each drawing.
    uint16_t StyleFace(const OdDbDatabase* db, const OdString& styleName);
    // Block references inside block references: deeper than this is a cycle
    // or not worth drawing.
    static constexpr int kMostBlockDepth = 16;
    void AddBlock(const OdDbObjectId& blockId, const Context& context, Item& item, OdGeExtents2d& bounds);
    // The record whose entities a block's references draw: the block's own,
    // or the model space of the drawing a block attaches (foreign); null
    // for none (an attached drawing not read, an overlay inside one).
    OdSmartPtr<OdDbBlockTableRecord> DrawnRecord(const OdDbObjectId& blockId, bool inXref, bool& foreign);
    void AddBlockEntities(const OdDbBlockTableRecord& block, const Context& context, Item& item,
                          OdGeExtents2d& bounds);
    // The expansion of the item's block references (CHmDrawingCacheExpansion):
    // counts one entity inside a block, false (and the item cut short from
    // then on) when the limits or the user allow no more.
    bool TakeNested();
    // Whether the user stops the drawing of blocks now (asked every so many
    // entities drawn inside blocks).
    bool UserStopsBlocks(Expansion& expansion);
    // The entities a reference met at depth would draw inside the block
    // (depth: of the entities inside it), and those the entity draws from
    // blocks; counted once per block and depth for the operation.
    uint64_t NestedCount(const OdDbObjectId& blockId, int depth);
    uint64_t EntityNestedCount(const OdDbEntity& entity, int depth);
    // The item of the entity was cut short: the operation learns of it.
    void NoteItemCut(const OdDbEntity& entity);
    size_t m_itemNested = 0;
    bool m_itemCut = false;
    // The entities of the blocks drawn more than once by this builder, each
    // with its look, kept open (their groups read once) while it draws: a
    // block inside blocks is drawn many times over. Small blocks only, and
    // so many entities in all.
    struct BlockEntity
    {
        OdDbEntityPtr entity;
        Look look;
        // A block reference's: where it places its block, and the block.
        std::vector<OdGeMatrix3d> placements;
        OdDbObjectId block;
    };
    // The entry of the kept entity AddEntity() is given, if it is one.
    const BlockEntity* m_keptEntry = nullptr;
    static constexpr size_t kMostKeptPerBlock = 4096;
    static constexpr size_t kMostKept = 65536;
    // Null for a block not kept (drawn once so far, or too large).
    const std::vector<BlockEntity>* KeptBlockEntities(const OdDbBlockTableRecord& block);
    std::unordered_map<OdDbStub*, std::vector<BlockEntity>> m_keptBlocks;
    std::unordered_set<OdDbStub*> m_blocksMet;
    size_t m_keptEntities = 0;
    uint32_t BeginPolyline() const { return uint32_t(m_points.size()); }
    void EndPolyline(uint32_t first, bool closed, uint32_t colour, uint16_t layer, uint16_t linetype);
    // A fill that hides what lies beneath it.
    void AddMask(uint32_t first, uint32_t count, uint32_t colour, uint16_t layer);
    void AddPrimitive(PrimitiveKind kind, uint32_t first, uint32_t count, uint32_t colour, uint16_t layer,
                      uint16_t linetype);

    uint16_t LayerIndex(const OdDbObjectId& layerId);
    uint16_t LinetypeIndex(const OdDbObjectId& linetypeId);
    // The index the cache already gave the record, for a builder that only
    // reads; Deferred when it has none.
    static uint16_t Known(const std::unordered_map<OdDbStub*, uint16_t>& indices, const OdDbObjectId& id);
    // The record the table gives the spelling, looked up once per spelling.
    static OdDbStub* Resolve(QHash<QString, OdDbStub*>& seen, const NameTable& table, const QString& spelling);
    static OdDbStub* Resolve(LastName& last, QHash<QString, OdDbStub*>& seen, const NameTable& table,
                             const QString& spelling);

    const CHmDrawingCache& m_cache;
    bool m_patternPending = false;
    // The line weight of the entity being built, for its primitives.
    uint8_t m_weight = 0;
    // And its opacity (0: by layer).
    uint8_t m_opacity = 0;
    // Null for a builder that only reads.
    CHmDrawingCache* m_writable;
    bool m_copyTexts;
    const NameTable* m_layerNames;
    const NameTable* m_linetypeNames;
    QHash<QString, OdDbStub*> m_layerSeen;
    QHash<QString, OdDbStub*> m_linetypeSeen;
    LastName m_lastLayer;
    LastName m_lastLinetype;
    // The layer asked for last and its index in the cache's table (which
    // keeps each layer's index once given).
    OdDbStub* m_lastLayerStub = nullptr;
    uint16_t m_lastLayerIndex = 0;
    bool m_lastLayerKnown = false;
    CHmLargeVector<PackedPrimitive>& m_primitives;
    // The styles this builder used, and the last: most primitives in a row
    // share theirs, and the cache's table is shared by the threads.
    std::unordered_map<Style, uint32_t, StyleTable::Hash> m_styleOf;
    // The run's own styles (Pools::ownStyles); null: the cache's.
    std::vector<Style>* m_ownStyles = nullptr;
    Style m_lastStyle;
    uint32_t m_lastStyleIndex = UINT32_MAX;
    uint32_t StyleIndex(const Style& style);
    CHmLargeVector<OdGePoint2d>& m_points;
    CHmLargeVector<TextRecord>& m_texts;
    CHmLargeVector<double>& m_curves;
    std::unordered_map<OdDbStub*, uint16_t> m_styleFaces;
    std::unordered_map<const OdDbDatabase*, QHash<QString, uint16_t>> m_namedStyleFaces;
    // The shape of the last light polyline drawn: its list of vertices
    // keeps its room for the next.
    OdDbPolyline::Shape m_shape;
    // The style name asked for last, of which drawing, and its face.
    const OdDbDatabase* m_lastStyleDb = nullptr;
    QString m_lastStyleName;
    uint16_t m_lastStyleFace = 0;
};
