// A drawing opened in the program names the files it refers to that cannot
// be found (external references, shape files, images) on the command line, each
// once; files beside the drawing are found and not named.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "kernel/CHmDocumentManager.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Gives the services a main frame whose command window keeps its output as text, so that a test
// can read what a user would be told.
class MissingFileReport : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        // The base comes first, because the services used below must exist by then.
        StartedServices::SetUp();
        application.frame = &frame;
        manager = services->GetDocumentManager();
    }
    void TearDown() override
    {
        // Documents are closed while the frame is still in place. The pointer is then cleared, so
        // the base tears down without a frame, just as it was set up.
        manager->CloseAllDocuments();
        application.frame = nullptr;
        StartedServices::TearDown();
    }

    AppTest::FakeMainFrame frame;
    CHmDocumentManager* manager = nullptr;
};

TEST_F(MissingFileReport, MissingReferencesAreNamedOnceAfterOpen)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    // A missing module fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("missing-files"));
    const QString path = folder + QStringLiteral("/refers.dxf");
    QFile present(folder + QStringLiteral("/presentshapes.shx"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    // The 24 bytes are the 21 characters of the signature, the line end and the closing 0x1A.
    present.write("AutoCAD-86 shapes 1.0\r\n\x1a", 24);
    present.close();
    QProcess make;
    // The drawing refers to one missing file of each kind and to one shape file that lies beside
    // it. Flag 1 marks a text style as a shape file entry. The image is both defined and placed,
    // and must still be named once.
    make.start(python,
               {QStringLiteral("-c"),
                QStringLiteral("import sys, ezdxf\nd = ezdxf.new('R2010')\n"
                               "d.add_xref_def('absentplan.dwg', 'PLAN')\n"
                               "d.styles.new('GONE', dxfattribs={'font': 'absentshapes.shx', 'flags': 1})\n"
                               "d.styles.new('HERE', dxfattribs={'font': 'presentshapes.shx', 'flags': 1})\n"
                               "image = d.add_image_def(filename='absentphoto.png', size_in_pixel=(64, 64))\n"
                               "d.modelspace().add_image(image, insert=(0, 0), size_in_units=(1, 1))\n"
                               "d.saveas(sys.argv[1])\n"),
                path});
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    CHmString error;
    ASSERT_NE(manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error), nullptr)
        << error.toStdString();
    // A copy, as the window's own text is cleared before the second opening.
    const QString output = frame.commandWindow.output;
    EXPECT_EQ(output.count(QStringLiteral("File not found - absentplan.dwg")), 1) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("File not found - absentshapes.shx")), 1) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("File not found - absentphoto.png")), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("presentshapes"))) << output.toStdString();

    // Opened again, the same missing files are not named a second time.
    manager->CloseAllDocuments();
    // Without this the lines of the first opening would still be there and fail the check below.
    frame.commandWindow.output.clear();
    ASSERT_NE(manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error), nullptr)
        << error.toStdString();
    EXPECT_FALSE(frame.commandWindow.output.contains(QStringLiteral("File not found"))) << output.toStdString();
}

TEST_F(MissingFileReport, BeforeTheCommandWindowExistsTheReportGoesToTheErrorStream)
{
    // With no frame there is no command window to write to, as early in a start.
    application.frame = nullptr;
    CHmString found;
    // The capture has to begin before the search, since the report is written during the call.
    testing::internal::CaptureStderr();
    services->FindFile(found, CHmString(QStringLiteral("nowhere-at-all.lin")), true, nullptr, 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(found.isEmpty());
    EXPECT_NE(written.find("File not found - nowhere-at-all.lin"), std::string::npos) << written;
}

} // namespace
