// TrueType faces read from font files (collections included), looked up by
// descriptor, and the drawing-root hook's answers built on them: the face
// index in a collection, the file of a face named by typeface or file, and
// the fallback face for characters a font lacks.

#include "host/CHmDbRootExtensionImpl.h"
#include "host/CHmTTFDatabase.h"
#include "host/CHmTextEngine.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Style bits in a descriptor's flags. They lie well above the low byte, which carries pitch and
// family.
const uint32_t kItalic = 1u << 24;
const uint32_t kBold = 1u << 25;

// The few properties of a face that Tables() writes into its font tables.
struct FakeFace
{
    const char* family;
    const char* style;
    bool bold;
    bool italic;
    bool fixed;
    uint8_t serifStyle; // 11: sans serif, 2: serif
};

// Font files store numbers with the high byte first, whatever the machine does: 0x0409 becomes 04
// 09.
void Put16(QByteArray& b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v & 0xFFFF));
}

// Overwrites two bytes in place, so the array must already reach past at + 1.
void Set16(QByteArray& b, int at, uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xFF);
}

// Builds the three tables that describe a face: its names, its style and its pitch. There are no
// glyphs, so these faces serve for lookup but not for drawing.
std::vector<std::pair<const char*, QByteArray>> Tables(const FakeFace& face)
{
    QByteArray name;
    const QString strings[] = {QString::fromLatin1(face.family), QString::fromLatin1(face.style)};
    Put16(name, 0);
    Put16(name, 2);
    // The strings start after the 6-byte header and two 12-byte records, at byte 30.
    Put16(name, 6 + 2 * 12);
    uint16_t offset = 0;
    for (uint16_t id = 1; id <= 2; ++id) {
        // Lengths and offsets count bytes, two for each UTF-16 unit. "SimSun" takes 12, so the
        // style string begins at offset 12.
        const uint16_t length = uint16_t(strings[id - 1].size() * 2);
        // One name record: Windows platform, Unicode encoding, US English, then the name id, 1 for
        // the family and 2 for the style.
        for (uint16_t v : {uint16_t(3), uint16_t(1), uint16_t(0x409), id, length, offset})
            Put16(name, v);
        offset = uint16_t(offset + length);
    }
    // The strings must follow in the order of the records, since the offsets above were added up
    // that way.
    for (const QString& s : strings)
        for (QChar c : s)
            Put16(name, c.unicode());
    QByteArray os2(78, '\0');
    // The selection bits of the table: bit 0 marks italic, bit 5 bold.
    Set16(os2, 62, uint16_t((face.italic ? 0x01 : 0) | (face.bold ? 0x20 : 0)));
    os2[32] = 2; // Latin text
    os2[33] = char(face.serifStyle);
    // The proportion digit of the PANOSE numbers that start at byte 32; 9 stands for monospaced.
    os2[35] = face.fixed ? 9 : 3;
    QByteArray post(32, '\0');
    // The last byte of the four-byte fixed-pitch field, so with the high byte first the field
    // reads 1.
    post[15] = face.fixed ? 1 : 0;
    // Sorted by tag, as a font's table directory requires; capitals come before small letters.
    return {{"OS/2", os2}, {"name", name}, {"post", post}};
}

// A font file of the faces: a collection when there are several.
QByteArray FontFile(const std::vector<FakeFace>& faces)
{
    const bool collection = faces.size() > 1;
    // The collection header is 12 bytes plus one 4-byte offset for each face, so 20 for two faces.
    // A single face has none and starts with its own directory.
    const int headerSize = collection ? 12 + 4 * int(faces.size()) : 0;
    // A 12-byte header and one 16-byte entry for each of the three tables. This has to change
    // along with the number of tables that Tables() returns.
    const int directorySize = 12 + 3 * 16;
    // Table offsets count from the start of the file, in a collection too. With two faces the
    // first table lies at 20 + 2 * 60 = 140.
    int tableAt = headerSize + directorySize * int(faces.size());
    QByteArray head;
    if (collection) {
        head.append("ttcf");
        Put32(head, 0x00010000);
        Put32(head, uint32_t(faces.size()));
        // Tells where each face's directory begins: at 20 and 80 for two faces.
        for (size_t i = 0; i < faces.size(); ++i)
            Put32(head, uint32_t(headerSize + directorySize * int(i)));
    }
    QByteArray directories;
    QByteArray tables;
    for (const FakeFace& face : faces) {
        const auto own = Tables(face);
        Put32(directories, 0x00010000);
        Put16(directories, uint16_t(own.size()));
        Put16(directories, 0);
        Put16(directories, 0);
        Put16(directories, 0);
        for (const auto& [tag, data] : own) {
            directories.append(tag, 4);
            // The checksum is left at zero.
            Put32(directories, 0);
            Put32(directories, uint32_t(tableAt));
            Put32(directories, uint32_t(data.size()));
            tables.append(data);
            tableAt += int(data.size());
        }
    }
    // The offsets were computed for exactly this order of the parts.
    return head + directories + tables;
}

