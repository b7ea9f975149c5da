// The Document's Plot: its settings, the layouts to plot, and plot jobs to
// PDF files, one file per layout when several go, a failed job never
// leaving the engine busy for the next.

#include "AutomationTestSupport.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/CHmCadDocuments.h"
#include "automation/CHmCadPlot.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "plot/CHmPlPlotEngine.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Plots real layouts through the document's Plot object and looks at the files that result. SetUp
// adds two layouts with a line in each, so a job has something to draw, and the files go to a
// temporary folder. The calls are made directly on the C++ object and not by member name. The list
// of layouts is state carried between calls: SetLayoutsToPlot fills it and a successful plot uses
// it up, so the order of steps within a test counts. The plot engine is shared as well, which is
// why failed jobs are followed by a check that it is free.
class Plot : public AutomationTest::DocumentObject
{
protected:
    Plot() : DocumentObject(u"PLOTTESTS") {}

    void SetUp() override
    {
        DocumentObject::SetUp();
        CHmDispatchPtr made;
        ASSERT_EQ(S_OK, cadDocument->Tools().get_Plot(&made));
        // The cast is unchecked: it relies on get_Plot handing out a CHmCadPlot, and gives the
        // tests its C++ methods.
        plot = CHmRefPtr<CHmCadPlot>(static_cast<CHmCadPlot*>(made.get()));
        for (const char* name : {"First", "Second"}) {
            OdDbObjectId block;
            database->createLayout(OdString(name), &block);
            // The layout's block is opened for writing, as the line is appended to it.
            OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(block.openObject(OdDb::kForWrite).get());
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(10, 10, 0));
            line->setEndPoint(OdGePoint3d(100, 50, 0));
            space->appendOdDbEntity(line);
        }
        ASSERT_TRUE(folder.isValid());
    }
    // The plot object is let go before the base class takes down the document it came from.
    void TearDown() override
    {
        plot.reset();
        DocumentObject::TearDown();
    }
    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // A PDF file starts with the five characters "%PDF-". A file that is missing or cannot be
    // opened counts as no PDF, so this also checks that the file exists.
    static bool IsPdf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
    }

    CHmRefPtr<CHmCadPlot> plot;
    QTemporaryDir folder;
};

