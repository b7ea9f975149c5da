/*
 * Checks the application services that the drawing library turns to for files, fonts, progress,
 * settings and warnings. Small recording subclasses stand in for the progress meter and the system
 * services, and the tests then look at what the library asked of them. File searches depend on the
 * process's current folder and on the database's file name, and the current services object
 * depends on which ones are alive. Where a test changes such state, it does so within a scope that
 * puts it back.
 */
#include "TestEnvironment.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppProgressMeter.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxSystemServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

namespace {

// Creates the folders first, as sub/part.dxf needs. A failing ASSERT leaves only this function, so
// the calling test goes on with the failure recorded.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A database that says it was read from a file, for the search beside it.
class NamedDatabase : public OdDbDatabase
{
public:
    // The search needs no more than this name, so the drawing it mentions does not have to exist
    // on disk.
    OdString getFilename() const override { return fileName; }
    OdString fileName;
};

QString fixture()
{
    return OrlixTest::DataPath("dxf/rich_2013.dxf");
}

// Restores the current folder when a test changed it.
class CurrentFolder
{
public:
    // The old folder is saved in the initializer list, before the body changes it. Restoring it in
    // the destructor also covers a test that an ASSERT ends early.
    explicit CurrentFolder(const QString& folder) : m_saved(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

TEST(HostAppServicesTest, FindFileByHint)
{
    const QString root = OrlixTest::MakeFolder("findfile");
    const QString drawingFolder = root + "/drawing";
    const QString workFolder = root + "/work";
    for (const char* name : {"romans.shx", "arial.ttf", "hatches.pat", "fonts.fmp", "plan.dxf", "sub/part.dxf",
                             "logo.png", "extras.tx", "plain"})
        touch(drawingFolder + "/" + name);
    touch(workFolder + "/local.pat");
    touch(workFolder + "/plan.dxf"); // also beside the drawing: the current folder wins
    touch(root + "/absolute.shx");

    OdStaticRxObject<OdDbHostAppServices> services;
    OdStaticRxObject<NamedDatabase> db;
    db.fileName = OdString(drawingFolder + "/drawing.dxf");
    CurrentFolder current(workFolder);

    struct Case
    {
        const char* name;
        // An int and not the enum, so that the table can also hold 42, which is no known hint.
        int hint;
        QString expected; // empty: not found
    };
    // The hint supplies the suffix that a bare name lacks: romans with kFontFile finds romans.shx,
    // while kDefault adds nothing and kTrueTypeFontFile does not lead to an .shx file. A name is
    // also tried as it stands, which is how plain is found although the hint is for pattern files.
    const Case cases[] = {
        {"romans", OdDbBaseHostAppServices::kFontFile, drawingFolder + "/romans.shx"},
        {"romans", OdDbBaseHostAppServices::kCompiledShapeFile, drawingFolder + "/romans.shx"},
        {"romans", OdDbBaseHostAppServices::kDefault, QString()},
        {"romans", OdDbBaseHostAppServices::kTrueTypeFontFile, QString()},
        {"arial", OdDbBaseHostAppServices::kTrueTypeFontFile, drawingFolder + "/arial.ttf"},
        {"hatches", OdDbBaseHostAppServices::kPatternFile, drawingFolder + "/hatches.pat"},
        {"fonts", OdDbBaseHostAppServices::kFontMapFile, drawingFolder + "/fonts.fmp"},
        {"logo.png", OdDbBaseHostAppServices::kEmbeddedImageFile, drawingFolder + "/logo.png"},
        {"extras.tx", OdDbBaseHostAppServices::kTXApplication, drawingFolder + "/extras.tx"},
        {"sub/part.dxf", OdDbBaseHostAppServices::kXRefDrawing, drawingFolder + "/sub/part.dxf"},
        {"/elsewhere/part.dxf", OdDbBaseHostAppServices::kXRefDrawing, drawingFolder + "/part.dxf"},
        {"plain", OdDbBaseHostAppServices::kPatternFile, drawingFolder + "/plain"},
        {"local", OdDbBaseHostAppServices::kPatternFile, workFolder + "/local.pat"},
        {"plan.dxf", OdDbBaseHostAppServices::kXRefDrawing, workFolder + "/plan.dxf"},
        {"missing", OdDbBaseHostAppServices::kFontFile, QString()},
        {"hatches", 42, QString()}, // an unknown hint implies no suffix
        {"", OdDbBaseHostAppServices::kDefault, QString()},
    };
    // "/elsewhere/part.dxf" is found by its file part beside the drawing.
    touch(drawingFolder + "/part.dxf");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " hint " + std::to_string(c.hint));
        const OdString found =
            services.findFile(OdString(c.name), &db, OdDbBaseHostAppServices::FindFileHint(c.hint));
        EXPECT_EQ(found.qString(), c.expected);
    }

