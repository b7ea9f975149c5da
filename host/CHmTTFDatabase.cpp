/*
 * Builds a list of font faces by reading the tables of TrueType and OpenType files directly, and
 * answers lookups by descriptor from that list. The first call of faces or findByDescriptor runs
 * load, which walks the folders, passes font files to readFontFile and then adds the families that
 * Qt knows but no file supplied. readFontFile maps a file into memory, and ReadFace takes names,
 * style and pitch from it through the bounds-checked reads of Bytes. Lookups return pointers into
 * the list, so they last only as long as the database, which setInstance can replace.
 */
#include "host/CHmTTFDatabase.h"

#include "drawing/HmRegularFile.h"

#include "kernel/CHmUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QSet>
#include <QStandardPaths>

namespace {

// Collections past this many faces are taken as damaged.
const uint32_t kMaxFaces = 256;

// Logical-font pitch and family values.
const uint8_t kFixedPitch = 1;
const uint8_t kVariablePitch = 2;
const uint8_t kFamilyRoman = 0x10;
const uint8_t kFamilySwiss = 0x20;
const uint8_t kFamilyModern = 0x30;
const uint8_t kFamilyScript = 0x40;
const uint8_t kFamilyDecorative = 0x50;

// Big-endian reads that answer 0 past the end, so a damaged file gives
// empty names instead of reading out of bounds.
class Bytes
{
public:
    Bytes(const uchar* data, qint64 size) : m_data(data), m_size(size) {}
    // Offsets in these files have at most 32 bits, so the 64-bit sum cannot overflow even when a
    // damaged file holds the largest values.
    bool has(qint64 offset, qint64 length) const { return offset >= 0 && length >= 0 && offset + length <= m_size; }
    uint16_t u16(qint64 offset) const
    {
        return has(offset, 2) ? uint16_t((m_data[offset] << 8) | m_data[offset + 1]) : 0;
    }
    uint32_t u32(qint64 offset) const
    {
        // All four bytes are checked at once, so a value cut by the end of the file reads as 0 and
        // not as half a number.
        return has(offset, 4) ? (uint32_t(u16(offset)) << 16) | u16(offset + 2) : 0;
    }
    uint8_t u8(qint64 offset) const { return has(offset, 1) ? m_data[offset] : 0; }
    // Unlike the reads above this checks nothing; call has for the full length first, as Name
    // does.
    const uchar* at(qint64 offset) const { return m_data + offset; }

private:
    const uchar* m_data;
    qint64 m_size;
};

// Packs a four-letter name in the byte order u32 reads, so "name" becomes 0x6E616D65 and the two
// compare as numbers. The array type rejects a literal of another length when compiling.
uint32_t Tag(const char (&name)[5])
{
    return (uint32_t(uchar(name[0])) << 24) | (uint32_t(uchar(name[1])) << 16) | (uint32_t(uchar(name[2])) << 8)
           | uchar(name[3]);
}

// The offset of a table of the face whose directory starts at face; -1 when
// it has none.
qint64 FindTable(const Bytes& bytes, qint64 face, uint32_t tag)
{
    const uint16_t count = bytes.u16(face + 4);
    for (uint16_t i = 0; i < count; ++i) {
        // The directory has a 12-byte header and 16-byte records, so the third record of a face at
        // 0 starts at 12 + 2 * 16 = 44. A damaged count ends the search at the first record past
        // the end of the file.
        const qint64 record = face + 12 + qint64(i) * 16;
        if (!bytes.has(record, 16))
            return -1;
        // The table offset counts from the start of the file, even inside a collection, so face is
        // not added to it. It is returned unchecked; reads through it answer 0 if it lies outside.
        if (bytes.u32(record) == tag)
            return bytes.u32(record + 8);
    }
    return -1;
}

// A name of the naming table: the Windows (Unicode) record in US English
// first, then any Windows record, then a Macintosh Roman one.
QString Name(const Bytes& bytes, qint64 table, uint16_t nameId)
{
    if (table < 0)
        return QString();
    const uint16_t count = bytes.u16(table + 2);
    // String offsets in the records count from this storage area, not from the table or the file.
    const qint64 strings = table + bytes.u16(table + 4);
    int best = -1;
    qint64 bestRecord = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const qint64 record = table + 6 + qint64(i) * 12;
        if (!bytes.has(record, 12) || bytes.u16(record + 6) != nameId)
            continue;
        const uint16_t platform = bytes.u16(record);
        const uint16_t language = bytes.u16(record + 4);
        int rank = -1;
        if (platform == 3)
            rank = language == 0x409 ? 3 : 2;
        else if (platform == 1 && bytes.u16(record + 2) == 0)
            rank = 1;
        // The strict comparison keeps the first of equally ranked records and drops those of other
        // platforms, whose rank stays -1. A German Windows record (0x407) ranks 2 and gives way to
        // a later US English one with 3.
        if (rank > best) {
            best = rank;
            bestRecord = record;
        }
    }
    if (best < 0)
        return QString();
    const qint64 length = bytes.u16(bestRecord + 8);
    const qint64 offset = strings + bytes.u16(bestRecord + 10);
    if (!bytes.has(offset, length))
        return QString();
    if (best >= 2) {
        QString text;
        // Windows names are big-endian UTF-16, one QChar per two bytes. An odd last byte is
        // dropped: a length of 9 gives 4 units.
        for (qint64 i = 0; i + 1 < length; i += 2)
            text.append(QChar(bytes.u16(offset + i)));
        return text;
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.at(offset)), length);
}

