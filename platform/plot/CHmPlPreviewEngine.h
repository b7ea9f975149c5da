#pragma once

// The preview side of plotting: the page of one layout rendered into an image
// (the paper at its size, the printable area inside the margins, and the
// layout's objects on it, drawn by the view's own drawing code so that paper
// shows what the screen shows), and the dialog that shows it, which the user
// interface registers at start-up.

#include "drawing/OdDbObjectId.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

class QPainter;

class CHmPlPreviewEngine;
class OdDbDatabase;
class OdDbLayout;

class CHmPreviewDialog
{
public:
    virtual ~CHmPreviewDialog() = default;
    // Shows the preview modally: 1 when the user chose to print, 2 otherwise.
    virtual int ShowPreview(CHmPlPreviewEngine* engine) = 0;
};

class CHmPlPreviewEngine
{
public:
    // Paper sizes are in millimetres; a page image has this many pixels per
    // millimetre unless the page would pass the largest side.
    static constexpr double kPixelsPerMillimetre = 4.0;
    static constexpr int kLargestSide = 4000;

    // The page of the layout (the current one for a null id).
    CHmPlPreviewEngine(OdDbDatabase* database, const OdDbObjectId& layoutId);

    // Whether the preview offers Print: only where its caller prints when the
    // user chooses it (the PREVIEW command does; an automation client's
    // preview only shows).
    bool isPlotAllowed() const { return m_plotAllowed; }
    void SetPlotAllowed(bool allowed) { m_plotAllowed = allowed; }
    // 0, 1, 2, 3 for 0, 90, 180 and 270 degrees.
    int GetPlotRotation() const { return m_rotation; }
    // The whole page as the sheet lays it out; white paper, the printable
    // area's outline dashed.
    const QImage& GetPageImage() const { return m_page; }
    // Where the printable area lies in the image, in pixels.
    const QRectF& GetPrintableArea() const { return m_printable; }
    // Image pixels for one paper millimetre.
    double GetPixelsPerMillimetre() const { return m_scale; }

    // The paper's size in millimetres, and the page's: the same, the paper
    // as the sheet lays it out (HmSheetPaperOf): paper stored upright whose
    // plot turns it a quarter is across.
    const QSizeF& GetPaperSize() const { return m_paperSize; }
    QSizeF GetPageSize() const;
    // The layout's objects on the page, without the printable area's
    // outline, at the given resolution (the largest side
    // kept to kLargestPlotSide pixels).
    QImage RenderPage(double pixelsPerMillimetre) const;
    static constexpr int kLargestPlotSide = 9000;
    // The resolution RenderPage() uses when asked for this one.
    double PlotResolution(double pixelsPerMillimetre) const;
    // The layout's objects onto a painter whose device is the page at the
    // given units per millimetre, as paths (a PDF or a printer keeps them as
    // vectors; PDF underlays stay pictures), on the painter's background.
    void PaintPage(QPainter& painter, double unitsPerMillimetre) const;
    // The texts of the page, written where they stand but unseen (or in
    // the given ink, for a device that knows no transparency, to be covered
    // by the page), onto a painter whose device is the page at the given
    // resolution: a document of the plot can then be searched for them.
    void PaintTexts(QPainter& painter, double pixelsPerMillimetre, const QColor& ink = QColor(0, 0, 0, 0)) const;

    // The unprintable margins of a paper, in millimetres.
    struct Margins
    {
        double left = 0.0;
        double bottom = 0.0;
        double right = 0.0;
        double top = 0.0;
    };

    // The dialog that shows previews; none until the user interface starts.
    static void SetPreviewDialog(CHmPreviewDialog* dialog);
    static CHmPreviewDialog* GetPreviewDialog();

private:
    void Render(OdDbDatabase* database, const OdDbObjectId& layoutId);
    OdDbDatabase* m_database = nullptr;
    OdDbObjectId m_layoutId;
    bool m_model = false;
    Margins m_margins;
    QPointF m_origin;        // the plot origin, in millimetres
    double m_unit = 1.0;     // millimetres per paper unit
    QImage m_page;
    QSizeF m_paperSize{297.0, 210.0};
    QRectF m_printable;
    double m_scale = kPixelsPerMillimetre;
    int m_rotation = 0;
    bool m_plotAllowed = false;
};
