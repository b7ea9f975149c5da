// The optional format modules: looked up by name in the module registry on
// first use, kept until freed, looked for again while missing, and what a
// save does with them — a missing one is a clear failure, a registered one
// writes the temporary file that then takes the target's name.

#include "document/CHmIOImpl.h"

#include "SaveFixture.h"

#include "drawing/OdRxDynamicLinker.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace SaveTest;

namespace {

// What the fake modules were asked, and how they should answer.
struct FakeState
{
    // Counts modules built by MakeFakeModule, while calls counts entry points run. Keeping them
    // apart shows whether two reads shared one loaded module.
    int made = 0;
    int calls = 0;
    QString path;
    // Starts at -1, a value no test passes in, so an entry point that was not given a version
    // can't be mistaken for one that was.
    int version = -1;
    OdDbDatabase* database = nullptr;
    // Entry points the module offers.
    std::set<std::string> entries;
    bool writeSucceeds = true;
    bool throwHalfway = false;
};

// The entry points are plain functions with no object to carry state, so they share this one
// instance. It outlives a single test, which is why SetUp resets it.
FakeState& Fake()
{
    static FakeState state;
    return state;
}

void Record(const char16_t* path)
{
    ++Fake().calls;
    Fake().path = QString::fromUtf16(path);
}

// Writes a small file of the module's own; halfway on request, then fails.
bool WriteOwnFormat(OdDbDatabase* database, const char16_t* path, const char* format)
{
    // Recorded before the file is opened, so a call whose path can't be opened still counts.
    Record(path);
    Fake().database = database;
    QFile file(QString::fromUtf16(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(format);
    file.write(" drawing\n");
    if (Fake().throwHalfway) {
        // Puts the first half, such as "SHP drawing", on disk before the exception leaves, so the
        // save has a partial temporary file to clear away. The QFile closes itself as the stack
        // unwinds.
        file.flush();
        throw std::runtime_error("module crashed while writing");
    }
    file.write("end\n");
    // A requested failure comes after the complete file was written, so a false result also leaves
    // a file behind for the caller to handle.
    return Fake().writeSucceeds;
}

// Keeps the version passed in, then hands back 17, so a test can check both directions. Like the
// other fake readers it doesn't open the path, so the file need not exist.
OdDbDatabasePtr ReadQdx(const char16_t* path, int& version)
{
    Record(path);
    Fake().version = version;
    version = 17;
    return oddbCreateDatabase();
}
bool WriteQdx(OdDbDatabasePtr& database, const char16_t* path, int version)
{
    Fake().version = version;
    return WriteOwnFormat(database.get(), path, "QDX");
}
OdDbDatabasePtr ReadDwf(const char16_t* path)
{
    Record(path);
    return oddbCreateDatabase();
}
bool WriteDwf(OdDbDatabase* database, const char16_t* path)
{
    return WriteOwnFormat(database, path, "DWF");
}
OdDbDatabasePtr ReadShp(const char16_t* path)
{
    Record(path);
    return oddbCreateDatabase();
}
bool WriteShp(OdDbDatabase* database, const char16_t* path)
{
    return WriteOwnFormat(database, path, "SHP");
}

// An entry point as a module hands it out.
template <class Entry>
CHmFormatEntry::Any AsAny(Entry entry)
{
    // The cast drops the signature, so a caller must cast back to the exact type before calling.
    // EntryPoints names that type for each function, which makes the compiler reject a fake whose
    // signature doesn't match.
    return reinterpret_cast<CHmFormatEntry::Any>(entry);
}

// Every entry point of the fake modules, by name.
const std::map<std::string, CHmFormatEntry::Any>& EntryPoints()
{
    static const std::map<std::string, CHmFormatEntry::Any> entries = {
        {"QDXIO_READQDXFILE", AsAny<CHmFormatEntry::ReadQdxFile>(&ReadQdx)},
        {"QDXIO_WRITEQDXFILE", AsAny<CHmFormatEntry::WriteQdxFile>(&WriteQdx)},
        {"DWFIO_READDWFFILE", AsAny<CHmFormatEntry::ReadDwfFile>(&ReadDwf)},
        {"DWFIO_WRITEDWFFILE", AsAny<CHmFormatEntry::WriteDwfFile>(&WriteDwf)},
        {"SHPIO_READSHPFILE", AsAny<CHmFormatEntry::ReadShpFile>(&ReadShp)},
        {"SHPIO_WRITESHPFILE", AsAny<CHmFormatEntry::WriteShpFile>(&WriteShp)},
    };
    return entries;
}

class FakeFormatModule : public CHmFormatModule
{
public:
    void initApp() override {}
    void uninitApp() override {}
    CHmFormatEntry::Any FindEntryPoint(const char* name) const override
    {
        // The set of offered names is asked first, so a test can hide a function by leaving it out
        // of the set while the table stays unchanged.
        if (!Fake().entries.count(name))
            return nullptr;
        const auto found = EntryPoints().find(name);
        return found == EntryPoints().end() ? nullptr : found->second;
    }
};

OdRxModulePtr MakeFakeModule()
{
    ++Fake().made;
    return OdRxModulePtr(OdRxObjectImpl<FakeFormatModule>::createObject());
}

const char* const kModules[] = {"HMQDXIO.DLL", "HMDWFIO.DLL", "HMSHPIO.DLL"};

class FormatModules : public SaveFixture
{
protected:
    FormatModules() : SaveFixture("modules-") {}

    void SetUp() override
    {
        // Drops counters and switches left by the previous test, then offers all entry points
        // again; a test that wants fewer replaces the set after this.
        Fake() = FakeState();
        for (const auto& entry : EntryPoints())
            Fake().entries.insert(entry.first);
        SaveFixture::SetUp();
        // Saves use the same io object that the tests call directly, so both share its loaded
        // modules.
        options.formatModules = &io;
    }
    void TearDown() override
    {
        // Loaded modules and registrations belong to the process, not to the fixture. One left
        // over would be found by a later test that expects the module to be missing, so all three
        // names are cleared whichever the test used.
        io.FreeModules();
        for (const char* name : kModules)
            odrxUnregisterModule(OdString(name));
        SaveFixture::TearDown();
    }

    // Only makes the name known. MakeFakeModule runs when the module is first needed, which is
    // what the made counter observes.
    void Register(const char* name) { odrxRegisterModule(OdString(name), &MakeFakeModule); }
    QStringList entries() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    CHmIOImpl io;
};

} // namespace

// Each round asks for a module while it is missing, then registers it and asks again with the same
// io object. The second half fails if the earlier miss was remembered.
TEST_F(FormatModules, MissingModulesFailWithAClearReasonAndAreLookedForAgain)
{
    struct Case
    {
        CHmIOImpl::Module module;
        int fileType;
        std::function<bool(CHmIOImpl&)> read;
        std::function<bool(CHmIOImpl&)> write;
    };
    OdDbDatabasePtr db = oddbCreateDatabase();
    const Case cases[] = {
        {CHmIOImpl::kQdxModule, 3,
         [&](CHmIOImpl& io) {
             // A fresh variable for each call, because a successful read overwrites it with 17.
             int version = 14;
             return !io.ReadQdxFile(CHmString(path("a.qdx")), version).isNull();
         },
         [&](CHmIOImpl& io) { return io.WriteQdxFile(db, CHmString(path("a.qdx")), 14); }},
        {CHmIOImpl::kDwfModule, 4, [&](CHmIOImpl& io) { return !io.ReadDwfFile(CHmString(path("a.dwf"))).isNull(); },
         [&](CHmIOImpl& io) { return io.WriteDwfFile(db, CHmString(path("a.dwf"))); }},
        {CHmIOImpl::kShpModule, 6, [&](CHmIOImpl& io) { return !io.ReadShpFile(CHmString(path("a.shp"))).isNull(); },
         [&](CHmIOImpl& io) { return io.WriteShpFile(db, CHmString(path("a.shp"))); }},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(CHmIOImpl::ModuleFileName(c.module));
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(c.read(io));
        EXPECT_TRUE(io.GetLastError().qstring().contains(name));
        EXPECT_TRUE(io.GetLastError().qstring().contains(QStringLiteral("not available")));
        EXPECT_FALSE(c.write(io));
        EXPECT_TRUE(io.GetLastError().qstring().contains(name));
        EXPECT_FALSE(io.CanRead(c.fileType));
        EXPECT_FALSE(io.CanWrite(c.fileType));
        EXPECT_FALSE(io.IsLoaded(c.module));

        // A module that turns up later is found by the next call.
        Register(CHmIOImpl::ModuleFileName(c.module));
        EXPECT_TRUE(c.read(io));
        // A success must also clear the error text left by the failed calls before it.
        EXPECT_TRUE(io.GetLastError().isEmpty());
        EXPECT_TRUE(c.write(io));
        EXPECT_TRUE(io.IsLoaded(c.module));
    }
    // One per module: in each round the read loads it and the write reuses it, so three rounds
    // make 3 and not 6.
    EXPECT_EQ(Fake().made, 3);
    EXPECT_FALSE(io.CanRead(1)) << "DXF has no module";
}

TEST_F(FormatModules, AModuleIsLoadedOnceAndAgainAfterItWasFreed)
{
    Register("HMSHPIO.DLL");
    // The space and the non-ASCII letters check that the name reaches the module unchanged as
    // UTF-16.
    const QString name = path(QStringLiteral("Grundriß ü.shp"));
    EXPECT_FALSE(io.ReadShpFile(CHmString(name)).isNull());
    EXPECT_FALSE(io.ReadShpFile(CHmString(name)).isNull());
    EXPECT_EQ(Fake().made, 1);
    EXPECT_EQ(Fake().calls, 2);
    EXPECT_EQ(Fake().path, name);
    EXPECT_FALSE(odrxDynamicLinker()->getModule(OdString("HMSHPIO.DLL")).isNull());

    io.FreeModules();
    EXPECT_FALSE(io.IsLoaded(CHmIOImpl::kShpModule));
    // Freeing also unloads the module from the linker but leaves its name registered, so the next
    // read can load it again and made goes from 1 to 2.
    EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("HMSHPIO.DLL")).isNull());
    EXPECT_FALSE(io.ReadShpFile(CHmString(name)).isNull());
    EXPECT_EQ(Fake().made, 2);
}

