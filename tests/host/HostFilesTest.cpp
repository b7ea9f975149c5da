// Drawings read, recovered and created through the host services: the reader
// by suffix, the repairs after every read, the messages, the recovery offer
// with its audit report, and what the caller asked for reaching the reader.

#include "kernel/CHmFileData.h"
#include "host/CHmHostAppServicesImpl.h"

#include "tests/sysvars/SysVarTestSupport.h"

#include "drawing/OdFileBytes.h"
#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdStreamBuf.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Box
{
    QString text;
    QString caption;
    unsigned int type;
};

class FilesSite : public CHmHostAppServicesSite
{
public:
    int MessageBox(const OdString& text, const OdString& caption, unsigned int type) override
    {
        boxes.push_back({text.qString(), caption.qString(), type});
        return type == 52 ? recoveryAnswer : 1;
    }
    bool GetTryRecovery(bool& value) override
    {
        if (!hasProfile)
            return false;
        value = tryRecovery;
        return true;
    }
    void PrintLine(const OdString& text) override { lines << text.qString(); }
    OdString GetProgramName() override { return OdString(u"Test Program"); }
    void SetDatabaseFileData(OdDbDatabase* db, const CHmFileData& data) override { facts[db] = data; }
    bool HasFormatReader(int fileType) override { return fileType == CHmFileData::kShp && shpReader; }
    // The stand-in module recovers the file as the drawing library would.
    OdDbDatabasePtr ReadWithFormatModule(int, const OdString& fileName, int&) override
    {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        OdDbAuditInfo info;
        info.setFixErrors(true);
        db->readFile(fileName, true, &info);
        return db;
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (const Box& box : boxes)
            captions << box.caption;
        return captions;
    }

    std::vector<Box> boxes;
    QStringList lines;
    std::map<OdDbDatabase*, CHmFileData> facts;
    int recoveryAnswer = 7; // No
    bool hasProfile = false;
    bool tryRecovery = true;
    bool shpReader = false;
};

// Writes down what reaches the drawing library's reader; can make the read
// fail as a damaged file would.
class RecordingHost : public CHmHostAppServicesImpl
{
public:
    using CHmHostAppServicesImpl::CHmHostAppServicesImpl;

    OdDbDatabasePtr ReadWithLibrary(OdStreamBuf* stream, bool cp, bool partialLoad,
                                    const OdPassword& password) override
    {
        ++reads;
        readPartial = partialLoad;
        readPassword = password.qString();
        if (failRead)
            throw OdError(eBadDxfSequence, failDescription);
        return CHmHostAppServicesImpl::ReadWithLibrary(stream, cp, partialLoad, password);
    }
    OdDbDatabasePtr RecoverWithLibrary(OdStreamBuf* stream, OdDbAuditInfo* info,
                                       const OdPassword& password) override
    {
        ++recoveries;
        recoverPassword = password.qString();
        return CHmHostAppServicesImpl::RecoverWithLibrary(stream, info, password);
    }

    int reads = 0;
    int recoveries = 0;
    bool readPartial = false;
    QString readPassword;
    QString recoverPassword;
    bool failRead = false;
    OdString failDescription = OdString(u"Damaged section");
};

// Where the table-style class is not registered, a stand-in keeps its data.
class TableStyleClass
{
public:
    TableStyleClass()
    {
        if (odrxFindClass(OdString("OdDbTableStyle")))
            return;
        m_standIn = newOdRxClass(OdString("OdDbTableStyle"), OdDbObject::desc(), [] {
            OdDbProxyObjectPtr style = OdDbProxyObject::createObject();
            style->setOriginalDxfName(QStringLiteral("TABLESTYLE"));
            return OdRxObjectPtr(style.get());
        });
    }
    ~TableStyleClass()
    {
        if (m_standIn)
            deleteOdRxClass(m_standIn);
    }

private:
    OdRxClass* m_standIn = nullptr;
};

const OdUInt64 kHelloText = 0x91;

int AlignmentOf(const OdDbDatabasePtr& db, OdUInt64 handle)
{
    const OdDbObjectPtr object = db->getOdDbObjectId(OdDbHandle(handle)).safeOpenObject();
    for (const OdDxfGroup& g : object->groups()) {
        if (g.code() == 72)
            return int(g.toInt());
    }
    return -1;
}

