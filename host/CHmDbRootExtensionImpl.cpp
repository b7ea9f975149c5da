/*
 * Answers font questions by matching descriptors to styles of the face database, and passes text
 * drawing and fallback choice straight to the text engine. Both lookups try the descriptor as
 * given and then retry with a changed copy: the index lookup puts the file name in as typeface,
 * the file lookup puts the typeface in as file name. Nothing is kept between calls.
 */
#include "host/CHmDbRootExtensionImpl.h"

#include "host/CHmTTFDatabase.h"
#include "host/CHmTextEngine.h"

namespace {

// Style bits of a descriptor's flags, above the low byte that takes pitch and family.
const uint32_t kItalicBit = 1u << 24;
const uint32_t kBoldBit = 1u << 25;

} // namespace

int32_t CHmDbRootExtensionImpl::GetTrueTypeFaceIndex(const OdString& fileName, const OdTtfDescriptor& descriptor)
{
    const QString name = fileName.qString();
    if (name.right(4).compare(QLatin1String(".TTC"), Qt::CaseInsensitive) != 0)
        return 0;
    CHmTTFDatabase* database = CHmTTFDatabase::instance();
    if (!database)
        return 0;
    // A match from another file is refused, because its index would pick a wrong face in this
    // collection.
    const CHmTTFStyle* style = database->findByDescriptor(descriptor, true);
    if (style && style->isFromFile(name))
        return style->faceIndex;
    // The drawing may name the collection where the face name belongs.
    OdTtfDescriptor byFile(descriptor);
    byFile.setTypeFace(fileName);
    style = database->findByDescriptor(byFile, true);
    if (style && style->isFromFile(name))
        return style->faceIndex;
    // 0 is also the index of a collection's first face, so a caller cannot tell a miss from that
    // answer.
    return 0;
}

bool CHmDbRootExtensionImpl::FindTrueTypeFileByName(const OdTtfDescriptor& in, OdTtfDescriptor& out, OdString& path)
{
    CHmTTFDatabase* database = CHmTTFDatabase::instance();
    if (!database)
        return false;
    const CHmTTFStyle* style = database->findByDescriptor(in, false);
    if (!style) {
        if (!in.fileName().isEmpty() || in.typeface().isEmpty())
            return false;
        // A typeface that is a file name: "simsun.ttc" is looked for as the
        // file simsun, a name without a dot as a file of that name.
        const QString typeface = in.typeface().qString();
        OdTtfDescriptor byFile(in);
        if (!typeface.contains(QLatin1Char('.'))) {
            byFile.setFileName(in.typeface());
        } else {
            // "simsun.ttc" has 10 characters, so the first 6 are kept. Any other ending leaves the
            // file name empty, and the search ends below.
            const QString ending = typeface.right(4).toUpper();
            if (ending == QLatin1String(".TTF") || ending == QLatin1String(".TTC"))
                byFile.setFileName(OdString(typeface.left(typeface.size() - 4)));
        }
        if (byFile.fileName().isEmpty())
            return false;
        style = database->findByDescriptor(byFile, false);
        if (!style)
            return false;
    }
    // Both are read before out is written, since in and out may be the same object.
    const bool namedFile = !in.fileName().isEmpty();
    const uint32_t flags = in.flags();
    if (&out != &in)
        out = in;
    out.setTypeFace(OdString(style->faceNameForDescriptor()));
    out.setFileName(OdString(style->fileNameForDescriptor()));
    if (!namedFile) {
        // For a bold upright face bit 25 is set and bit 24 stays clear; flags outside the cleared
        // bits keep the caller's values.
        uint32_t styled = flags & ~(kBoldBit | kItalicBit | 0xFFu);
        if (style->bold)
            styled |= kBoldBit;
        if (style->italic)
            styled |= kItalicBit;
        out.setFlags(styled | style->pitchAndFamily);
    }
    path = OdString(style->fontFilePath);
    return true;
}

bool CHmDbRootExtensionImpl::DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                                      const OdGeVector3d& direction, const OdGeVector3d& upVector,
                                      const OdChar* text, int32_t length, bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion)
{
    return CHmTextEngine::drawText(geometry, position, direction, upVector, text, length, raw, style, extrusion);
}

bool CHmDbRootExtensionImpl::DrawTextCommon(OdGiCommonDraw* draw, OdGePoint3d& position, const OdChar* text,
                                            int32_t length, const OdGiTextStyle* style, uint32_t flags)
{
    return CHmTextEngine::drawText(draw, position, text, length, style, flags);
}

CHmTextEngine* CHmDbRootExtensionImpl::GetTextEngine()
{
    return &CHmTextEngine::Instance();
}

bool CHmDbRootExtensionImpl::GetFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                             OdTtfDescriptor& fallback)
{
    return CHmTextEngine::getFallbackFont(font, text, length, fallback);
}