    const QString absolute = root + "/absolute.shx";
    // An existing absolute path comes back as it is, with neither a drawing nor a hint.
    EXPECT_EQ(services.findFile(OdString(absolute)).qString(), absolute);
    // Without a drawing, only the name as given and the current folder count.
    EXPECT_TRUE(services.findFile(OdString("romans"), nullptr, OdDbBaseHostAppServices::kFontFile).isEmpty());
}

TEST(HostAppServicesTest, CreateDatabaseInEitherMeasurement)
{
    OdStaticRxObject<OdDbHostAppServices> services;
    OdDbDatabasePtr imperial = services.createDatabase(true, OdDb::kEnglish);
    OdDbDatabasePtr metric = services.createDatabase(true, OdDb::kMetric);
    EXPECT_EQ(imperial->getMEASUREMENT(), OdDb::kEnglish);
    EXPECT_EQ(metric->getMEASUREMENT(), OdDb::kMetric);
    // The metric defaults are values of their own and not converted ones: 12 inches would be 304.8
    // mm, where 420 is expected.
    EXPECT_TRUE(imperial->getLIMMAX().isEqualTo(OdGePoint2d(12.0, 9.0)));
    EXPECT_TRUE(metric->getLIMMAX().isEqualTo(OdGePoint2d(420.0, 297.0)));
    EXPECT_DOUBLE_EQ(imperial->getTEXTSIZE(), 0.2);
    EXPECT_DOUBLE_EQ(metric->getTEXTSIZE(), 2.5);
    EXPECT_FALSE(imperial->getModelSpaceId().isNull());
    EXPECT_EQ(imperial->countLayouts(), 3);

    // With false the database is made without default content, so not even a model space can be
    // counted on.
    OdDbDatabasePtr empty = services.createDatabase(false);
    EXPECT_TRUE(empty->getModelSpaceId().isNull());
}

} // namespace

// Outside the anonymous namespace: a run-time class defines members that
// only some tests use.
class HostAppServicesTestDatabase : public OdDbDatabase
{
    ODRX_DECLARE_MEMBERS(HostAppServicesTestDatabase);
};
// Registers the class with a pseudo constructor, through which the library can make instances from
// the class descriptor alone.
ODRX_DEFINE_MEMBERS_EX(HostAppServicesTestDatabase, OdDbDatabase, &oddbPseudoConstructor<HostAppServicesTestDatabase>,
                       0, 0, 0, "", "")

namespace {

using TestDatabase = HostAppServicesTestDatabase;

TEST(HostAppServicesTest, DatabasesAreMadeOfTheHostsClass)
{
    // Overriding databaseClass is enough to change both ways of getting a database, creating one
    // and reading one from a file.
    class Services : public OdDbHostAppServices
    {
    public:
        OdRxClass* databaseClass() const override { return TestDatabase::desc(); }
    };
    // The class has to be registered before its descriptor is used to make databases.
    TestDatabase::rxInit();
    {
        // The inner scope destroys the databases and the services before rxUninit takes their
        // class away.
        OdStaticRxObject<Services> services;
        OdDbDatabasePtr db = services.createDatabase();
        EXPECT_TRUE(db->isKindOf(TestDatabase::desc()));
        OdDbDatabasePtr read = services.readFile(OdString(fixture()));
        EXPECT_TRUE(read->isKindOf(TestDatabase::desc()));
    }
    TestDatabase::rxUninit();
}

// Records what the library asks of a meter.
class RecordingMeter : public OdDbHostAppProgressMeter
{
public:
    void start(const OdString& caption) override { calls.push_back("start " + caption.qString().toStdString()); }
    void stop() override { calls.push_back("stop"); }
    // Steps are counted and not listed, so calls shows the frame of caption, limit and stop,
    // however many steps come between.
    void meterProgress() override { ++steps; }
    void setLimit(int max) override { calls.push_back("limit " + std::to_string(max)); }

    std::vector<std::string> calls;
    int steps = 0;
};

// Lends out a single meter that it owns and counts loans and returns. The meter outlives the read,
// so the tests can inspect it afterwards, and equal counts show that it was given back.
class MeteredServices : public OdDbHostAppServices2
{
public:
    OdDbHostAppProgressMeter* newProgressMeter() override
    {
        ++handedOut;
        return &meter;
    }
    void releaseProgressMeter(OdDbHostAppProgressMeter* given) override
    {
        EXPECT_EQ(given, &meter);
        ++givenBack;
    }