class HostFiles : public ::testing::Test
{
protected:
    // A fixture copied into the test folder under the name given.
    QString Place(const QString& fixture, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(OrlixTest::DataPath(fixture), path)) << fixture.toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QString PlaceBytes(const QByteArray& bytes, const QString& name)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    const CHmFileData& FactsOf(const OdDbDatabasePtr& db)
    {
        static const CHmFileData none;
        const auto found = site.facts.find(db.get());
        EXPECT_NE(found, site.facts.end());
        return found == site.facts.end() ? none : found->second;
    }

    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    TableStyleClass tableStyle;
    FilesSite site;
    OdStaticRxObject<RecordingHost> host{&site};
    QString folder = OrlixTest::MakeFolder(QStringLiteral("hostfiles"));
};

} // namespace

TEST_F(HostFiles, DxfReadIsRepairedAndKeepsItsFileFacts)
{
    const QString path = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.DxF"));
    const OdDbDatabasePtr db = host.readFile(OdString(path));
    ASSERT_FALSE(db.isNull());
    EXPECT_TRUE(site.boxes.empty());

    // The repairs: centred text realigned, "Standard" table style current.
    EXPECT_EQ(AlignmentOf(db, kHelloText), 1);
    EXPECT_FALSE(db->getCTABLESTYLE().isNull());

    const CHmFileData& facts = FactsOf(db);
    EXPECT_EQ(facts.GetFileName().qString(), path);
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kDxf));
    EXPECT_EQ(facts.GetFileVersion(), db->originalFileVersion());
    EXPECT_FALSE(facts.IsReadOnly());
    EXPECT_TRUE(facts.IsOpenForWriting());
}

// Runs work on a thread of its own that may not write where the file's
// permissions forbid it, even as root: the thread gives up the capability
// that lets root write any file (capabilities belong to each thread, and
// the thread ends with the work).
template <typename Work>
void WithoutWritingPastPermissions(Work work)
{
    std::thread thread([&work] {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
        for (__user_cap_data_struct& set : data) {
            set.effective &= ~(1u << CAP_DAC_OVERRIDE);
            set.permitted &= ~(1u << CAP_DAC_OVERRIDE);
        }
        ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
        work();
    });
    thread.join();
}

TEST_F(HostFiles, ReadOnlyFileIsNotOpenForWriting)
{
    const QString path = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("locked.dxf"));
    QFile::setPermissions(path, QFile::ReadOwner);
    OdDbDatabasePtr db;
    bool writable = true;
    WithoutWritingPastPermissions([&] {
        writable = QFileInfo(path).isWritable();
        db = host.readFile(OdString(path));
    });
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_FALSE(writable) << "the file stays writable for the reading thread";
    ASSERT_FALSE(db.isNull());
    EXPECT_TRUE(FactsOf(db).IsReadOnly());
    EXPECT_FALSE(FactsOf(db).IsOpenForWriting());
}