TEST_F(FormatModules, AModuleWithoutTheEntryPointFailsAndStaysLoaded)
{
    Register("HMSHPIO.DLL");
    // Offers the writer only: the module loads, but looking up its reader gives null.
    Fake().entries = {"SHPIO_WRITESHPFILE"};
    EXPECT_TRUE(io.ReadShpFile(CHmString(path("a.shp"))).isNull());
    EXPECT_TRUE(io.GetLastError().qstring().contains(QStringLiteral("SHPIO_READSHPFILE")));
    EXPECT_TRUE(io.IsLoaded(CHmIOImpl::kShpModule));
    // Reading and writing are judged by their own entry points, so one can be possible without the
    // other.
    EXPECT_FALSE(io.CanRead(6));
    EXPECT_TRUE(io.CanWrite(6));
    // The missing entry point must not trigger another load: made stays 1 across the read, CanRead
    // and CanWrite.
    EXPECT_EQ(Fake().made, 1);
    EXPECT_EQ(Fake().calls, 0);
}

TEST_F(FormatModules, TheQdxVersionGoesInAndComesBack)
{
    Register("HMQDXIO.DLL");
    int version = 14;
    EXPECT_FALSE(io.ReadQdxFile(CHmString(path("a.qdx")), version).isNull());
    EXPECT_EQ(Fake().version, 14);
    EXPECT_EQ(version, 17);
}