// Gives each test a folder of small font files and a font database over that folder, so the
// results do not depend on the fonts installed.
class TrueTypeFaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = OrlixTest::MakeFolder("truetype-faces");
        // Two faces in one file, which makes it a collection; NSimSun has index 1 and is the
        // fixed-pitch one.
        Write("simsun.ttc", {{"SimSun", "Regular", false, false, false, 2}, {"NSimSun", "Regular", false, false, true, 2}});
        Write("sub/face.ttf", {{"Face Sans", "Bold", true, false, false, 11}});
        // The ending in capitals checks that font files are recognised whatever its case.
        Write("face-i.TTF", {{"Face Sans", "Italic", false, true, false, 11}});
        // The content is a well-formed font, so only the file's ending can keep it out of the
        // database.
        Write("notes.txt", {{"Not A Font", "Regular", false, false, false, 2}});
        // The second argument leaves out the installed faces; the fallback test passes true to get
        // them.
        CHmTTFDatabase::setInstance(std::make_unique<CHmTTFDatabase>(QStringList{folder}, false));
    }
    // The instance is shared by the whole program, so it is dropped here to keep this folder's
    // faces out of later tests.
    void TearDown() override { CHmTTFDatabase::setInstance(nullptr); }

    void Write(const QString& name, const std::vector<FakeFace>& faces)
    {
        const QString path = QDir(folder).filePath(name);
        // The name may lead into a subfolder, as "sub/face.ttf" does, and opening a file does not
        // create its folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FontFile(faces));
    }

    QString folder;
};