TEST_F(HostFiles, ReaderIsChosenBySuffix)
{
    struct Case
    {
        const char* name;
        int fileType;         // recorded on success; -1: refused
        const char* caption;  // of the one box when refused
    };
    const Case cases[] = {
        {"plan.DwG", CHmFileData::kDwg, ""},
        {"plan.dwt", CHmFileData::kDwg, ""},
        {"plan", -1, "Unsupported file type"},
        {"plan.txt", -1, "Unsupported file type"},
        // The legacy format is not offered by this site.
        {"plan.qdx", -1, "Unsupported file type"},
        // No format module can read these here.
        {"plan.shp", -1, "Open Drawing"},
        {"plan.dwf", -1, "Open Drawing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.boxes.clear();
        site.facts.clear();
        host.reads = 0;
        const QString path = Place(QStringLiteral("repairs/repairs.dxf"), QString::fromLatin1(c.name));
        const OdDbDatabasePtr db = host.readFile(OdString(path));
        if (c.fileType >= 0) {
            ASSERT_FALSE(db.isNull());
            EXPECT_EQ(FactsOf(db).GetFileType(), c.fileType);
            EXPECT_TRUE(site.boxes.empty());
            continue;
        }
        EXPECT_TRUE(db.isNull());
        EXPECT_EQ(host.reads, 0);
        ASSERT_EQ(site.boxes.size(), 1u);
        EXPECT_EQ(site.boxes[0].caption, QString::fromLatin1(c.caption));
        if (QLatin1String(c.caption) == QLatin1String("Unsupported file type")) {
            EXPECT_EQ(site.boxes[0].text, QStringLiteral("Cannot open selected file type:\n\"%1\"").arg(path));
            EXPECT_EQ(site.boxes[0].type, 48u);
        }
    }
}

TEST_F(HostFiles, DwgContentIsRefusedClearly)
{
    const QString path = PlaceBytes(QByteArray("AC1032\0\0\0\0\0\0\0\0\0\0", 16), QStringLiteral("plan.dwg"));
    const OdDbDatabasePtr db = host.readFile(OdString(path));
    EXPECT_TRUE(db.isNull());
    ASSERT_EQ(site.boxes.size(), 2u);
    EXPECT_EQ(site.boxes[0].text, QStringLiteral("This version of drawing file is not supported."));
    EXPECT_EQ(site.boxes[0].caption, QStringLiteral("Test Program"));
    EXPECT_EQ(site.boxes[0].type, 16u);
    // The box names the file and what it is; so does the command line; no
    // recovery is offered.
    EXPECT_TRUE(site.boxes[1].text.startsWith(QStringLiteral("Unable to open file\n") + QDir::toNativeSeparators(path)))
        << site.boxes[1].text.toStdString();
    EXPECT_TRUE(site.boxes[1].text.contains(QLatin1String("DWG"))) << site.boxes[1].text.toStdString();
    ASSERT_EQ(site.lines.size(), 1);
    EXPECT_TRUE(site.lines[0].contains(QLatin1String("DWG"))) << site.lines[0].toStdString();
    EXPECT_EQ(host.recoveries, 0);
}

TEST_F(HostFiles, RefusedFilesTellWhyAndRecoveryIsOfferedOnlyWhereItCanHelp)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
        bool offered;
    };
    const Case cases[] = {
        {"letter", QByteArray("Dear reader,\nthis is a letter.\n"), "not a DXF drawing", false},
        {"cut off", QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n"), "line 8: ", true},
        {"binary cut off", QByteArray("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION", 31), "offset 22: ", true},
    };
    site.recoveryAnswer = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.boxes.clear();
        site.lines.clear();
        const QString path = PlaceBytes(c.bytes, QStringLiteral("plan.dxf"));
        EXPECT_TRUE(host.readFile(OdString(path)).isNull());
        ASSERT_FALSE(site.boxes.empty());
        EXPECT_EQ(site.boxes.size(), c.offered ? 2u : 1u);
        const QString last = site.boxes.back().text;
        EXPECT_TRUE(last.startsWith(QStringLiteral("Unable to open file\n") + QDir::toNativeSeparators(path)))
            << last.toStdString();
        EXPECT_TRUE(last.contains(QLatin1String(c.reason))) << last.toStdString();
        ASSERT_EQ(site.lines.size(), 1);
        EXPECT_TRUE(site.lines[0].contains(QLatin1String(c.reason))) << site.lines[0].toStdString();
    }
    EXPECT_EQ(host.recoveries, 0);
}

TEST_F(HostFiles, CallersPartialLoadAndPasswordReachTheReader)
{
    const QString path = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.dxf"));
    ASSERT_FALSE(host.readFile(OdString(path), false, true, Oda::kShareDenyNo, OdString(u"secret")).isNull());
    EXPECT_TRUE(host.readPartial);
    EXPECT_EQ(host.readPassword, QStringLiteral("secret"));

    // The offered recovery gets the caller's password too.
    host.failRead = true;
    site.recoveryAnswer = 6;
    host.readFile(OdString(path), false, false, Oda::kShareDenyNo, OdString(u"secret"));
    EXPECT_FALSE(host.readPartial);
    EXPECT_EQ(host.recoveries, 1);
    EXPECT_EQ(host.recoverPassword, QStringLiteral("secret"));

    // DEBUGMODE bit 4 asks for partial loading whatever the caller says.
    host.failRead = false;
    host.setDEBUGMODE(4);
    host.readFile(OdString(path));
    EXPECT_TRUE(host.readPartial);
}

