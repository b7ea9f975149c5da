// Fonts for the drawing library: the font file for a name, the alternate-font
// variables for a missing font, the user's choice, and the substitutions
// remembered per font name in any letter case.

#include "host/CHmHostAppServicesImpl.h"

#include "tests/sysvars/SysVarTestSupport.h"

#include "drawing/OdRxObjectImpl.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

// Support files are found in one folder; searches that would report a
// missing file are written down.
class FontsSite : public CHmHostAppServicesSite
{
public:
    explicit FontsSite(const QString& folder)
        : m_folder(folder)
    {
    }
    bool FindFile(OdString& found, const OdString& fileName, OdRxObject* db, int hint) override
    {
        reported << fileName.qString();
        return FindFileQuietly(found, fileName, db, hint);
    }
    bool FindFileQuietly(OdString& found, const OdString& fileName, OdRxObject*, int) override
    {
        const QString path = QDir(m_folder).filePath(QFileInfo(fileName.qString()).fileName());
        if (!QFileInfo(path).isFile())
            return false;
        found = OdString(path);
        return true;
    }
    QStringList GetInstalledFontFamilies() override { return QFontDatabase::families(); }
    bool IsStartHidden() override { return hidden; }
    bool HasMainWindow() override { return mainWindow; }
    bool ChooseFontFile(int, const OdString& fontName, OdString& selected) override
    {
        asked << fontName.qString();
        selected = OdString(choice);
        return !choice.isEmpty();
    }
    void PrintLine(const OdString& text) override { lines << text.qString(); }

    QStringList reported;
    QStringList asked;
    QStringList lines;
    QString choice;
    bool hidden = false;
    bool mainWindow = true;

private:
    QString m_folder;
};

class HostFonts : public ::testing::Test
{
protected:
    HostFonts()
    {
        for (const char* name : {"simplex.shx", "romans.shx", "shapes.shx", "bigfont.shx", "face.ttf"}) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    OdString Preferable(const char* name, OdFontType type)
    {
        return host.getPreferableFont(OdString(name), type);
    }
    bool Cached(const char* name)
    {
        CHmString substitute;
        return host.getSubstituteFontCached(CHmString(OdString(name)), substitute, false);
    }

    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    QString folder = OrlixTest::MakeFolder(QStringLiteral("fonts"));
    FontsSite site{folder};
    OdStaticRxObject<CHmHostAppServicesImpl> host{&site};
};

} // namespace

TEST_F(HostFonts, MissingFontResolvesThroughTheAlternateAndIsRemembered)
{
    ASSERT_EQ(host.getFONTALT().qString(), QStringLiteral("simplex.shx"));
    EXPECT_EQ(Preferable("fonts/missing.shx", kFontTypeShx).qString(), QStringLiteral("simplex.shx"));
    EXPECT_EQ(site.lines, QStringList{QStringLiteral("Substituting [simplex.shx] for [fonts/missing.shx]")});

    // Later requests in any letter case: the same answer, told no more.
    EXPECT_EQ(Preferable("FONTS/Missing.SHX", kFontTypeShx).qString(), QStringLiteral("simplex.shx"));
    EXPECT_EQ(host.getSubstituteFont(OdString("fonts/MISSING.shx"), kFontTypeShx).qString(),
              QStringLiteral("simplex.shx"));
    EXPECT_EQ(site.lines.size(), 1);
    // Another folder is another name.
    EXPECT_FALSE(Cached("missing.shx"));
    EXPECT_TRUE(site.asked.isEmpty());
    EXPECT_TRUE(site.reported.isEmpty());
}

TEST_F(HostFonts, EachKindOfFontHasItsAlternate)
{
    host.setSHAPEALT(OdString("shapes.shx"));
    host.setBIGFONTALT(OdString("bigfont.shx"));
    struct Case
    {
        OdFontType type;
        const char* substitute;
    };
    for (const Case& c : {Case{kFontTypeShx, "simplex.shx"}, Case{kFontTypeShape, "shapes.shx"},
                          Case{kFontTypeBig, "bigfont.shx"}}) {
        const OdString name(QStringLiteral("gone%1.shx").arg(int(c.type)));
        EXPECT_EQ(host.getSubstituteFont(name, c.type).qString(), QString::fromLatin1(c.substitute));
    }
    // No kind, no alternate: not asked, not remembered.
    EXPECT_TRUE(host.getSubstituteFont(OdString("gone.shx"), kFontTypeUnknown).isEmpty());
    EXPECT_FALSE(Cached("gone.shx"));
    EXPECT_TRUE(site.asked.isEmpty());
}

TEST_F(HostFonts, FoundFontIsItsBareFileName)
{
    EXPECT_EQ(Preferable("C:/old/fonts/romans.shx", kFontTypeShx).qString(), QStringLiteral("romans.shx"));
    EXPECT_TRUE(site.lines.isEmpty());
}

TEST_F(HostFonts, TrueTypeNamesAreNeverSubstituted)
{
    // Type TrueType: the library finds its faces itself.
    EXPECT_TRUE(Preferable("missing.ttf", kFontTypeTrueType).isEmpty());
    // A TrueType file as a shape font: refused, found or not.
    EXPECT_TRUE(Preferable("face.ttf", kFontTypeShx).isEmpty());
    EXPECT_TRUE(Preferable("missing.TTC", kFontTypeShx).isEmpty());
    EXPECT_TRUE(site.lines.isEmpty());
    EXPECT_TRUE(site.asked.isEmpty());
    EXPECT_FALSE(Cached("missing.TTC"));
}