    RecordingMeter meter;
    int handedOut = 0;
    int givenBack = 0;
};

TEST(HostAppServicesTest, ReadFileReportsProgress)
{
    OdStaticRxObject<MeteredServices> services;
    OdDbDatabasePtr db = services.readFile(OdString(fixture()));
    ASSERT_FALSE(db.isNull());
    EXPECT_EQ(QFileInfo(db->getFilename().qString()).fileName(), QString("rich_2013.dxf"));
    EXPECT_FALSE(db->getModelSpaceId().isNull());
    EXPECT_EQ(db->getSysVar(OdString("DWGNAME"))->getString(), OdString("rich_2013.dxf"));
    EXPECT_EQ(db->getSysVar(OdString("DWGTITLED"))->getInt16(), 1);

    // The comparison covers the order too: the caption, then the limit, then a single stop. With a
    // limit of 100, exactly 100 steps have to arrive for the display to end full.
    const std::vector<std::string> expected{"start Reading rich_2013.dxf", "limit 100", "stop"};
    EXPECT_EQ(services.meter.calls, expected);
    EXPECT_EQ(services.meter.steps, 100);
    EXPECT_EQ(services.handedOut, 1);
    EXPECT_EQ(services.givenBack, 1);
}

TEST(HostAppServicesTest, ReadFileFailures)
{
    OdStaticRxObject<MeteredServices> services;
    // A try block and not EXPECT_THROW, because the error's code is checked as well. If nothing is
    // thrown, ADD_FAILURE makes the test fail.
    try {
        services.readFile(OdString());
        ADD_FAILURE() << "read";
    } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eNoFilename);
    }
    EXPECT_THROW(services.readFile(OdString(OrlixTest::HomeFolder() + "/missing.dxf")), OdError);
    // Both failures so far came before a meter was asked for, so none has to be given back.
    EXPECT_EQ(services.handedOut, 0);

    // A read that fails still stops the meter and gives it back.
    const QString broken = OrlixTest::MakeFolder("broken") + "/broken.dxf";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text breaks off after group code 1, which announces the value of $ACADVER. The file can
    // therefore be opened, and the failure comes while it is read.
    file.write("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n");
    file.close();
    EXPECT_THROW(services.readFile(OdString(broken)), OdError);
    // One loan for all three calls together: only this one got as far as using a meter.
    EXPECT_EQ(services.handedOut, 1);
    EXPECT_EQ(services.givenBack, 1);
    ASSERT_FALSE(services.meter.calls.empty());
    EXPECT_EQ(services.meter.calls.back(), "stop");
}

TEST(HostAppServicesTest, RecoverFileRepairsAndReports)
{
    QFile file(fixture());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray damaged = file.readAll();
    // A DXF entry takes two lines, the group code and the value. Searching for both avoids a match
    // on the word in some other place.
    const QByteArray standard("  2\nContinuous\n");
    const int at = damaged.indexOf(standard);
    // indexOf gives -1 when the entry is not there; the assertion then stops the test before
    // replace is given that position.
    ASSERT_GE(at, 0);
    damaged.replace(at, standard.size(), QByteArray("  2\nSolid\n"));

    OdStaticRxObject<MeteredServices> services;
    OdDbAuditInfo info;
    // Asks for repairs and not only for a report, so the linetype whose name was overwritten has
    // to be there again after the recovery.
    info.setFixErrors(true);
    OdDbDatabasePtr db = services.recoverFile(OdMemoryStream::createNew(damaged), &info);
    ASSERT_FALSE(db.isNull());
    EXPECT_GE(info.numErrors(), 1);
    EXPECT_TRUE(info.messages().join(QLatin1Char('\n')).contains(QLatin1String("Continuous")));
    EXPECT_FALSE(db->getLinetypeContinuousId().isNull());
    ASSERT_FALSE(services.meter.calls.empty());
    EXPECT_EQ(services.meter.calls.back(), "stop");
    EXPECT_EQ(services.givenBack, 1);

    // Without audit information of the caller's, the repairs are made all the same.
    OdDbDatabasePtr again = services.recoverFile(OdMemoryStream::createNew(damaged));
    EXPECT_FALSE(again->getLinetypeContinuousId().isNull());
}

