/*
 * File lookup is tested through CHmSystemServicesImpl on real folders that each test fills for
 * itself. A search combines several sources: the cache, the current drawing's folder, the support
 * and fonts folders of the profile, the data kept with a drawing, a library callback and a
 * downloader. The tests place a file where a single source can find it, or the same name in two
 * places, and check which path comes back. Misses are observed through the text that reaches the
 * fake frame's command window.
 */
#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmFindFileDatabaseData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

using AppTest::FakeApplication;
using AppTest::FakeMainFrame;
using AppTest::FakeProfiles;
using AppTest::MessageRecorder;

// Missing parent folders are created first, because QFile::open does not create them. A failed
// assertion leaves only this helper, not the calling test, though the test is still marked as
// failed.
void Touch(const QString& path, const QByteArray& content = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A drawing that keeps find-file data, as the database will.
class FakeDrawing : public OdRxObject, public CHmFindFileDataOwner
{
public:
    // The pointer leads into the drawing itself, so it is valid for as long as the drawing lives.
    CHmFindFileDatabaseData* GetFindFileData() override { return &data; }
    CHmFindFileDatabaseData data;
};

class FindFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = OrlixTest::MakeFolder(QStringLiteral("findfile"));
        // The folder paths end in a slash so that the tests can append a file name directly.
        support = root + QStringLiteral("/support/");
        fonts = root + QStringLiteral("/fonts/");
        QDir().mkpath(support);
        QDir().mkpath(fonts);
        application.frame = &frame;
        auto fakeProfiles = std::make_unique<FakeProfiles>();
        // The raw pointer is taken before ownership moves to the services. Tests use it to change
        // the search paths later, and it must not be used once the services have been reset or
        // replaced.
        profiles = fakeProfiles.get();
        profiles->profile.files.SetSupportPaths({CHmString(support)});
        profiles->profile.files.SetFontsPaths({CHmString(fonts)});
        services = std::make_unique<CHmSystemServicesImpl>(application);
        services->SetProfileManager(std::move(fakeProfiles));
    }

    // Returns the path found, or an empty string on a miss. The separate output path is dropped,
    // since the tests look at the result alone.
    CHmString Find(const QString& name, int hint, bool report = true, OdRxObject* database = nullptr)
    {
        CHmString path;
        return services->FindFile(path, name, report, database, hint);
    }
    int Reports(const QString& name) const
    {
        // The message names the file as it was asked for, without the added extension: a search
        // for "missing" with the pattern hint is reported as "missing".
        return int(frame.commandWindow.output.count(QStringLiteral("\nFile not found - %1\n").arg(name)));
    }

    QString root;
    QString support;
    QString fonts;
    FakeApplication application;
    FakeMainFrame frame;
    FakeProfiles* profiles = nullptr;
    // Declared last and so destroyed first, while the application and the frame it works with
    // still exist.
    std::unique_ptr<CHmSystemServicesImpl> services;
};

