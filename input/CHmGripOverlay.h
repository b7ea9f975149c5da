#pragma once

// The grips of the pick-first set, drawn over a document's drawing view:
// a small square at every grip point of every selected entity (GRIPS on,
// no more selected entities than GRIPOBJLIMIT, GRIPSIZE pixels each way
// from the point). A grip is drawn in GRIPCOLOR, in GRIPHOVER while the
// cursor rests on it and in GRIPHOT while it is being dragged; the objects
// of a hot grip are drawn dashed as the cursor would stretch them.
//
// The overlay covers its view, lets every mouse event through to it, and
// works its grips out from the set each time it paints, so it never shows
// a grip of an object that changed or left the set.
//
// While objects are dragged over the view it also draws their outlines,
// dashed, with the drag's base point at the cursor.
//
// Before the view paints, the overlay hands it the pick-first set and what
// the running selection requests have found so far to draw highlighted
// (HIGHLIGHT on), when a set or the view changed since it last did: one
// hand-over per repaint, however many objects came and went.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "input/CHmDropPreview.h"

#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class CHmDocument;
class CHmView;

class CHmGripOverlay : public QWidget
{
    Q_OBJECT

public:
    struct Grip
    {
        OdDbObjectId id;
        size_t index = 0;
        OdGePoint3d point;
    };

    // The overlay of the drawing view, made on first use.
    static CHmGripOverlay* Attach(CHmDocument* document, QWidget* view);
    static CHmGripOverlay* Of(QWidget* view);

    // The grips shown now, in set order.
    std::vector<Grip> Grips() const;
    // The grip whose square holds the device position.
    std::optional<Grip> GripAt(const QPointF& device) const;

    // The cursor moved: the grip under it is drawn hovered.
    void SetCursor(const QPointF& device);
    // The grip point being dragged (drawn hot), or none.
    void SetHotGrip(const std::optional<OdGePoint3d>& point);
    std::optional<OdGePoint3d> HotGrip() const { return m_hot; }
    // While a grip is hot: the outlines of its objects as they would be with
    // the grip at the cursor.
    std::vector<CHmOutline> StretchPreview() const;

    // The outlines of dragged objects (relative to the drag's base point)
    // drawn with the base point at the world point; Hide removes them.
    void ShowDrop(std::vector<CHmOutline> outlines, const OdGePoint3d& at);
    void MoveDrop(const OdGePoint3d& at);
    void HideDrop();
    bool IsDropShown() const { return m_dropShown; }
    const std::vector<CHmOutline>& DropOutlines() const { return m_drop; }
    OdGePoint3d DropPoint() const { return m_dropAt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CHmGripOverlay(CHmDocument* document, QWidget* view);
    CHmView* View() const;
    double HalfSize() const;
    void ShowSelectionHighlighted();

    CHmDocument* m_document;
    // What the view was last given to highlight.
    struct Shown
    {
        const CHmView* view = nullptr;
        const void* set = nullptr;
        uint64_t revision = 0;
        bool highlight = false;
        // The revisions of the sets that selection requests are gathering.
        std::vector<uint64_t> making;
        bool operator==(const Shown& other) const
        {
            return view == other.view && set == other.set && revision == other.revision
                && highlight == other.highlight && making == other.making;
        }
    } m_shown;
    std::optional<QPointF> m_cursor;
    std::optional<OdGePoint3d> m_hot;
    bool m_dropShown = false;
    std::vector<CHmOutline> m_drop;
    OdGePoint3d m_dropAt;
};

// Lays a child of the view over all of it, letting every mouse event through
// to the view and taking no focus; the overlay, as the view's event filter,
// follows the view's size by handling its resize.
void HmShowViewOverlay(QWidget* overlay, QWidget* view);