TEST_F(TrueTypeFaces, FacesOfFilesAndCollectionsAreRead)
{
    const auto faces = CHmTTFDatabase::readFontFile(QDir(folder).filePath("simsun.ttc"));
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].family, QStringLiteral("SimSun"));
    EXPECT_EQ(faces[1].family, QStringLiteral("NSimSun"));
    EXPECT_EQ(faces[1].faceIndex, 1);
    EXPECT_EQ(faces[0].pitchAndFamily, 0x12); // variable pitch, serif
    // Both faces have serif style 2, so for the second one the fixed pitch decides the family,
    // ahead of the serifs.
    EXPECT_EQ(faces[1].pitchAndFamily, 0x31); // fixed pitch, modern
    EXPECT_EQ(faces[1].fileNameForDescriptor(), QStringLiteral("simsun.ttc"));
    // Files that are no font, damaged or cut short, give no face.
    QFile cut(QDir(folder).filePath("cut.ttf"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The directory of a single face takes 60 bytes, so 40 end inside its second entry, before
    // that table's length.
    cut.write(FontFile({{"Cut", "Regular", false, false, false, 2}}).left(40));
    cut.close();
    EXPECT_TRUE(CHmTTFDatabase::readFontFile(cut.fileName()).empty());
    EXPECT_TRUE(CHmTTFDatabase::readFontFile(QDir(folder).filePath("missing.ttf")).empty());
    // Three files of fonts in the folder and below it; the text file is not read.
    EXPECT_EQ(CHmTTFDatabase::instance()->faces().size(), 4u);
}

// Names and files match in any case, and a file may be given without its ending. A named file
// outweighs the family: SimSun asked for in face.ttf gives Face Sans. An exact search needs the
// same style, while the other kind settles for a near one.
TEST_F(TrueTypeFaces, DescriptorsFindFacesByFamilyFileAndStyle)
{
    const struct
    {
        const char* name;
        const char* typeface;
        const char* file;
        uint32_t flags;
        bool exact;
        const char* family; // null: nothing found
        int index;
    } cases[] = {
        {"family and style", "face sans", "", kBold, true, "Face Sans", 0},
        {"style that no face has, exact", "Face Sans", "", kBold | kItalic, true, nullptr, 0},
        {"style that no face has, closest", "Face Sans", "", kItalic, false, "Face Sans", 0},
        {"face of a collection by file", "NSimSun", "SIMSUN.TTC", 0, true, "NSimSun", 1},
        {"file without extension", "NSimSun", "simsun", 0, true, "NSimSun", 1},
        {"typeface that is no family of the file", "simsun.ttc", "simsun", 0, false, "SimSun", 0},
        {"family in another file than named", "SimSun", "face.ttf", kBold, true, "Face Sans", 0},
        {"unknown family", "Nowhere", "", 0, false, nullptr, 0},
        {"no names", "", "", 0, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CHmTTFStyle* style = CHmTTFDatabase::instance()->findByDescriptor(
            OdTtfDescriptor(OdString(c.typeface), OdString(c.file), c.flags), c.exact);
        if (!c.family) {
            // An unmatched descriptor has to give null, not some default face.
            EXPECT_EQ(style, nullptr);
            continue;
        }
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->family, QString::fromLatin1(c.family));
        EXPECT_EQ(style->faceIndex, c.index);
    }
    const CHmTTFStyle* italic
        = CHmTTFDatabase::instance()->findByDescriptor(OdTtfDescriptor(OdString("Face Sans"), OdString(), kItalic), true);
    ASSERT_NE(italic, nullptr);
    // Both Face Sans faces have index 0, so only the file tells which of them was found.
    EXPECT_TRUE(italic->isFromFile(QStringLiteral("face-i.ttf")));
}

TEST_F(TrueTypeFaces, FaceIndexIsAskedOnlyForCollections)
{
    CHmDbRootExtensionImpl hook;
    const OdTtfDescriptor second(OdString("NSimSun"), OdString("simsun.ttc"));
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("simsun.ttc"), second), 1);
    // Folder and case do not matter; only the file's own name is compared.
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("C:/Fonts/SIMSUN.TTC"), second), 1);
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("simsun.ttf"), second), 0);
    // The bare word "ttc" has no dot, so it is not taken for a collection's ending.
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("ttc"), second), 0);
    // A face of another file is no face of this collection.
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("simsun.ttc"), OdTtfDescriptor(OdString("Face Sans"), OdString(), kBold)),
              0);
    // Without any known face the answer is 0 as well, the same value as for the first face or a
    // plain font file.
    CHmTTFDatabase::setInstance(std::make_unique<CHmTTFDatabase>(QStringList(), false));
    EXPECT_EQ(hook.GetTrueTypeFaceIndex(OdString("simsun.ttc"), second), 0);
}

