#pragma once

// The drawing-root hook: TrueType faces answered from the face database
// (CHmTTFDatabase) and the text engine's fallback faces.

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
    bool GetFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                         OdTtfDescriptor& fallback) override;

    CHmTextEngine& GetTextEngine();
};
