#include "host/CHmTextEngine.h"

#include "host/CHmTTFDatabase.h"

#include <QString>

#include <vector>

namespace {

const uint32_t kStyleBits = (1u << 24) | (1u << 25) | 0xFFu;

std::vector<char32_t> Characters(const OdChar* text, int32_t length)
{
    std::vector<char32_t> characters;
    if (!text)
        return characters;
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    const QString string = QString::fromUtf16(text, length);
    for (uint c : string.toUcs4())
        characters.push_back(char32_t(c));
    return characters;
}

} // namespace

CHmTextEngine& CHmTextEngine::Instance()
{
    static CHmTextEngine engine;
    return engine;
}

bool CHmTextEngine::getFallbackFont(const OdTtfDescriptor& font, const OdChar* text, int32_t length,
                                    OdTtfDescriptor& fallback)
{
    CHmTTFDatabase* database = CHmTTFDatabase::instance();
    std::vector<char32_t> missing = Characters(text, length);
    if (!database || missing.empty())
        return false;
    // Only what the font lacks needs another face; a font not known lacks
    // everything.
    if (const CHmTTFStyle* own = database->findByDescriptor(font, false)) {
        std::vector<char32_t> lacking;
        for (char32_t c : missing)
            if (!own->supportsCharacter(c))
                lacking.push_back(c);
        missing.swap(lacking);
        if (missing.empty())
            return false;
    }
    const std::vector<CHmTTFStyle>& faces = database->faces();
    const CHmTTFStyle* found = nullptr;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (const CHmTTFStyle& face : faces) {
            const bool sameStyle = face.bold == font.isBold() && face.italic == font.isItalic();
            if ((pass == 0) != sameStyle)
                continue;
            if (face.supportsCharacters(missing)) {
                found = &face;
                break;
            }
        }
    }
    if (!found)
        return false;
    OdTtfDescriptor result(OdString(found->family), OdString(found->fileNameForDescriptor()),
                           (font.flags() & ~kStyleBits) | found->pitchAndFamily);
    result.setBold(found->bold);
    result.setItalic(found->italic);
    fallback = result;
    return true;
}
