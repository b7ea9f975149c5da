#pragma once

// The marker of the vertex (or spline point) chosen in the properties
// palette, drawn over a document's drawing view. Where it sits and whether
// it is drawn is the newest entry of the drawing's "VERTEXMARKER" history
// stack; the overlay reads it each time it paints, so it never outlives the
// entry that put it there.

#include "document/CHmHistoryStacks.h"
#include "drawing/OdGe.h"

#include <QWidget>

#include <optional>

class CHmDocument;

class CHmVertexMarkerOverlay : public QWidget
{
    Q_OBJECT

public:
    // The stack of the document's drawing, null when it has none.
    static CHmPLineVertexHistory* History(CHmDocument* document);
    // The drawn marker's position, none when the marker is off.
    static std::optional<OdGePoint3d> Marker(CHmDocument* document);
    // Repaints the marker over the document's drawing view, making the
    // overlay on first use; nothing without a view.
    static void Refresh(CHmDocument* document);
    static CHmVertexMarkerOverlay* Of(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CHmVertexMarkerOverlay(CHmDocument* document, QWidget* view);

    CHmDocument* m_document;
};