TEST_F(FormatModules, ReadingByFileTypeReachesTheModuleOfThatType)
{
    struct Case
    {
        int fileType;
        const char* module;
    };
    const Case cases[] = {{3, "HMQDXIO.DLL"}, {4, "HMDWFIO.DLL"}, {6, "HMSHPIO.DLL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        int version = 14;
        EXPECT_TRUE(io.ReadFile(c.fileType, CHmString(path("a")), version).isNull());
        EXPECT_TRUE(io.GetLastError().qstring().contains(QString::fromLatin1(c.module)));
        Register(c.module);
        // The counter runs on through the loop, so each round compares with its own starting
        // value.
        const int calls = Fake().calls;
        EXPECT_FALSE(io.ReadFile(c.fileType, CHmString(path("a")), version).isNull());
        EXPECT_EQ(Fake().calls, calls + 1);
        // Only type 3, QDX, hands a version back; for the other two the caller's 14 must survive.
        EXPECT_EQ(version, c.fileType == 3 ? 17 : 14);
    }
    // Type 1, DXF, belongs to no module, so it is refused with an error even though all three
    // modules are registered by now.
    int version = 14;
    EXPECT_TRUE(io.ReadFile(1, CHmString(path("a.dxf")), version).isNull());
    EXPECT_FALSE(io.GetLastError().isEmpty());
}

TEST_F(FormatModules, ASaveVetoHearsTheVersionOfItsFormat)
{
    Register("HMQDXIO.DLL");
    Register("HMSHPIO.DLL");
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    std::vector<QString> asked;
    options.vetoSave = [&](const OdString&, int fileType, int version) {
        asked.push_back(QStringLiteral("%1 %2").arg(fileType).arg(version));
        // Returning true stops the save, so both saves below end as kVetoed.
        return true;
    };
    CHmFileData qdx = facts;
    qdx.SetFileName(OdString(path("a.qdx")));
    qdx.SetFileType(CHmFileData::kQdx);
    qdx.SetQdxVersion(17);
    EXPECT_EQ(SaveDatabaseWithBackup(*db, facts, &qdx, options).status, CHmSaveStatus::kVetoed);
    EXPECT_EQ(SaveDatabaseAs(*db, facts, CHmString(path("a.shp")), options).status, CHmSaveStatus::kVetoed);
    // The QDX save reports type 3 with the target's version 17. The shape save reports type 6 with
    // 0, as no version goes with that format.
    EXPECT_EQ(asked, (std::vector<QString>{"3 17", "6 0"}));
    // The veto has to come before any module is run or any file is created.
    EXPECT_EQ(Fake().calls, 0);
    EXPECT_EQ(entries(), QStringList{"own.dxf"});
}

TEST_F(FormatModules, ASaveInAModuleFormatWritesTheTemporaryFileThroughTheModule)
{
    Register("HMSHPIO.DLL");
    const QString shape = path("shape.shp");
    // An existing target makes the save go through its backup step: these bytes must end up in
    // shape.bak.
    WriteBytes(shape, "old shape\n");
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);

    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(shape), options);

    ASSERT_TRUE(result.Saved()) << result.message.qstring().toStdString();
    // The module is given shape.shp.tmp, not the target, so a failed write can't damage the old
    // file.
    EXPECT_EQ(Fake().path, shape + QStringLiteral(".tmp"));
    EXPECT_EQ(Fake().database, db.get());
    EXPECT_EQ(FileBytes(shape), QByteArray("SHP drawing\nend\n"));
    EXPECT_EQ(FileBytes(path("shape.bak")), QByteArray("old shape\n"));
    EXPECT_EQ(entries(), (QStringList{"own.dxf", "shape.bak", "shape.shp"}));
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kShp));
    // Observers hear the target's name, not the temporary one.
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + shape, "complete " + shape}));
}

