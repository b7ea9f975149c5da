#pragma once

// OLE2FRAME: an object of another program embedded in the drawing: its
// compound-document data (kept as binary groups) and the frame it is shown
// in. The file keeps two corners of the frame (upper left and lower right),
// so the frame is upright in the plane it lies in.
//
// There is no OLE server here: getItemHandler is null.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

class OdStreamBuf;

// The four corners of a frame.
struct OdRectangle3d
{
    OdGePoint3d upLeft;
    OdGePoint3d upRight;
    OdGePoint3d lowLeft;
    OdGePoint3d lowRight;
};

// Serves an embedded object; none is ever made here.
class OdOleItemHandler : public OdRxObject
{
};
typedef OdSmartPtr<OdOleItemHandler> OdOleItemHandlerPtr;

class OdDbOle2Frame : public OdDbGroupView<OdDbEntity>
{
    ODRX_DECLARE_MEMBERS(OdDbOle2Frame);

public:
    static constexpr const char* kMarker = "AcDbOle2Frame";

    enum Type { kUnknown = 0, kLink = 1, kEmbedded = 2, kStatic = 3 };

    // The corners from the upper left and lower right ones.
    void position(OdRectangle3d& rectangle) const;
    // Keeps the upper left and lower right corners.
    void setPosition(const OdRectangle3d& rectangle);
    OdOleItemHandler* getItemHandler() const { return nullptr; }
    // Reads size bytes from the stream as the object's data.
    void setCompoundDocument(OdUInt32 size, OdStreamBuf& stream);
    // Writes the object's data to the stream.
    void getCompoundDocument(OdStreamBuf& stream) const;
    OdUInt32 getCompoundDocumentDataSize() const;
    QByteArray compoundDocument() const;
    Type getType() const;
    // The name of the object's kind, as its program gives it.
    OdString userType() const;
    void setUserType(const OdString& type);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbOle2Frame> OdDbOle2FramePtr;