// Joins the pitch in the low bits with the family in the high ones; either table offset may be -1
// for a missing table. A proportional face of kind 2 with serif 11 gives 0x20 | 2 = 0x22, and a
// fixed one without a description block gives 0x30 | 1 = 0x31.
uint8_t PitchAndFamily(const Bytes& bytes, qint64 os2, qint64 post)
{
    const bool fixed = post >= 0 && bytes.u32(post + 12) != 0;
    uint8_t family = 0;
    if (os2 >= 0) {
        // The classification numbers of the face's description block.
        const uint8_t kind = bytes.u8(os2 + 32);
        const uint8_t serif = bytes.u8(os2 + 33);
        const uint8_t proportion = bytes.u8(os2 + 35);
        if (kind == 2)
            family = proportion == 9 ? kFamilyModern : (serif >= 11 && serif <= 13 ? kFamilySwiss : kFamilyRoman);
        else if (kind == 3)
            family = kFamilyScript;
        else if (kind == 4 || kind == 5)
            family = kFamilyDecorative;
    }
    // The fixed-pitch flag supplies a family only where the classification gave none; a family
    // already found is kept.
    if (fixed && family == 0)
        family = kFamilyModern;
    return uint8_t(family | (fixed ? kFixedPitch : kVariablePitch));
}

// Fills style from the face whose directory starts at face. On false the style may be partly
// filled, so the caller must discard it.
bool ReadFace(const Bytes& bytes, qint64 face, CHmTTFStyle& style)
{
    const uint32_t version = bytes.u32(face);
    // A collection offset past the end of the file reads as version 0 and is refused here.
    if (version != 0x00010000 && version != Tag("OTTO") && version != Tag("true"))
        return false;
    const qint64 name = FindTable(bytes, face, Tag("name"));
    style.family = Name(bytes, name, 1);
    style.styleName = Name(bytes, name, 2);
    if (style.family.isEmpty())
        return false;
    const qint64 os2 = FindTable(bytes, face, Tag("OS/2"));
    const qint64 head = FindTable(bytes, face, Tag("head"));
    if (os2 >= 0) {
        // The two tables order their bits differently: here bit 0 is italic and bit 5 bold, so
        // 0x21 means both, while in macStyle bit 0 is bold and bit 1 italic.
        const uint16_t selection = bytes.u16(os2 + 62);
        style.italic = (selection & 0x01) != 0;
        style.bold = (selection & 0x20) != 0;
    } else if (head >= 0) {
        const uint16_t macStyle = bytes.u16(head + 44);
        style.bold = (macStyle & 0x01) != 0;
        style.italic = (macStyle & 0x02) != 0;
    }
    style.pitchAndFamily = PitchAndFamily(bytes, os2, FindTable(bytes, face, Tag("post")));
    return true;
}

bool IsFontFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("ttf") || suffix == QLatin1String("ttc") || suffix == QLatin1String("otf");
}