TEST_F(TrueTypeFaces, FileOfAFaceNamedByTypefaceOrFile)
{
    // A bit outside both the style and the low byte, to show that unrelated flags are carried
    // over.
    const uint32_t kOtherBit = 1u << 12;
    // When the family alone picks the face, the low byte of the flags is replaced by the face's
    // own: 0x31 becomes 0x22, variable pitch and sans serif, while the italic bit and the other
    // bit remain. When the file is named too, the flags come back unchanged.
    const struct
    {
        const char* name;
        const char* typeface;
        const char* file;
        uint32_t flags;
        bool found;
        const char* outTypeface;
        const char* outFile;
        uint32_t outFlags;
    } cases[] = {
        {"collection named as typeface", "simsun.ttc", "", kOtherBit, true, "SimSun", "simsun.ttc", kOtherBit | 0x12},
        {"file name without dot", "simsun", "", 0, true, "SimSun", "simsun.ttc", 0x12},
        {"family takes the face's style", "Face Sans", "", kItalic | kOtherBit | 0x31, true, "Face Sans", "face-i.TTF",
         kItalic | kOtherBit | 0x22},
        {"named file keeps the flags", "Face Sans", "face.ttf", kItalic | 0x31, true, "Face Sans", "face.ttf",
         kItalic | 0x31},
        {"other ending", "simsun.fon", "", 0, false, "", "", 0},
        {"file named and nothing found", "simsun.ttc", "gone.ttf", 0, false, "", "", 0},
        {"no typeface", "", "", 0, false, "", "", 0},
    };
    CHmDbRootExtensionImpl hook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OdTtfDescriptor in(OdString(c.typeface), OdString(c.file), c.flags);
        // Filled with marker values, so a failed search that writes to its outputs is noticed.
        OdTtfDescriptor out(OdString("untouched"), OdString("untouched"), 7);
        OdString path(u"untouched");
        ASSERT_EQ(hook.FindTrueTypeFileByName(in, out, path), c.found);
        if (!c.found) {
            EXPECT_EQ(out.typeface().qString(), QStringLiteral("untouched"));
            EXPECT_EQ(path.qString(), QStringLiteral("untouched"));
            continue;
        }
        EXPECT_EQ(out.typeface().qString(), QString::fromLatin1(c.outTypeface));
        EXPECT_EQ(out.fileName().qString(), QString::fromLatin1(c.outFile));
        EXPECT_EQ(out.flags(), c.outFlags);
        EXPECT_EQ(QFileInfo(path.qString()).fileName(), QString::fromLatin1(c.outFile));
        // The descriptor carries just the file name; the full location comes back in the path.
        EXPECT_TRUE(QFileInfo(path.qString()).isAbsolute());
    }
    // In and out may be one descriptor.
    OdTtfDescriptor both(OdString("simsun.ttc"), OdString());
    OdString path;
    // The typeface goes in as a file name and comes out as the family, so the input must be read
    // before the output overwrites it.
    ASSERT_TRUE(hook.FindTrueTypeFileByName(both, both, path));
    EXPECT_EQ(both.typeface().qString(), QStringLiteral("SimSun"));
}

// Character coverage needs real glyphs: the faces installed with Qt's
// font database stand in.
TEST(TrueTypeFallback, AFaceIsChosenOnlyForWhatTheFontLacks)
{
    CHmTTFDatabase::setInstance(std::make_unique<CHmTTFDatabase>(QStringList(), true));
    const std::vector<CHmTTFStyle>& faces = CHmTTFDatabase::instance()->faces();
    const CHmTTFStyle* latin = nullptr;
    // Looks for an upright face of normal weight, because the descriptor built from it below
    // carries no style flags.
    for (const CHmTTFStyle& face : faces)
        if (!face.bold && !face.italic && face.supportsCharacter(U'A')) {
            // Points into the database's own list, so it is valid only until the instance is
            // replaced.
            latin = &face;
            break;
        }
    if (!latin) {
        // Skipping leaves the test at once, so the shared instance has to be cleared first.
        CHmTTFDatabase::setInstance(nullptr);
        GTEST_SKIP() << "no installed face with Latin letters";
    }
    const std::u16string text = u"AB";
    OdTtfDescriptor fallback(OdString("unchanged"), OdString());
    // The font has the characters: no fallback.
    EXPECT_FALSE(CHmTextEngine::getFallbackFont(OdTtfDescriptor(OdString(latin->family), OdString()), text.c_str(),
                                                -1, fallback));
    EXPECT_EQ(fallback.typeface().qString(), QStringLiteral("unchanged"));
    // A font that is nowhere lacks them all; a face that has them is chosen.
    ASSERT_TRUE(CHmTextEngine::getFallbackFont(OdTtfDescriptor(OdString("No Such Face"), OdString()), text.c_str(),
                                               int32_t(text.size()), fallback));
    // The answer is looked up again with an exact search, which shows that the descriptor by
    // itself is enough to find the face.
    const CHmTTFStyle* chosen = CHmTTFDatabase::instance()->findByDescriptor(fallback, true);
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->supportsCharacter(U'A'));
    EXPECT_TRUE(chosen->supportsCharacter(U'B'));
    // A character of a private plane no face has; an empty text needs nothing.
    const std::u16string privateUse = u"\U0010FFFD";
    EXPECT_FALSE(CHmTextEngine::getFallbackFont(OdTtfDescriptor(OdString("No Such Face"), OdString()),
                                                privateUse.c_str(), -1, fallback));
    EXPECT_FALSE(CHmTextEngine::getFallbackFont(OdTtfDescriptor(OdString("No Such Face"), OdString()), u"", -1,
                                                fallback));
    CHmTTFDatabase::setInstance(nullptr);
}

} // namespace