TEST_F(FindFile, AddsTheDefaultExtensionOfTheHintAndSearchesFontsLast)
{
    // No font file exists yet, so this is a real miss, even though reporting is switched on.
    EXPECT_TRUE(Find(QStringLiteral("txt"), CHmSystemServices::kFontFile).isEmpty());
    // A missing font is substituted, never reported.
    EXPECT_TRUE(frame.commandWindow.output.isEmpty());

    // The extensions are in upper case while the names are asked for without any, so a match needs
    // both the added extension and a comparison that ignores case.
    Touch(fonts + QStringLiteral("TXT.SHX"));
    Touch(support + QStringLiteral("hatch.PAT"));
    Touch(fonts + QStringLiteral("romans.TTF"));
    Touch(fonts + QStringLiteral("map.FMP"));
    EXPECT_EQ(Find(QStringLiteral("txt"), CHmSystemServices::kFontFile).qstring(), fonts + QStringLiteral("TXT.SHX"));
    EXPECT_EQ(Find(QStringLiteral("txt"), CHmSystemServices::kCompiledShapeFile).qstring(),
              fonts + QStringLiteral("TXT.SHX"));
    EXPECT_EQ(Find(QStringLiteral("hatch"), CHmSystemServices::kPatternFile).qstring(),
              support + QStringLiteral("hatch.PAT"));
    EXPECT_EQ(Find(QStringLiteral("romans"), CHmSystemServices::kTrueTypeFontFile).qstring(),
              fonts + QStringLiteral("romans.TTF"));
    EXPECT_EQ(Find(QStringLiteral("map"), CHmSystemServices::kFontMapFile).qstring(),
              fonts + QStringLiteral("map.FMP"));
    // Fonts paths are searched only for fonts; a name with its own extension keeps it.
    EXPECT_TRUE(Find(QStringLiteral("TXT.SHX"), CHmSystemServices::kPatternFile).isEmpty());
    // The support folder does hold hatch.PAT, so swapping the extension for the hint's default
    // would wrongly find a file here.
    EXPECT_TRUE(Find(QStringLiteral("hatch.lin"), CHmSystemServices::kPatternFile).isEmpty());
    // Support files are named without regard to letter case.
    EXPECT_EQ(Find(QStringLiteral("HATCH.pat"), CHmSystemServices::kPatternFile).qstring(),
              support + QStringLiteral("hatch.PAT"));
}

TEST_F(FindFile, ReportsAMissingFileOnceWhileTheCacheIsOn)
{
    EXPECT_TRUE(Find(QStringLiteral("missing"), CHmSystemServices::kPatternFile).isEmpty());
    EXPECT_TRUE(Find(QStringLiteral("missing"), CHmSystemServices::kPatternFile).isEmpty());
    // The first miss is remembered, which keeps the second one silent.
    EXPECT_EQ(Reports(QStringLiteral("missing")), 1);

    // Optional files are never reported.
    for (const char* optional : {"CADISO.PAT", "cad.pat", "startup.rx", "CAD.RX", "txt.shx"})
        Find(QString::fromLatin1(optional), CHmSystemServices::kDefault);
    // The count is still the one report for "missing", so none of the five optional names added
    // another.
    EXPECT_EQ(frame.commandWindow.output.count(QStringLiteral("File not found")), 1);

    services->SetFindFileCacheEnabled(false);
    Find(QStringLiteral("missing"), CHmSystemServices::kPatternFile);
    Find(QStringLiteral("missing"), CHmSystemServices::kPatternFile);
    // With the cache off, both searches report again: 1 from before plus 2 makes 3.
    EXPECT_EQ(Reports(QStringLiteral("missing")), 3);
}

TEST_F(FindFile, RemembersFoundFilesUntilTheyAreGone)
{
    const QString lineTypes = support + QStringLiteral("std.lin");
    Touch(lineTypes);
    EXPECT_EQ(Find(QStringLiteral("std.lin"), CHmSystemServices::kDefault).qstring(), lineTypes);
    const auto& cache = services->GetFindFileCache();
    // The key is the normalized form of the name asked for, not the path where the file was found.
    ASSERT_EQ(cache.count(CHmSystemServicesImpl::NormalizePath(QStringLiteral("std.lin"))), 1u);

    // Found from the cache even once the folder is no longer searched.
    profiles->profile.files.SetSupportPaths({CHmString(root + QStringLiteral("/elsewhere/"))});
    EXPECT_EQ(Find(QStringLiteral("std.lin"), CHmSystemServices::kDefault).qstring(), lineTypes);

    // A remembered file that has gone is searched for again, and missed.
    QFile::remove(lineTypes);
    EXPECT_TRUE(Find(QStringLiteral("std.lin"), CHmSystemServices::kDefault).isEmpty());
    // The two earlier searches succeeded, so this miss is the first one reported for the name.
    EXPECT_EQ(Reports(QStringLiteral("std.lin")), 1);
}