TEST_F(HostFiles, RecoveredDrawingIsRepairedAndLeavesItsAuditReport)
{
    const QString path = Place(QStringLiteral("repairs/repairs_damaged.dxf"), QStringLiteral("plan.rev2.dxf"));
    const QString report = QDir(folder).filePath(QStringLiteral("plan.rev2.adt"));
    host.setAUDITCTL(1);
    host.failRead = true;
    site.recoveryAnswer = 6;

    const OdDbDatabasePtr db = host.readFile(OdString(path));
    ASSERT_FALSE(db.isNull());
    EXPECT_EQ(site.Captions(), QStringList{QStringLiteral("Open Drawing")});
    EXPECT_EQ(site.boxes[0].text, QStringLiteral("Drawing file requires recovery.\nDo you want to proceed?"));
    EXPECT_EQ(site.boxes[0].type, 52u);

    EXPECT_EQ(AlignmentOf(db, kHelloText), 1);
    EXPECT_FALSE(db->getCTABLESTYLE().isNull());
    EXPECT_EQ(FactsOf(db).GetFileType(), int(CHmFileData::kDxf));

    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << report.toStdString();
    EXPECT_FALSE(file.readAll().isEmpty());
}

TEST_F(HostFiles, RecoveryOfferFollowsThePreferenceAndTheAnswer)
{
    const QString path = Place(QStringLiteral("repairs/repairs_duplicate_layouts.dxf"), QStringLiteral("dup.dxf"));
    struct Case
    {
        bool hasProfile;
        bool tryRecovery;
        QStringList captions;
    };
    const Case cases[] = {
        // No profile: offered; the default answer is no.
        {false, true, {"Open Drawing", "Open Drawing"}},
        {true, true, {"Open Drawing", "Open Drawing"}},
        // The preference off: not offered.
        {true, false, {"Open Drawing"}},
    };
    for (const Case& c : cases) {
        site.boxes.clear();
        site.lines.clear();
        site.hasProfile = c.hasProfile;
        site.tryRecovery = c.tryRecovery;
        EXPECT_TRUE(host.readFile(OdString(path)).isNull());
        EXPECT_EQ(site.Captions(), c.captions);
        EXPECT_EQ(site.boxes.back().text,
                  QStringLiteral("Unable to open file\n%1\nInvalid Drawing").arg(QDir::toNativeSeparators(path)));
        EXPECT_EQ(site.lines, QStringList{QStringLiteral("Unable to open file. Error Invalid Drawing")});
    }
    EXPECT_EQ(host.recoveries, 0);
}

TEST_F(HostFiles, ErrorTextsReachTheCommandWindowAsText)
{
    const QString path = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.dxf"));
    host.failRead = true;
    host.failDescription = OdString(u"Bad <b>name</b> & more");
    EXPECT_TRUE(host.readFile(OdString(path)).isNull());
    ASSERT_FALSE(site.lines.isEmpty());
    EXPECT_EQ(site.lines[0], QStringLiteral("Unable to open file. Error Bad &lt;b&gt;name&lt;/b&gt; &amp; more"));
}

TEST_F(HostFiles, RecoverFileKeepsTheTypeAndIsSilent)
{
    site.shpReader = true;
    struct Case
    {
        const char* name;
        int fileType; // -1: no database
    };
    for (const Case& c : {Case{"plan.dxf", CHmFileData::kDxf}, Case{"plan.shp", CHmFileData::kShp},
                          Case{"plan.dwf", -1}, Case{"plan.txt", -1}}) {
        SCOPED_TRACE(c.name);
        const QString path = Place(QStringLiteral("repairs/repairs_damaged.dxf"), QString::fromLatin1(c.name));
        OdSmartPtr<OdRdFileBuf> stream = OdRdFileBuf::createObject();
        stream->open(OdString(path));
        const OdDbDatabasePtr db = host.recoverFile(stream.get());
        if (c.fileType < 0) {
            EXPECT_TRUE(db.isNull());
            continue;
        }
        ASSERT_FALSE(db.isNull());
        EXPECT_EQ(FactsOf(db).GetFileType(), c.fileType);
    }
    EXPECT_TRUE(site.boxes.empty());
}