TEST_F(HostFonts, GdtAndInstalledFacesAreLeftAlone)
{
    host.setFONTALT(OdString("nowhere.shx"));
    for (const char* name : {"gdt", "GDT.shx"})
        EXPECT_TRUE(host.getSubstituteFont(OdString(name), kFontTypeShx).isEmpty()) << name;
    EXPECT_FALSE(Cached("gdt"));

    const QStringList families = QFontDatabase::families();
    if (!families.isEmpty()) {
        const OdString face(families.first().toUpper());
        EXPECT_TRUE(host.getSubstituteFont(face, kFontTypeShx).isEmpty());
        // The face test is made again each time: nothing is remembered.
        CHmString substitute;
        EXPECT_FALSE(host.getSubstituteFontCached(CHmString(face), substitute, false));
    }
    EXPECT_TRUE(site.asked.isEmpty());
}

TEST_F(HostFonts, TheUserIsAskedOncePerFontName)
{
    host.setFONTALT(OdString("nowhere.shx"));

    // Before the main window there is nothing to ask over: no substitute
    // for now, and the question waits.
    site.mainWindow = false;
    EXPECT_TRUE(Preferable("first.shx", kFontTypeShx).isEmpty());
    EXPECT_FALSE(Cached("first.shx"));

    // Cancelled: remembered as no substitute.
    site.mainWindow = true;
    EXPECT_TRUE(Preferable("first.shx", kFontTypeShx).isEmpty());
    EXPECT_TRUE(Preferable("FIRST.SHX", kFontTypeShx).isEmpty());
    EXPECT_EQ(site.asked, QStringList{QStringLiteral("first.shx")});

    // Chosen: kept as chosen, a full path too.
    site.choice = QStringLiteral("/fonts/chosen.shx");
    EXPECT_EQ(Preferable("second.shx", kFontTypeShx).qString(), site.choice);
    EXPECT_EQ(Preferable("second.shx", kFontTypeShx).qString(), site.choice);
    EXPECT_EQ(site.asked.size(), 2);
    EXPECT_EQ(site.lines, QStringList{QStringLiteral("Substituting [/fonts/chosen.shx] for [second.shx]")});

    // Hidden: not asked, remembered as no substitute.
    site.hidden = true;
    EXPECT_TRUE(Preferable("third.shx", kFontTypeShx).isEmpty());
    EXPECT_TRUE(Cached("third.shx"));
    EXPECT_EQ(site.asked.size(), 2);
}

TEST_F(HostFonts, SubstitutionMessageShowsNamesAsText)
{
    EXPECT_EQ(Preferable("<b>x</b>&.shx", kFontTypeShx).qString(), QStringLiteral("simplex.shx"));
    EXPECT_EQ(site.lines, QStringList{QStringLiteral("Substituting [simplex.shx] for [&lt;b&gt;x&lt;/b&gt;&amp;.shx]")});
}

TEST_F(HostFonts, FontMapAndAlternateName)
{
    EXPECT_EQ(host.getAlternateFontName().qString(), QStringLiteral("simplex.shx"));
    // No profile here: no font map.
    EXPECT_TRUE(host.getFontMapFileName().isEmpty());

    OdString file(u"unchanged");
    EXPECT_FALSE(host.ttfFileNameByDescriptor(OdTtfDescriptor(OdString("Face"), OdString("lost.ttf")), file));
    EXPECT_EQ(file.qString(), QStringLiteral("unchanged"));
    EXPECT_TRUE(host.ttfFileNameByDescriptor(OdTtfDescriptor(OdString("Face"), OdString("face.ttf")), file));
    EXPECT_EQ(file.qString(), QStringLiteral("face.ttf"));
}

TEST(HostFontsBuiltIn, TheDefaultShapeFontsNeedNoFile)
{
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    FontsSite site{OrlixTest::MakeFolder(QStringLiteral("no-fonts"))};
    OdStaticRxObject<CHmHostAppServicesImpl> host{&site};
    // A new style's font resolves as it is, in any case and from any folder.
    for (const char* name : {"txt", "TXT.SHX", "C:/old/fonts/txt.shx", "simplex"})
        EXPECT_EQ(host.getPreferableFont(OdString(name), kFontTypeShx).qString(),
                  QFileInfo(QString::fromLatin1(name)).fileName())
            << name;
    // FONTALT's default stands in for a font that is nowhere.
    EXPECT_EQ(host.getPreferableFont(OdString("romans.shx"), kFontTypeShx).qString(), QStringLiteral("simplex.shx"));
    EXPECT_EQ(site.lines, QStringList{QStringLiteral("Substituting [simplex.shx] for [romans.shx]")});
    // Not as a big font or a shape file, and not another name.
    host.setFONTALT(OdString("txt.ttf"));
    host.setBIGFONTALT(OdString("txt.shx"));
    EXPECT_TRUE(host.getPreferableFont(OdString("big.shx"), kFontTypeBig).isEmpty());
    EXPECT_TRUE(host.getPreferableFont(OdString("txtx.shx"), kFontTypeShx).isEmpty());
    EXPECT_EQ(site.asked, (QStringList{QStringLiteral("big.shx"), QStringLiteral("txtx.shx")}));
}
