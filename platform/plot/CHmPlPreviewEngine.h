#pragma once

// The preview side of plotting: the page of one layout rendered into an image
// (the paper at its size, the printable area inside the margins, and the
// layout's objects on it), and the dialog that shows it, which the user
// interface registers at start-up.

#include "drawing/OdDbObjectId.h"

#include <QImage>
#include <QPicture>
#include <QRectF>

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

    // No plotter is connected in this build: Print is not offered.
    bool isPlotAllowed() const { return false; }
    // 0, 1, 2, 3 for 0, 90, 180 and 270 degrees.
    int GetPlotRotation() const { return m_rotation; }
    // The whole page; white paper, the printable area's outline dashed.
    const QImage& GetPageImage() const { return m_page; }
    // Where the printable area lies in the image, in pixels.
    const QRectF& GetPrintableArea() const { return m_printable; }
    // Image pixels for one paper millimetre.
    double GetPixelsPerMillimetre() const { return m_scale; }

    // The layout's objects on the paper, without the printable area's
    // outline, in the page image's pixels; and the paper's size in
    // millimetres (unrotated).
    const QPicture& GetPagePicture() const { return m_picture; }
    const QSizeF& GetPaperSize() const { return m_paperSize; }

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
    void Paint(QPicture& picture, OdDbDatabase* database, OdDbLayout& layout, double width, double height,
               const Margins& margins) const;

    QImage m_page;
    QPicture m_picture;
    QSizeF m_paperSize{297.0, 210.0};
    QRectF m_printable;
    double m_scale = kPixelsPerMillimetre;
    int m_rotation = 0;
};