TEST_F(HostFiles, NewDrawingWithDefaultsHasTheStandardTableStyle)
{
    EXPECT_FALSE(host.createDatabase(true)->getCTABLESTYLE().isNull());
    EXPECT_TRUE(host.createDatabase(false)->getCTABLESTYLE().isNull());
}

// The table-style class belongs to the entity classes; before they are
// registered, drawings still read and new ones are still made.
TEST(HostFilesWithoutTableStyles, DrawingsReadAndAreMade)
{
    CHmRecordingSysVarEnvironment environment;
    CHmSysVarEnvironmentScope scope{environment};
    FilesSite site;
    OdStaticRxObject<CHmHostAppServicesImpl> host{&site};
    const QString path = QDir(OrlixTest::MakeFolder(QStringLiteral("notablestyle"))).filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(QFile::copy(OrlixTest::DataPath(QStringLiteral("repairs/repairs.dxf")), path));

    const OdDbDatabasePtr db = host.readFile(OdString(path));
    ASSERT_FALSE(db.isNull());
    EXPECT_TRUE(site.boxes.empty());
    EXPECT_EQ(AlignmentOf(db, kHelloText), 1);
    EXPECT_TRUE(db->getCTABLESTYLE().isNull());
    EXPECT_FALSE(host.createDatabase(true).isNull());
}

namespace {

// A drawing as written to DXF, without the header's time variables, which
// differ between any two reads.
QByteArray WrittenWithoutTimes(const OdDbDatabasePtr& db, const QString& path)
{
    db->writeFile(OdString(path), OdDb::kDxf);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().startsWith("$TD") && i + 2 < lines.size())
            lines[i + 2] = QByteArray();
    return lines.join('\n');
}

} // namespace