// The order matters: load keeps it in the face list, and findByDescriptor takes the first match,
// so a face in the application's own Fonts folder wins over an equal one elsewhere. The standard
// locations can name the same folder twice, hence the removal of duplicates.
QStringList DefaultFolders()
{
    QStringList folders;
    folders << QDir::cleanPath(CHmUtils::applicationDirPath().qstring() + QStringLiteral("/../Fonts"));
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(QStringLiteral("fonts"));
    folders << QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders.removeDuplicates();
    return folders;
}

// Returns the owning pointer by reference, so that instance can fill it and setInstance can
// replace it.
std::unique_ptr<CHmTTFDatabase>& Instance()
{
    static std::unique_ptr<CHmTTFDatabase> database;
    return database;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Qt's font database and font matching exist only in a GUI application.
bool HasFontSystem()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

// ---- CHmTTFStyle ----

QString CHmTTFStyle::fileNameForDescriptor() const
{
    return fontFilePath.isEmpty() ? QString() : QFileInfo(fontFilePath).fileName();
}

bool CHmTTFStyle::isFromFile(const QString& fileName) const
{
    if (fontFilePath.isEmpty() || fileName.isEmpty())
        return false;
    const QFileInfo own(fontFilePath);
    const QFileInfo asked(fileName);
    // A name without a suffix is compared with the base name, so "arial" finds "Arial.ttf"; with a
    // suffix the whole name must agree. Folders are ignored on both sides.
    if (asked.suffix().isEmpty())
        return SameName(own.completeBaseName(), asked.fileName());
    return SameName(own.fileName(), asked.fileName());
}

bool CHmTTFStyle::supportsCharacter(char32_t character) const
{
    return supportsCharacters({character});
}

bool CHmTTFStyle::supportsCharacters(const std::vector<char32_t>& characters) const
{
    if (!HasFontSystem())
        return false;
    QRawFont raw;
    // Loading from a file gives its first face, so only face 0 can be reached this way.
    if (!fontFilePath.isEmpty() && faceIndex == 0) {
        raw.loadFromFile(fontFilePath, 12.0, QFont::PreferDefaultHinting);
    } else {
        // A face of a collection past the first, or one without a file, is
        // reached through Qt's font matching by family and style; a face Qt
        // matches to another family is not this one.
        QFont font(family);
        font.setBold(bold);
        font.setItalic(italic);
        font.setPixelSize(12);
        raw = QRawFont::fromFont(font);
        if (raw.isValid() && !SameName(raw.familyName(), family))
            return false;
    }
    if (!raw.isValid())
        return false;
    // One missing character makes the answer false; an empty list gives true once the font is
    // valid.
    for (char32_t c : characters)
        if (!raw.supportsCharacter(uint(c)))
            return false;
    return true;
}

// ---- CHmTTFDatabase ----

CHmTTFDatabase::CHmTTFDatabase(QStringList folders, bool withInstalledFamilies)
    : m_folders(std::move(folders)), m_withInstalledFamilies(withInstalledFamilies)
{
}

// Creates the default database on first use, and again after setInstance was given a null pointer.
CHmTTFDatabase* CHmTTFDatabase::instance()
{
    std::unique_ptr<CHmTTFDatabase>& database = Instance();
    if (!database)
        database = std::make_unique<CHmTTFDatabase>(DefaultFolders());
    return database.get();
}

// The former database is destroyed here, so styles and pointers obtained from it must no longer be
// used.
void CHmTTFDatabase::setInstance(std::unique_ptr<CHmTTFDatabase> database)
{
    Instance() = std::move(database);
}

std::vector<CHmTTFStyle> CHmTTFDatabase::readFontFile(const QString& path)
{
    std::vector<CHmTTFStyle> styles;
    QFile file;
    if (!HmRegularFile::Open(file, path, QIODevice::ReadOnly))
        return styles;
    const qint64 size = file.size();
    const uchar* data = file.map(0, size);
    if (!data)
        return styles;
    const Bytes bytes(data, size);
    std::vector<qint64> faces;
    if (bytes.u32(0) == Tag("ttcf")) {
        const uint32_t count = bytes.u32(8);
        // The face offsets follow a 12-byte header, four bytes each: the third is at 12 + 2 * 4 =
        // 20. The limit keeps a damaged count from growing the list without bound.
        for (uint32_t i = 0; i < count && i < kMaxFaces; ++i)
            faces.push_back(bytes.u32(12 + qint64(i) * 4));
    } else {
        faces.push_back(0);
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        CHmTTFStyle style;
        style.fontFilePath = QFileInfo(path).absoluteFilePath();
        // The index is the position in the collection, so it stays right for later faces when an
        // earlier one is refused.
        style.faceIndex = int32_t(i);
        if (ReadFace(bytes, faces[i], style))
            styles.push_back(std::move(style));
    }
    // The names were copied into QStrings, so no style refers to the mapping any more.
    file.unmap(const_cast<uchar*>(data));
    return styles;
}

void CHmTTFDatabase::load()
{
    if (m_loaded)
        return;
    // Set before the scan, so the folders are read once per database; fonts installed later are
    // not seen.
    m_loaded = true;
    QSet<QString> seenFiles;
    QSet<QString> familiesWithFiles;
    for (const QString& folder : m_folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            // The canonical path resolves links, so a file reached through a link or through
            // overlapping folders is read once.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (!IsFontFile(path) || seenFiles.contains(canonical))
                continue;
            seenFiles.insert(canonical);
            for (CHmTTFStyle& style : readFontFile(path)) {
                familiesWithFiles.insert(style.family.toLower());
                m_faces.push_back(std::move(style));
            }
        }
    }
    if (!m_withInstalledFamilies || !HasFontSystem())
        return;
    for (const QString& family : QFontDatabase::families()) {
        // Families already read from files are left out, compared in lower case, so that the same
        // face is not listed twice.
        if (familiesWithFiles.contains(family.toLower()) || QFontDatabase::isPrivateFamily(family))
            continue;
        // Qt tells only whether a family is fixed: such a family gets 0x31, the others variable
        // pitch with no family bits.
        const uint8_t pitch = QFontDatabase::isFixedPitch(family) ? uint8_t(kFixedPitch | kFamilyModern)
                                                                   : kVariablePitch;
        for (const QString& styleName : QFontDatabase::styles(family)) {
            CHmTTFStyle style;
            // No file path is set, so isFromFile is false for these faces and supportsCharacters
            // takes the font matching route.
            style.family = family;
            style.styleName = styleName;
            style.bold = QFontDatabase::bold(family, styleName);
            style.italic = QFontDatabase::italic(family, styleName);
            style.pitchAndFamily = pitch;
            m_faces.push_back(std::move(style));
        }
    }
}