TEST_F(Plot, SettingsStartAsTheyShouldAndRefuseWhatCannotBe)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    int32_t copies = 0;
    ASSERT_EQ(S_OK, plot->get_QuietErrorMode(&flag));
    EXPECT_EQ(VARIANT_TRUE, flag);
    ASSERT_EQ(S_OK, plot->get_NumberOfCopies(&copies));
    EXPECT_EQ(1, copies);
    ASSERT_EQ(S_OK, plot->get_BatchPlotProgress(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
    EXPECT_EQ(E_INVALIDARG, plot->put_NumberOfCopies(0));
    ASSERT_EQ(S_OK, plot->get_NumberOfCopies(&copies));
    // The refused 0 left the earlier count of 1 in place.
    EXPECT_EQ(1, copies);
    // VARIANT_TRUE is -1, so the number 1 is neither of the two proper values; it is accepted and
    // reads back as false.
    ASSERT_EQ(S_OK, plot->put_QuietErrorMode(VARIANT_BOOL(1)));
    ASSERT_EQ(S_OK, plot->get_QuietErrorMode(&flag));
    EXPECT_EQ(VARIANT_FALSE, flag);
    ASSERT_EQ(S_OK, plot->put_BatchPlotProgress(VARIANT_TRUE));
    EXPECT_EQ(E_FAIL, plot->DisplayPlotPreview(0));

    struct Case
    {
        const char* what;
        CHmDispVariant layouts;
        HRESULT result;
    };
    // Only an array of texts is taken. A single name is refused too, even though PlotToFile
    // accepts one as its configuration argument.
    const Case cases[] = {
        {"two names", CHmDispVariant::Strings({QStringLiteral("First"), QStringLiteral("Second")}), S_OK},
        {"one text", CHmDispVariant::String(QStringLiteral("First")), E_INVALIDARG},
        {"numbers", CHmDispVariant::Reals({1, 2}), E_INVALIDARG},
        {"nothing", CHmDispVariant(), E_INVALIDARG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, plot->SetLayoutsToPlot(c.layouts)) << c.what;
}

TEST_F(Plot, TwoLayoutsPlotToTwoFilesAndAFailedPlotLeavesTheEngineFree)
{
    // Starts as true, so the false seen after the first refusal must have been written by the
    // call.
    VARIANT_BOOL success = VARIANT_TRUE;
    // A layout the drawing lacks: refused, and the list stays for the next call.
    ASSERT_EQ(S_OK, plot->SetLayoutsToPlot(CHmDispVariant::Strings({QStringLiteral("Nowhere")})));
    EXPECT_EQ(E_FAIL, plot->PlotToFile(Path("x.pdf"), CHmDispVariant(), &success));
    EXPECT_EQ(VARIANT_FALSE, success);
    EXPECT_EQ(E_FAIL, plot->PlotToFile(Path("x.pdf"), CHmDispVariant(), &success));
    // A file that cannot be written fails inside the job; the engine is free after it.
    ASSERT_EQ(S_OK, plot->SetLayoutsToPlot(CHmDispVariant::Strings({QStringLiteral("First")})));
    // The folder does not exist, so the layout is found and the job starts, but its file cannot be
    // created.
    EXPECT_EQ(E_FAIL, plot->PlotToFile(Path("missing/folder/x.pdf"), CHmDispVariant(), &success));
    EXPECT_FALSE(CHmPlPlotEngine::IsBusy());
    // Without a list, a missing configuration is refused and a text names the layout.
    ASSERT_EQ(S_OK, plot->SetLayoutsToPlot(CHmDispVariant::Strings({})));
    // With the list emptied, the second argument alone decides what is plotted, and leaving it out
    // is a bad argument.
    EXPECT_EQ(E_INVALIDARG, plot->PlotToFile(Path("x.pdf"), CHmDispVariant::Missing(), &success));
    ASSERT_EQ(S_OK, plot->PlotToFile(Path("one.pdf"), CHmDispVariant::String(QStringLiteral("Second")), &success));
    EXPECT_EQ(VARIANT_TRUE, success);
    EXPECT_TRUE(IsPdf(Path("one.pdf")));

    ASSERT_EQ(S_OK, plot->SetLayoutsToPlot(CHmDispVariant::Strings({QStringLiteral("First"), QStringLiteral("Second")})));
    ASSERT_EQ(S_OK, plot->PlotToFile(Path("both.pdf"), CHmDispVariant(), &success));
    // Two layouts turn both.pdf into both-First.pdf and both-Second.pdf, and the plain name is not
    // written. The single layout above kept the name one.pdf as given.
    EXPECT_TRUE(IsPdf(Path("both-First.pdf")));
    EXPECT_TRUE(IsPdf(Path("both-Second.pdf")));
    EXPECT_FALSE(QFile::exists(Path("both.pdf")));
    // The list was used up.
    EXPECT_EQ(E_INVALIDARG, plot->PlotToFile(Path("y.pdf"), CHmDispVariant::Missing(), &success));
    // The device: there is no plotter, and that is said.
    EXPECT_EQ(E_FAIL, plot->PlotToDevice(CHmDispVariant(), &success));
    EXPECT_FALSE(CHmPlPlotEngine::IsBusy());
}

// The engine's place is shared by all callers: while one engine exists, a second request gets
// kBusy and no object.
TEST(PlotEngine, OneEngineAtATimeAndStepsInOrder)
{
    std::unique_ptr<CHmPlPlotEngine> first, second;
    ASSERT_EQ(CHmPlPlotEngine::kOk, CHmPlPlotEngine::CreatePublishEngine(first));
    EXPECT_EQ(CHmPlPlotEngine::kBusy, CHmPlPlotEngine::CreatePublishEngine(second));
    EXPECT_EQ(nullptr, second);
    // A page cannot begin on an engine that has only just been created; the call is refused and
    // does not start the earlier steps by itself.
    EXPECT_EQ(CHmPlPlotEngine::kOutOfOrder, first->BeginPage(CHmPlPlotInfo(), true));
    // Destroying the engine is what gives the place back; no separate call to end it is needed.
    first.reset();
    EXPECT_EQ(CHmPlPlotEngine::kOk, CHmPlPlotEngine::CreatePublishEngine(second));
}

// The layout's name goes in after a hyphen, before the suffix if there is one. The slash in "A/B"
// becomes an underscore, as it would otherwise name a folder: /tmp/out-A_B.
TEST(PlotFiles, EachLayoutHasAFileOfItsOwn)
{
    EXPECT_EQ(QStringLiteral("/tmp/out-Layout1.pdf"), CHmCadPlot::FileForLayout(QStringLiteral("/tmp/out.pdf"),
                                                                               QStringLiteral("Layout1")));
    EXPECT_EQ(QStringLiteral("/tmp/out-A_B"), CHmCadPlot::FileForLayout(QStringLiteral("/tmp/out"),
                                                                       QStringLiteral("A/B")));
}

} // namespace