// The start-up drawing read on a thread while the windows are made: the open
// takes that read, and sees what a read of its own would have given, the
// database, the repairs, the boxes and lines of a refused file, the offer of
// recovery, in the same order.
TEST_F(HostFiles, ReadBegunAheadGivesWhatAPlainReadGives)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;  // empty: the repairs fixture
        int recoveryAnswer;
    };
    const Case cases[] = {
        {"good", QByteArray(), 7},
        {"letter", QByteArray("Dear reader,\nthis is a letter.\n"), 7},
        {"cut off, recovery declined", QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n"), 7},
        {"cut off, recovery accepted", QByteArray("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n"), 6},
        {"DWG content", QByteArray("AC1032\0\0\0\0\0\0\0\0\0\0", 16), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.bytes.isEmpty() ? Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.dxf"))
                                               : PlaceBytes(c.bytes, QStringLiteral("plan.dxf"));
        site.recoveryAnswer = c.recoveryAnswer;
        struct Seen
        {
            OdDbDatabasePtr db;
            std::vector<Box> boxes;
            QStringList lines;
            int reads = 0;
            int recoveries = 0;
        };
        // Read plainly, begun ahead, begun ahead on bytes read ahead.
        Seen seen[3];
        for (int ahead = 0; ahead < 3; ++ahead) {
            site.boxes.clear();
            site.lines.clear();
            host.reads = host.recoveries = 0;
            if (ahead == 2)
                odReadFileBytesAhead(path);
            if (ahead)
                host.ReadAhead(CHmString(path));
            seen[ahead].db = host.readFile(OdString(path));
            seen[ahead].boxes = site.boxes;
            seen[ahead].lines = site.lines;
            seen[ahead].reads = host.reads;
            seen[ahead].recoveries = host.recoveries;
        }
        for (int ahead = 1; ahead < 3; ++ahead) {
            SCOPED_TRACE(ahead == 1 ? "begun ahead" : "begun ahead on bytes read ahead");
            // The read begun ahead was taken: the library read nothing more.
            EXPECT_EQ(seen[ahead].reads, 0);
            EXPECT_EQ(seen[ahead].recoveries, seen[0].recoveries);
            EXPECT_EQ(seen[0].db.isNull(), seen[ahead].db.isNull());
            ASSERT_EQ(seen[0].boxes.size(), seen[ahead].boxes.size());
            for (size_t i = 0; i < seen[0].boxes.size(); ++i) {
                EXPECT_EQ(seen[0].boxes[i].text, seen[ahead].boxes[i].text);
                EXPECT_EQ(seen[0].boxes[i].caption, seen[ahead].boxes[i].caption);
                EXPECT_EQ(seen[0].boxes[i].type, seen[ahead].boxes[i].type);
            }
            EXPECT_EQ(seen[0].lines, seen[ahead].lines);
            if (!seen[0].db.isNull() && !seen[ahead].db.isNull()) {
                EXPECT_EQ(WrittenWithoutTimes(seen[0].db, QDir(folder).filePath(QStringLiteral("plain.dxf"))),
                          WrittenWithoutTimes(seen[ahead].db, QDir(folder).filePath(QStringLiteral("ahead.dxf"))));
                EXPECT_EQ(FactsOf(seen[ahead].db).GetFileName().qString(), path);
            }
        }
        // The bytes were taken by the read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray left;
        EXPECT_FALSE(odTakeFileBytesAhead(file.handle(), left));
    }
}

// The program begins the read before its profile, modules and add-ons are
// set up, and lets it end before an add-on loads. A class registered after
// the read began (an add-on's) might be one the drawing's objects are made
// of: that read is thrown away and the open reads the file itself; a read
// with no class registered since is taken.
TEST_F(HostFiles, ReadBegunAheadIsThrownAwayWhenAClassWasRegisteredSince)
{
    const QString plan = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.dxf"));
    host.ReadAhead(CHmString(plan));
    host.FinishReadAhead();
    OdRxClass* late = newOdRxClass(OdString("HostFilesLateClass"), OdDbObject::desc(), nullptr, 0, 0, 0,
                                   OdString("HOSTFILESLATE"), OdString("HostFilesAddOn"));
    const OdDbDatabasePtr db = host.readFile(OdString(plan));
    deleteOdRxClass(late);
    ASSERT_FALSE(db.isNull());
    EXPECT_EQ(host.reads, 1);

    host.reads = 0;
    host.ReadAhead(CHmString(plan));
    host.FinishReadAhead();
    ASSERT_FALSE(host.readFile(OdString(plan)).isNull());
    EXPECT_EQ(host.reads, 0);
}

// A read begun ahead is taken only by a read of the same file as it was:
// another file, a file changed since, or one gone since is read as ever.
TEST_F(HostFiles, ReadBegunAheadIsNotTakenForAnotherOrChangedFile)
{
    const QString plan = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("plan.dxf"));
    const QString other = Place(QStringLiteral("repairs/repairs.dxf"), QStringLiteral("other.dxf"));

    host.ReadAhead(CHmString(plan));
    ASSERT_FALSE(host.readFile(OdString(other)).isNull());
    EXPECT_EQ(host.reads, 1);
    // Still there for the file it is of.
    ASSERT_FALSE(host.readFile(OdString(plan)).isNull());
    EXPECT_EQ(host.reads, 1);

    // Changed after the read began: the change is what opens.
    host.reads = 0;
    host.ReadAhead(CHmString(plan));
    {
        // Written again with the same bytes: only its time tells.
        QFile file(plan);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(plan).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    }
    ASSERT_FALSE(host.readFile(OdString(plan)).isNull());
    EXPECT_EQ(host.reads, 1);

    // Gone: the open says so as it always did.
    host.reads = 0;
    host.ReadAhead(CHmString(plan));
    ASSERT_TRUE(QFile::remove(plan));
    EXPECT_THROW(host.readFile(OdString(plan)), OdError);
    host.DropReadAhead();

    // Nothing is read ahead of a file that is not there or not DXF.
    const QString text = PlaceBytes(QByteArray("  0\nEOF\n"), QStringLiteral("plan.txt"));
    host.ReadAhead(CHmString(text));
    host.ReadAhead(CHmString(QDir(folder).filePath(QStringLiteral("missing.dxf"))));
    host.reads = 0;
    site.boxes.clear();
    ASSERT_FALSE(host.readFile(OdString(other)).isNull());
    EXPECT_EQ(host.reads, 1);
}
