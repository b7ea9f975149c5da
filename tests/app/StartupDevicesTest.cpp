// The start-up's device steps: the driver blacklist's entries and the
// check's answers to them, the update check that never calls out at
// start-up, and tablet tracking as DEBUGMODE asks.

#include "app/CHmGraphicsDrivers.h"
#include "app/CHmTabletSupport.h"
#include "app/CHmUpdateCheck.h"

#include "AppTestSupport.h"
#include "TestEnvironment.h"
#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbExtensionImplHooks.h"

#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The fields are vendor, renderer and version, in the order in which a blacklist pattern lists
// them with semicolons between.
const CHmGraphicsDriverInfo kIntelDriver{QStringLiteral("Intel"), QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"),
                                         QStringLiteral("4.6 (Compatibility Profile) Mesa 22.3.6")};

// A pattern has to cover the description from its first character to its last. "UHD Graphics"
// alone therefore fails, while "*UHD Graphics 620*" matches through its stars. Only the star and
// the question mark are wildcards here; the brackets in "(R)" stand for themselves.
TEST(DriverBlacklist, EntriesMatchTheWholeDescription)
{
    const struct
    {
        const char* name;
        const char* blacklist;
        bool unstable, backBuffer, intel;
        // Counts the lines that could not be read as entries: "unstable" lacks a pattern and
        // "slow" is no known kind, which makes 2. Blank lines and lines that begin with "#" are
        // not counted.
        int errors;
    } cases[] = {
        {"unstable by renderer", "unstable *UHD Graphics 620*", true, false, false, 0},
        {"any case, brackets and slashes literal", "UNSTABLE intel; mesa intel(r) * (kbl gt2); 4.6*", true, false,
         false, 0},
        {"pattern that is only part of the text", "unstable UHD Graphics", false, false, false, 0},
        {"question mark is one character", "backbuffer Intel; Mesa Intel(R) UHD Graphics 6?0*", false, true, false, 0},
        {"each kind on its own line", "# comment\n\nintel Intel;*\nbackbuffer *Mesa 22.*\n", false, true, true, 0},
        {"other vendor", "unstable NVIDIA*", false, false, false, 0},
        {"lines that are no entry", "unstable\nslow *\n", false, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CHmDriverBlacklist list(kIntelDriver, QString::fromUtf8(c.blacklist));
        EXPECT_EQ(list.IsDriverBlackListed(), c.unstable);
        EXPECT_EQ(list.IsBackBufferProblem(), c.backBuffer);
        EXPECT_EQ(list.IsIntelProblem(), c.intel);
        EXPECT_EQ(list.Errors().size(), c.errors);
    }
    // An unknown driver (no context could be made) matches nothing.
    const CHmDriverBlacklist unknown(CHmGraphicsDriverInfo(), QStringLiteral("unstable *"));
    EXPECT_FALSE(unknown.IsDriverBlackListed());
    // With no driver to describe, writing the info file reports failure.
    EXPECT_FALSE(unknown.WriteGLInfoFile(QDir(OrlixTest::MakeFolder("glinfo-none")).filePath("GLInfo.txt")));
}

TEST(DriverBlacklist, InfoFileNamesTheDriverAndWhatMatched)
{
    const QString path = QDir(OrlixTest::MakeFolder("glinfo")).filePath("GLInfo.txt");
    // Only the intel kind is listed, so the file must show 1 for that kind and 0 for another.
    const CHmDriverBlacklist list(kIntelDriver, QStringLiteral("intel Intel;*"));
    ASSERT_TRUE(list.WriteGLInfoFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Renderer: Mesa Intel(R) UHD Graphics 620 (KBL GT2)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Intel: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Unstable: 0")));
}

// Stands in for the program during the driver check. It records the questions and the exit request
// instead of showing a box or quitting, and its answers are set by the test beforehand.
class FakeSite : public CHmDriverCheckSite
{
public:
    bool checkFlag = true;
    bool abort = false;
    int asked = 0;
    QString message;
    bool exitRequested = false;
    // The start values 6 and 1 have bits set that the check must leave alone, so a plain overwrite
    // of either variable would be noticed.
    std::map<std::string, int32_t> variables{{"DISPLAYOPTIONS", 2 | 4}, {"DEVOPTIONS", 1}};

    bool GetCheckFlag() override { return checkFlag; }
    void ClearCheckFlag() override { checkFlag = false; }
    bool AskAbort(const QString&, const QString& text) override
    {
        ++asked;
        message = text;
        return abort;
    }
    void RequestExit() override { exitRequested = true; }
    // A name that is not in the map reads as 0, because operator[] adds it.
    int32_t GetVariable(const char* name) override { return variables[name]; }
    void SetVariable(const char* name, int32_t value) override { variables[name] = value; }
};

// Ignoring the warning clears the check flag, so the question doesn't come again; aborting keeps
// the flag and requests the exit. The back buffer answer also needs the flag: it turns
// DISPLAYOPTIONS from 6 into 5, clearing bit 2, setting bit 1 and keeping bit 4. The intel answer
// works without the flag and adds bit 8 to DEVOPTIONS, 1 becoming 9.
TEST(DriverCheck, StartUpAnswersEachKindOfProblem)
{
    const struct
    {
        const char* name;
        const char* blacklist;
        bool checkFlag, abort;
        int asked;
        bool exit, flagAfter;
        int32_t displayOptions, devOptions;
    } cases[] = {
        {"nothing listed", "", true, false, 0, false, true, 6, 1},
        {"unstable, ignored", "unstable Intel*", true, false, 1, false, false, 6, 1},
        {"unstable, aborted: preference kept", "unstable Intel*", true, true, 1, true, true, 6, 1},
        {"unstable with the check off: not asked", "unstable Intel*", false, true, 0, false, false, 6, 1},
        {"back buffer: single buffering", "backbuffer Intel*", true, false, 0, false, false, 5, 1},
        {"back buffer with the check off", "backbuffer Intel*", false, false, 0, false, false, 6, 1},
        {"intel work-round", "intel Intel*", false, false, 0, false, false, 6, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new site, since the check changes the flag and the variables.
        FakeSite site;
        site.checkFlag = c.checkFlag;
        site.abort = c.abort;
        RunGraphicsDriverCheck(CHmDriverBlacklist(kIntelDriver, QString::fromUtf8(c.blacklist)), site);
        EXPECT_EQ(site.asked, c.asked);
        EXPECT_EQ(site.exitRequested, c.exit);
        EXPECT_EQ(site.checkFlag, c.flagAfter);
        EXPECT_EQ(site.variables["DISPLAYOPTIONS"], c.displayOptions);
        EXPECT_EQ(site.variables["DEVOPTIONS"], c.devOptions);
    }
}

TEST(DriverCheck, WarningEscapesTheDriverText)
{
    // The driver text goes into HTML, so its markup characters must arrive escaped or they would
    // be read as tags. An empty help address leaves out the whole help paragraph.
    const QString text = DriverWarningText(QStringLiteral("<b>GL</b> & co"), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("(&lt;b&gt;GL&lt;/b&gt; &amp; co)")));
    EXPECT_FALSE(text.contains(QStringLiteral("Visit for help")));
    EXPECT_TRUE(DriverWarningText(QStringLiteral("x"), QStringLiteral("https://example.org/help"))
                    .endsWith(QStringLiteral(
                        "<p>Visit for help: <a href=\"https://example.org/help\">https://example.org/help</a></p>")));
}

TEST(UpdateCheck, StartUpNeverFetches)
{
    int fetched = 0;
    // One item gives its version as an attribute of the enclosure, the other as an element. As
    // plain text "1.9" would sort after "1.10.0", so only a comparison by number finds the newest.
    const QByteArray feed = "<rss><channel><item><enclosure url=\"u\" sp:version=\"1.10.0\" xmlns:sp=\"x\"/></item>"
                            "<item><version>1.9</version></item></channel></rss>";
    // Takes the place of the network and counts its calls, which is how the test proves that
    // start-up fetched nothing.
    auto fetch = [&](const QUrl&, QByteArray& text) {
        ++fetched;
        text = feed;
        return true;
    };
    // The permission callback reads this variable by reference, so changing it later takes effect
    // at the next call.
    bool allowed = false;
    CHmAutoUpdateManager updates;
    updates.SetPermission([&] { return allowed; });
    // Permission is tested before the feed: neither is there yet, and the answer is kNotAllowed.
    // Once allowed, the missing feed is what gets reported.
    EXPECT_EQ(updates.StartAppCast(-1), CHmAutoUpdateManager::kNotAllowed);
    allowed = true;
    EXPECT_EQ(updates.StartAppCast(-1), CHmAutoUpdateManager::kNoFeed);
    updates.SetFeed(QUrl(QStringLiteral("https://updates.example.org/feed.xml")), fetch);
    EXPECT_EQ(updates.StartAppCast(-1), CHmAutoUpdateManager::kNoted);
    EXPECT_TRUE(updates.IsStartupRequestPending());
    EXPECT_EQ(fetched, 0);

    // Asked by the user: fetched once, the newest listed version compared.
    QString newest;
    EXPECT_EQ(updates.CheckNow(QStringLiteral("1.9.5"), newest), CHmAutoUpdateManager::kNewer);
    EXPECT_EQ(newest, QStringLiteral("1.10.0"));
    // The missing third part counts as 0, so 1.10 equals the listed 1.10.0.
    EXPECT_EQ(updates.CheckNow(QStringLiteral("1.10"), newest), CHmAutoUpdateManager::kUpToDate);
    // Two checks make two fetches; the first answer is not kept for the second.
    EXPECT_EQ(fetched, 2);
    // A check by the user also settles the request noted at start-up.
    EXPECT_FALSE(updates.IsStartupRequestPending());
    allowed = false;
    EXPECT_EQ(updates.CheckNow(QStringLiteral("1.0"), newest), CHmAutoUpdateManager::kNotAllowed);
    // A refused check returns before it fetches, so the count stays at 2.
    EXPECT_EQ(fetched, 2);
}

TEST(UpdateCheck, VersionsCompareByNumber)
{
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.10", "1.9", 1}, {"2", "2.0.0", 0}, {"1.2.3", "1.2.4", -1}, {"3.0-beta", "3.0", 0}, {"", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int r = CHmAutoUpdateManager::CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
    // Broken XML and a feed without items both give an empty version.
    EXPECT_TRUE(CHmAutoUpdateManager::NewestVersion("<rss><item>").isEmpty());
    EXPECT_TRUE(CHmAutoUpdateManager::NewestVersion("<rss/>").isEmpty());
}

// The same window is used for both calls, so the second one shows that tracking is also switched
// off again. Other bits have no say: 64 beside bit 21 changes nothing, and bit 20 alone doesn't
// turn tracking on.
TEST(TabletSupport, TrackingFollowsDebugModeBit21)
{
    QWidget window;
    const int32_t bit21 = int32_t(1) << 21;
    EXPECT_TRUE(ApplyTabletSupport(&window, bit21 | 64));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TabletTracking));
    EXPECT_FALSE(ApplyTabletSupport(&window, bit21 >> 1));
    EXPECT_FALSE(window.testAttribute(Qt::WA_TabletTracking));
    // Without a window there is nothing to track, so the answer is false even with the bit set.
    EXPECT_FALSE(ApplyTabletSupport(nullptr, bit21));
}

} // namespace

namespace {

// Adds nothing to its base; it gives the test a suite name of its own with the services started.
class ViewPictures : public AppTest::StartedServices
{
};

// Start-up gives the hook its screen pictures; a document that no window
// shows (no main window in this run) has none, so its view is drawn at the
// size asked.
TEST_F(ViewPictures, DocumentWithoutAShownWindowIsDrawn)
{
    CHmString fileName;
    CHmString error;
    CHmDocument* document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, fileName, error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    // The cast gives a null pointer for an object of another class, so it is checked before the
    // database is handed on.
    OdDbDatabasePtr db = OdDbDatabase::cast(document->GetHmDatabase());
    ASSERT_FALSE(db.isNull());
    CHmDbExtensionImpl* hook = GetHmDbExtensionImpl();
    ASSERT_NE(hook, nullptr);
    const OdGiRasterImagePtr drawn = hook->RenderViewWithGDIContext(db.get(), 40, 30);
    // Only the size is compared, as the request of 40 by 30 must come back unchanged; the content
    // of the picture is not looked at.
    EXPECT_EQ(drawn->pixelWidth(), 40u);
    EXPECT_EQ(drawn->pixelHeight(), 30u);
}

} // namespace
