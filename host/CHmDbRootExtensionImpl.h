#pragma once

// The drawing-root hook: TrueType faces answered from the face database
// (CHmTTFDatabase); texts drawn and fallback faces chosen by the text engine
// (CHmTextEngine), whose exceptions pass through.

#include "drawing/CHmHookInterfaces.h"

class CHmTextEngine;

class CHmDbRootExtensionImpl : public CHmDbRootExtension
{
public:
    ~CHmDbRootExtensionImpl() override = default;

    // The face index of a face of a collection (".ttc"); 0 for any other
    // file, without a face database, or when no face of that file matches.
    int32_t GetTrueTypeFaceIndex(const OdString& fileName, const OdTtfDescriptor& descriptor) override;
    // The file of the face a descriptor names. A descriptor without a file
    // name whose typeface is a file name ("simsun.ttc", "simsun") is looked
    // for by that file. out gets the face's names, and, when the descriptor
    // named no file, its bold, italic and pitch and family. path is empty for
    // a face that exists but whose file is unknown.
    bool FindTrueTypeFileByName(const OdTtfDescriptor& in, OdTtfDescriptor& out, OdString& path) override;
    bool DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& direction,
                  const OdGeVector3d& upVector, const OdChar* text, int32_t length, bool raw,
                  const OdGiTextStyle* style, const OdGeVector3d* extrusion) override;
    bool DrawTextCommon(OdGiCommonDraw* draw, OdGePoint3d& position, const OdChar* text, int32_t length,
                        const OdGiTextStyle* style, uint32_t flags) override;
    CHmTextEngine* GetTextEngine() override;
    bool GetFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                         OdTtfDescriptor& fallback) override;
};