TEST_F(FormatModules, TheQdxWriterGetsTheTargetsVersion)
{
    Register("HMQDXIO.DLL");
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    // A copy of the source facts with name, type and version replaced. After the save the source
    // facts must have taken over the version 17.
    CHmFileData target = facts;
    target.SetFileName(OdString(path("plan.qdx")));
    target.SetFileType(CHmFileData::kQdx);
    target.SetQdxVersion(17);

    ASSERT_TRUE(SaveDatabaseWithBackup(*db, facts, &target, options).Saved());
    EXPECT_EQ(Fake().version, 17);
    EXPECT_EQ(FileBytes(path("plan.qdx")), QByteArray("QDX drawing\nend\n"));
    EXPECT_EQ(facts.GetQdxVersion(), 17);
}

TEST_F(FormatModules, SavingWithoutTheModuleFailsClearlyAndWritesNothing)
{
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    // Marks the drawing's own file as claimed beforehand, so the check at the end of each round
    // can show that this claim, and no other, is held after the failure.
    claims.held.insert(own);

    struct Case
    {
        const char* name;
        CHmIO* modules;
        QString says;
    };
    const Case cases[] = {
        {"plan.dwf", &io, QStringLiteral("HMDWFIO.DLL")},
        {"plan.shp", &io, QStringLiteral("HMSHPIO.DLL")},
        {"plan.shp", nullptr, QStringLiteral("format modules are not available")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders gather across rounds; without clearing them the exact comparisons below
        // would also see the previous case.
        recorder->events.clear();
        services.boxes.clear();
        options.formatModules = c.modules;
        const QString target = path(QString::fromLatin1(c.name));

        const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(target), options);

        EXPECT_EQ(result.status, CHmSaveStatus::kWriteFailed);
        EXPECT_TRUE(result.message.qstring().contains(c.says)) << result.message.qstring().toStdString();
        ASSERT_EQ(services.boxes.size(), 1u);
        EXPECT_EQ(entries(), QStringList{"own.dxf"});
        EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + target, "abort"}));
        EXPECT_EQ(facts.GetFileName().qString(), own);
        EXPECT_EQ(claims.held, std::set<QString>{own});
    }
}

