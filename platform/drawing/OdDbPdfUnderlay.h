#pragma once

// PDF underlays: the definition of an underlay (which file, which page) and
// the renderer that draws a page of it into a raster image.
//
// OdDbPdfDefinition is registered on first use and needs no rxInit; its class
// is where the host hangs its OdPdfKeyPE extension (OdPdfKeyPE.h).

#include "drawing/OdGiRasterImage.h"
#include "drawing/OdResult.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

class OdDbPdfDefinition : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdDbPdfDefinition> cast(const OdRxObject* object);
    static OdSmartPtr<OdDbPdfDefinition> createObject();

    // The PDF file the underlay shows.
    const OdString& sourceFileName() const { return m_sourceFileName; }
    void setSourceFileName(const OdString& fileName) { m_sourceFileName = fileName; }

    // The page shown: its number, counted from 1, as text. Empty means page 1.
    const OdString& itemName() const { return m_itemName; }
    void setItemName(const OdString& itemName) { m_itemName = itemName; }

private:
    OdString m_sourceFileName;
    OdString m_itemName;
};
typedef OdSmartPtr<OdDbPdfDefinition> OdDbPdfDefinitionPtr;

// The underlay's display bytes as the renderer hands them on.
struct OdPdfUnderlayDisplaySettings
{
    OdUInt8 contrast = 0;   // percent, 0 = unchanged (see OdColorAdjuster.h)
    OdUInt8 fade = 0;       // percent, 0 = unchanged
    OdUInt8 monochrome = 0; // nonzero = grey
    // Nonzero = invert the lightness when the view background is dark.
    OdUInt8 adjustForDarkBackground = 0;
};

// Renders the definition's page at width × height pixels (the page stretched
// to fill them) on a background of 254, 254, 254, and hands the pixels to the
// OdVI_PdfKeyPEImpl extension registered on OdDbPdfDefinition's class, which
// makes the image. backgroundColor is the view background (low three bytes
// red, green, blue).
//
// Results: eOk with the image set; otherwise image is null and
//   eInvalidInput     width or height 0, or the item name is not a page number;
//   eOutOfMemory      width × height × 4 bytes do not fit one array;
//   eFileNotFound     the file does not exist;
//   eCantOpenFile     the file is not a PDF that can be read (or is locked);
//   eInvalidIndex     the document has no such page;
//   eNotApplicable    no OdVI_PdfKeyPEImpl extension is registered;
//   or what the extension answered.
OdResult odPdfRenderPage(const OdDbPdfDefinition* definition, OdUInt32 width, OdUInt32 height,
                         OdUInt32 backgroundColor, const OdPdfUnderlayDisplaySettings& settings,
                         OdGiRasterImagePtr& image);

// The size in points (1/72 inch) of the definition's page. Results as
// odPdfRenderPage's for the file, the page and the item name.
OdResult odPdfPageSize(const OdString& fileName, const OdString& itemName, double& width, double& height);