TEST(HostAppServicesTest, RegistryVariableDefaults)
{
    OdStaticRxObject<OdDbHostAppServices> services;
    EXPECT_TRUE(services.getATTREQ());
    EXPECT_FALSE(services.getATTDIA());
    EXPECT_TRUE(services.getFILEDIA());
    EXPECT_EQ(services.getCOORDS(), 1);
    EXPECT_EQ(services.getOSMODE(), 37);
    EXPECT_EQ(services.getPICKBOX(), 3);
    EXPECT_DOUBLE_EQ(services.getLWDISPSCALE(), 0.55);
    EXPECT_EQ(services.getLWDEFAULT(), OdDb::kLnWt025);
    EXPECT_EQ(services.getFONTALT(), OdString("simplex.shx"));
    EXPECT_EQ(services.getPROXYSHOW(), OdDb::kProxyShow);
    EXPECT_EQ(services.getPREVIEW_WIDTH(), 180u);
    EXPECT_EQ(services.getPREVIEW_HEIGHT(), 85u);
    EXPECT_EQ(services.getMAXHATCHDENSITY(), 1000000u);
    EXPECT_TRUE(services.getLOCALROOTPREFIX().isEmpty());
    EXPECT_EQ(services.getR12SaveAccuracy(), 8);
    EXPECT_EQ(services.getAcisProxyMode(), 1);
    EXPECT_EQ(services.getGRIPCOLOR(), 160);
    EXPECT_EQ(services.getXFADECTL(), 50);
    EXPECT_FALSE(services.getDxfTextAdjustAlignment());
    EXPECT_TRUE(services.getRecomputeDimBlocksRequired());
    EXPECT_EQ(services.getMtMode(), 0);

    // By name, with the types the entries carry.
    OdDbDatabasePtr db = services.createDatabase();
    // The getter above returns 180 as an unsigned value, while the entry reached by name carries a
    // signed 32-bit integer.
    EXPECT_EQ(db->getSysVar(OdString("PREVIEW_WIDTH"))->getInt32(), 180);
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString("LWDISPSCALE"))->getDouble(), 0.55);
    // The same default as kLnWt025 above, here as its plain number in hundredths of a millimetre:
    // 25 is 0.25 mm.
    EXPECT_EQ(db->getSysVar(OdString("LWDEFAULT"))->getInt16(), 25);
    db->setSysVar(OdString("MAXHATCHDENSITY"), OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(5000)));
    // The value was set through the database but belongs to the services, so their getter has to
    // show the change.
    EXPECT_EQ(services.getMAXHATCHDENSITY(), 5000u);
}

TEST(HostAppServicesTest, TheNewestLiveServicesAnswerForTheApplication)
{
    // Some services are already alive when the test begins, so it compares with those and does not
    // expect none.
    OdDbHostAppServices* before = oddbCurrentHostAppServices();
    ASSERT_NE(before, nullptr);
    {
        OdStaticRxObject<OdDbHostAppServices> first;
        EXPECT_EQ(oddbCurrentHostAppServices(), &first);
        {
            // Services of the derived class count in the same way. The nested scopes destroy the
            // objects in reverse order, and each time the one before has to become current again.
            OdStaticRxObject<OdDbHostAppServices2> second;
            EXPECT_EQ(oddbCurrentHostAppServices(), &second);
        }
        EXPECT_EQ(oddbCurrentHostAppServices(), &first);
    }
    EXPECT_EQ(oddbCurrentHostAppServices(), before);
}

// Records the warnings that reach the system services.
class WarningServices : public OdBasicSystemServices
{
public:
    void warning(const char* group, const OdString& message) override
    {
        // A std::string must not be built from a null pointer, so a warning without a group is
        // recorded under "-".
        warnings.push_back(std::string(group ? group : "-") + ": " + message.qString().toStdString());
    }
    std::vector<std::string> warnings;
};

TEST(HostAppServicesTest, WarningsAreWordedAndPassedOn)
{
    OdStaticRxObject<WarningServices> system;
    // The recorder has to be installed before the services send a warning. The inner scope ends
    // the services and the database before odUninitialize, and the recorder itself is destroyed
    // last.
    odInitialize(&system);
    {
        OdStaticRxObject<OdDbHostAppServices> services;
        services.warning(OdString("plain"));
        services.warning("group", eInvalidInput);
        services.warning(OdError(eCantOpenFile));
        services.warning(OdError_InvalidSysvarValue(OdString("OSMODE")));
        OdDbDatabasePtr db = services.createDatabase();
        services.warning(eWrongObjectType, db->getModelSpaceId());
        // A null id adds nothing to the text, so the sixth warning lacks the part in brackets that
        // the fifth one has.
        services.warning(eWrongObjectType, OdDbObjectId());

        // The handle is taken from the database, so the expected text does not depend on which
        // number the model space was given.
        const std::string modelSpace = db->getModelSpaceId().getHandle().ascii().qString().toStdString();
        // An assertion, because the indexes 0 to 5 below are valid only with six entries.
        ASSERT_EQ(system.warnings.size(), 6u);
        EXPECT_EQ(system.warnings[0], "-: plain");
        EXPECT_EQ(system.warnings[1], "group: Invalid input");
        EXPECT_EQ(system.warnings[2], "-: Can't open file");
        // Only the variable's name is looked for, which leaves the rest of the wording free.
        EXPECT_NE(system.warnings[3].find("OSMODE"), std::string::npos);
        EXPECT_EQ(system.warnings[4], "-: Wrong Object Type (object " + modelSpace + ")");
        EXPECT_EQ(system.warnings[5], "-: Wrong Object Type");
    }
    odUninitialize();
}