TEST_F(FormatModules, AWriterReportingFailureLeavesNoTemporaryFile)
{
    Register("HMDWFIO.DLL");
    Fake().writeSucceeds = false;
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);

    const CHmSaveResult result = SaveDatabaseAs(*db, facts, CHmString(path("plan.dwf")), options);

    EXPECT_EQ(result.status, CHmSaveStatus::kWriteFailed);
    // One call proves that the writer ran and had written its file, so the folder check below
    // shows that the save removed it.
    EXPECT_EQ(Fake().calls, 1);
    EXPECT_EQ(entries(), QStringList{"own.dxf"});
    EXPECT_FALSE(result.temporaryFileKept);
}

TEST_F(FormatModules, AWriterThrowingIsPassedOnAfterTheSaveIsUndone)
{
    Register("HMSHPIO.DLL");
    Fake().throwHalfway = true;
    const QString shape = path("shape.shp");
    WriteBytes(shape, "old shape\n");
    const QString own = path("own.dxf");
    CHmFileData facts = MakeOwnDxf(own, 1);
    OdDbDatabasePtr db = ReadDrawing(own);
    // Gives the save a read-only mark to clear and then restore. The second drawing is writable
    // and holds a claim, which covers the other way back.
    facts.SetReadOnly(true);
    CHmFileData writable = MakeOwnDxf(path("writable.dxf"), 1);
    claims.held.insert(path("writable.dxf"));

    // The module's exception must reach the caller with its own type instead of turning into a
    // kWriteFailed result, and the checks below show that the undo happened first.
    EXPECT_THROW(SaveDatabaseAs(*db, facts, CHmString(shape), options), std::runtime_error);

    EXPECT_EQ(Fake().calls, 1);
    EXPECT_EQ(FileBytes(shape), QByteArray("old shape\n"));
    EXPECT_FALSE(QFileInfo::exists(shape + QStringLiteral(".tmp")));
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + shape, "abort"}));
    EXPECT_TRUE(facts.IsReadOnly()) << "the read-only mark the save cleared is back";
    EXPECT_EQ(facts.GetFileName().qString(), own);

    // A writable drawing gets its claim back, the target's is given up.
    recorder->events.clear();
    EXPECT_THROW(SaveDatabaseAs(*db, writable, CHmString(shape), options), std::runtime_error);
    EXPECT_EQ(claims.held, std::set<QString>{path("writable.dxf")});
    // Taking back the drawing's own claim is the last claim step.
    EXPECT_EQ(claims.log.back(), "+" + path("writable.dxf"));
    EXPECT_EQ(recorder->events, (std::vector<QString>{"begin " + shape, "abort"}));
    // Neither a temporary file nor a shape.bak remains, so the failed saves did not get as far as
    // leaving a backup of the target.
    EXPECT_EQ(entries(), (QStringList{"own.dxf", "shape.shp", "writable.dxf"}));
}
