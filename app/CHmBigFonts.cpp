/*
 * Holds a fixed table pairing big font file names with code pages, registers each pair with
 * OdCharMapper, and hands out the same table, with its entry count, to callers that want to read
 * it without copying.
 */
#include "app/CHmBigFonts.h"

#include "drawing/OdCharMapper.h"

namespace {

const CHmBigFontCodePage kBigFonts[] = {
    {"kanji-j1.shx", CP_ANSI_932},   {"kanji-j2.shx", CP_ANSI_932}, {"chineset.shx", CP_ANSI_950},
    {"fssim.shx", CP_ANSI_936},      {"kshp.shx", CP_ANSI_949},     {"big_font.shx", CP_ANSI_950},
    {"japanese.shx", CP_ANSI_932},   {"visiojp.shx", CP_ANSI_932},  {"ivextfont2.shx", CP_ANSI_932},
    {"@ivextfont2.shx", CP_ANSI_932},
};

} // namespace

const CHmBigFontCodePage* HmBigFontCodePages(size_t& count)
{
    count = sizeof(kBigFonts) / sizeof(kBigFonts[0]);
    return kBigFonts;
}

void RegisterBigFontCodePages()
{
    for (const CHmBigFontCodePage& font : kBigFonts)
        OdCharMapper::addBigFontWithCodepage(OdString(font.fileName), font.codePage);
}