TEST(HostAppServicesTest, ObjectsForTheLibrary)
{
    OdStaticRxObject<OdDbHostAppServices> services;
    // Two calls have to return the same object, so the services hand out one meter again and
    // again; the pattern manager below is shared in the same way.
    EXPECT_EQ(services.newProgressMeter(), services.newProgressMeter());
    EXPECT_TRUE(services.newUndoController().isNull());
    EXPECT_EQ(services.patternManager(), services.patternManager());
    EXPECT_EQ(services.patternManager()->applicationService(), &services);
    OdString password;
    EXPECT_FALSE(services.getPassword(OdString("secret.dxf"), false, password));
    EXPECT_EQ(services.product(), services.program());
    EXPECT_EQ(services.releaseMajorMinorString(), OdString("1.0"));

    OdDbPlotSettingsValidator* validator = services.plotSettingsValidator();
    ASSERT_NE(validator, nullptr);
    OdArray<OdString> devices;
    validator->plotDeviceList(devices);
    // devices[0] is used below, so the test stops here if the list is not as expected.
    ASSERT_EQ(devices.size(), 1u);

    OdDbDatabasePtr db = services.createDatabase();
    // Opened for writing because the validator's setters change the layout.
    OdDbLayoutPtr layout = db->findLayoutNamed(OdString("Layout1")).safeOpenObject(OdDb::kForWrite);
    validator->setPlotCfgName(layout, devices[0], OdString("ISO_A3_(297.00_x_420.00_MM)"));
    validator->setCurrentStyleSheet(layout, OdString("monochrome.ctb"));
    EXPECT_EQ(layout->getPlotCfgName(), devices[0]);
    EXPECT_EQ(layout->getCanonicalMediaName(), OdString("ISO_A3_(297.00_x_420.00_MM)"));
    EXPECT_EQ(layout->getCurrentStyleSheet(), OdString("monochrome.ctb"));
    // A media name that the device does not offer throws, and the check after it shows that the
    // failed call left the earlier media in place.
    EXPECT_THROW(validator->setCanonicalMediaName(layout, OdString("Napkin")), OdError);
    EXPECT_EQ(layout->getCanonicalMediaName(), OdString("ISO_A3_(297.00_x_420.00_MM)"));
}

TEST(HostAppServicesTest, FontsFallBackToTheAlternateFont)
{
    const QString folder = OrlixTest::MakeFolder("fonts");
    touch(folder + "/romans.shx");
    CurrentFolder current(folder);
    OdStaticRxObject<OdDbHostAppServices> services;
    // No txt.shx is created in the folder. The substitute is expected to be this name as set,
    // whether or not such a file can be found.
    services.setFONTALT(OdString("txt.shx"));

    // The font type decides which files count: romans is found as a shape font, but the same
    // romans.shx is no answer to a request for a TrueType font.
    EXPECT_EQ(services.getPreferableFont(OdString("romans"), kFontTypeShx).qString(), folder + "/romans.shx");
    EXPECT_TRUE(services.getPreferableFont(OdString("romans"), kFontTypeTrueType).isEmpty());
    EXPECT_EQ(services.getSubstituteFont(OdString("gothic"), kFontTypeShx), OdString("txt.shx"));
    // For a font of unknown type no substitute is offered, although an alternate font is set.
    EXPECT_TRUE(services.getSubstituteFont(OdString("gothic"), kFontTypeUnknown).isEmpty());
    EXPECT_EQ(services.getAlternateFontName(), OdString("txt.shx"));

    // The initial text makes it visible that a failed lookup leaves the output argument alone.
    OdString file("unchanged");
    EXPECT_FALSE(services.ttfFileNameByDescriptor(OdTtfDescriptor(OdString("Face"), OdString("face.ttf")), file));
    EXPECT_EQ(file, OdString("unchanged"));
}

} // namespace