const std::vector<CHmTTFStyle>& CHmTTFDatabase::faces()
{
    load();
    return m_faces;
}

// Gathers candidates by file name, or by typeface when no file is named, then chooses among them
// by style. Returns null when nothing was gathered, or when exactStyle is set and no candidate has
// the asked weight and slant.
const CHmTTFStyle* CHmTTFDatabase::findByDescriptor(const OdTtfDescriptor& descriptor, bool exactStyle)
{
    load();
    const QString typeface = descriptor.typeface().qString();
    const QString fileName = descriptor.fileName().qString();
    std::vector<const CHmTTFStyle*> candidates;
    if (!fileName.isEmpty()) {
        std::vector<const CHmTTFStyle*> ofFile;
        for (const CHmTTFStyle& style : m_faces)
            if (style.isFromFile(fileName))
                ofFile.push_back(&style);
        for (const CHmTTFStyle* style : ofFile)
            if (SameName(style->family, typeface))
                candidates.push_back(style);
        // A typeface the file does not contain is overruled by the file name, so all its faces
        // stand. If no face comes from that file the list remains empty; the typeface alone is not
        // tried.
        if (candidates.empty())
            candidates = ofFile;
    } else if (!typeface.isEmpty()) {
        for (const CHmTTFStyle& style : m_faces)
            if (SameName(style.family, typeface))
                candidates.push_back(&style);
    }
    const bool bold = descriptor.isBold();
    const bool italic = descriptor.isItalic();
    for (const CHmTTFStyle* style : candidates)
        if (style->bold == bold && style->italic == italic)
            return style;
    if (exactStyle || candidates.empty())
        return nullptr;
    // Without an exact match the plain face is preferred, then the first gathered. Asked for bold
    // italic in a family with regular and bold, this gives the regular.
    for (const CHmTTFStyle* style : candidates)
        if (!style->bold && !style->italic)
            return style;
    return candidates.front();
}