TEST_F(FindFile, SearchesTheCurrentDrawingsFolderFirst)
{
    const QString drawings = root + QStringLiteral("/drawings/");
    // An empty HEADER section and the end marker are all that this drawing contains.
    Touch(drawings + QStringLiteral("plan.dxf"), "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
    // The same name goes into both folders, so the path returned shows which one was searched
    // first.
    Touch(drawings + QStringLiteral("local.pat"));
    Touch(support + QStringLiteral("local.pat"));
    // Drawings are opened through the command processing and read into the
    // drawing database: both need the drawing library started.
    RegisterHmCommandModules();
    MessageRecorder messages;
    services->SetMessageBoxPresenter(messages.Presenter());
    // The command modules have to be registered before this call, because it is the start-up that
    // loads them.
    services->InitializeDrawingLibrary(nullptr, nullptr, nullptr);
    // The destructor stops the library even when an assertion leaves the test early. The guard is
    // declared after the message recorder, so the teardown runs while the recorder can still take
    // messages.
    struct Stop
    {
        CHmSystemServicesImpl& services;
        ~Stop() { services.UninitializeDrawingLibrary(); }
    } stop{*services};
    CHmString error;
    ASSERT_NE(services->GetDocumentManager()->OpenDocumentFile(drawings + QStringLiteral("plan.dxf"), CHmString(),
                                                               CHmOpenDocumentOptions(), error),
              nullptr)
        << error.toStdString();
    EXPECT_EQ(Find(QStringLiteral("local.pat"), CHmSystemServices::kPatternFile).qstring(),
              drawings + QStringLiteral("local.pat"));
}

TEST_F(FindFile, AnUnreachableAbsoluteFolderIsNotLookedForElsewhere)
{
    // Were the lists walked, the folder lists joined with the name would find it.
    Touch(support + QStringLiteral("nowhere/at/all.pat"));
    CHmString path;
    EXPECT_EQ(services->SearchFile(QStringLiteral("/nowhere/at/all.pat"), path, 0), -1);
    // A relative folder is looked for below every listed folder.
    EXPECT_EQ(services->SearchFile(QStringLiteral("nowhere/at/all.pat"), path, 0), 0);
    EXPECT_EQ(path.qstring(), support + QStringLiteral("nowhere/at/all.pat"));
}

TEST_F(FindFile, ReferencesStayFoundInTheirDrawing)
{
    const QString reference = root + QStringLiteral("/refs/wall.dxf");
    Touch(reference);
    OdSmartPtr<FakeDrawing> drawing = OdRxObjectImpl<FakeDrawing>::createObject();
    int librarySearches = 0;
    // The refs folder is in neither the support nor the fonts list, so this callback is the only
    // way to the file at first. An empty string stands for a miss.
    services->SetLibraryFileSearch([&](const CHmString& name, OdRxObject*, int) {
        ++librarySearches;
        return name == CHmString("wall.dxf") ? CHmString(reference) : CHmString();
    });
    EXPECT_EQ(Find(QStringLiteral("wall.dxf"), CHmSystemServices::kXRefDrawing, true, drawing.get()).qstring(),
              reference);
    // The name is looked up in another letter case than it was stored in, and still matches.
    EXPECT_EQ(drawing->data.Lookup(QStringLiteral("WALL.DXF")), reference);

    // New services know nothing, but the drawing does.
    services = std::make_unique<CHmSystemServicesImpl>(application);
    // The new services have been given neither a profile manager nor a library search, so the path
    // can only come from the data kept in the drawing.
    EXPECT_EQ(Find(QStringLiteral("wall.dxf"), CHmSystemServices::kXRefDrawing, true, drawing.get()).qstring(),
              reference);
    // The counter would be 2 if the second lookup had gone through the callback again.
    EXPECT_EQ(librarySearches, 1);
}

TEST_F(FindFile, DownloadsOnlyDocumentsOverHttpIntoAPrivateFolder)
{
    QStringList downloaded;
    // Each address is logged before anything is written, so the list shows what was fetched and
    // how often. Success requires that all 5 bytes of "image" were written.
    services->SetFileDownloader([&](const QUrl& url, const QString& path) {
        downloaded << url.toString();
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("image") == 5;
    });
    const QString url = QStringLiteral("http://example.invalid/images/logo.png");
    const QString local = Find(url, CHmSystemServices::kEmbeddedImageFile);
    ASSERT_FALSE(local.isEmpty());
    EXPECT_TRUE(local.endsWith(QStringLiteral("logo.png"))) << local.toStdString();
    // The file must not lie directly in the shared temporary folder, where its name would be
    // predictable and could collide.
    EXPECT_NE(local, QDir::tempPath() + QStringLiteral("/logo.png"));
    // The mask keeps only the read bits for the group and for others, and both must be clear on
    // the folder that holds the download.
    EXPECT_EQ(QFileInfo(QFileInfo(local).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    // Asking again for the same address gives the same local file; the count at the end shows that
    // it was not fetched twice.
    EXPECT_EQ(Find(url, CHmSystemServices::kEmbeddedImageFile).qstring(), local);

    // The same name from another address is another file.
    const QString other = Find(QStringLiteral("HTTPS://mirror.invalid/logo.png"), CHmSystemServices::kEmbeddedImageFile);
    // The address was written with an upper-case scheme, which is accepted as well.
    EXPECT_FALSE(other.isEmpty());
    EXPECT_NE(other, local);

    // Support files, modules and start-up lists are never fetched; nor are
    // other schemes.
    for (int hint : {CHmSystemServices::kDefault, CHmSystemServices::kArxApplication, CHmSystemServices::kPatternFile})
        EXPECT_TRUE(Find(QStringLiteral("http://example.invalid/startup.rx"), hint, false).isEmpty()) << hint;
    EXPECT_TRUE(Find(QStringLiteral("ftp://example.invalid/a.png"), CHmSystemServices::kEmbeddedImageFile, false)
                    .isEmpty());
    // One fetch for each of the two image addresses: the repeated search used the first file, and
    // the refused ones never reached the downloader.
    EXPECT_EQ(downloaded.size(), 2);

    // Downloaded files live only as long as the services, so a path from Find must not be used
    // after this point.
    services.reset();
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(FindFile, AccessProbeLeavesNothingBehind)
{
    const QString existing = support + QStringLiteral("there.txt");
    Touch(existing);
    const QString probe = support + QStringLiteral("probe.txt");
    EXPECT_TRUE(services->CanAccessFile(existing));
    // The file does not exist yet, so the answer tells whether it could be created. The next check
    // makes sure that asking did not leave it behind.
    EXPECT_TRUE(services->CanAccessFile(probe));
    EXPECT_FALSE(QFile::exists(probe));
    // A file cannot be created in a folder that does not exist, and the probe does not create the
    // folder either.
    EXPECT_FALSE(services->CanAccessFile(root + QStringLiteral("/no/such/folder/file.txt")));
}

TEST_F(FindFile, ListsShapeFontsOfTheFontsFolders)
{
    Touch(fonts + QStringLiteral("a.shx"));
    Touch(fonts + QStringLiteral("B.SHX"));
    Touch(fonts + QStringLiteral("c.ttf"));
    std::vector<CHmString> files;
    services->GetShxFontFiles(files, 1);
    std::vector<QString> names;
    for (const CHmString& file : files)
        names.push_back(file.qstring());
    // The order of the listing is not relied upon. QString compares by character code, so "B.SHX"
    // sorts before "a.shx". The names come without their folder, and c.ttf is left out because it
    // is no shape font.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("B.SHX"), QStringLiteral("a.shx")}));
}

} // namespace
