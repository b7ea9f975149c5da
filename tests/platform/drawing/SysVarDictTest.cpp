/*
 * Checks that system variables can be read and set by name through a dictionary kept in the system
 * registry, and that a name leads to the right store: the database header, the active viewport,
 * the current host services or the drawing's own state. Values travel as OdResBuf objects, so a
 * typical test sets by name and checks with the typed getter, or the other way round. The
 * dictionary is shared by the whole process and some tests replace its entries, so the fixture
 * drops it before and after each test. Later tests swap accessors, plant a foreign object under
 * the registry key and call the mapping hook of CTAB directly.
 */
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdSysVarDictionary.h"

#include <gtest/gtest.h>

#include <QDate>

#include <set>
#include <string>

namespace {

// The kind of a buffer counts as well as its number: GRIDMODE takes this 16-bit form but refuses a
// real 0.5, and OSMODE refuses the text "37".
OdResBufPtr rbInt(OdInt16 value)
{
    return OdResBuf::newRb(OdResBuf::kRtInt16, value);
}

OdResBufPtr rbReal(double value)
{
    return OdResBuf::newRb(OdResBuf::kRtDouble, value);
}

OdResBufPtr rbText(const char* value)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(value));
}

OdResBufPtr rbPoint2d(double x, double y)
{
    OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtPoint2d);
    rb->setPoint2d(OdGePoint2d(x, y));
    return rb;
}

// Each test starts from a dictionary with the library's entries only, and has
// host services of its own that answer for the application.
class SysVarDictTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Constructing host services can make the dictionary, and the services member is
        // constructed before SetUp runs. Removing the key here gives each test a fresh start, and
        // the first test needs it to be still absent once the database exists.
        odrxSysRegistry()->remove(OdString(ODDB_SYSVAR_DICTIONARY));
        db = services.createDatabase(true, OdDb::kEnglish);
    }
    // Entries replaced or removed by a test go away with the dictionary, so they cannot reach the
    // next test.
    void TearDown() override { odrxSysRegistry()->remove(OdString(ODDB_SYSVAR_DICTIONARY)); }

    // Opens the active viewport anew on each call. Callers use the result within one statement, so
    // the temporary pointer is released at its end and a write open does not last into the
    // setSysVar that follows.
    OdDbViewportTableRecordPtr activeViewport(OdDb::OpenMode mode = OdDb::kForRead)
    {
        OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
        return table->getActiveViewportId().safeOpenObject(mode);
    }

    // Declared before db so that it is destroyed after it: members go in reverse order, and the
    // database was created by these services.
    OdStaticRxObject<OdDbHostAppServices2> services;
    OdDbDatabasePtr db;
};

TEST_F(SysVarDictTest, DictionaryIsMadeOnFirstUseInTheSystemRegistry)
{
    EXPECT_TRUE(odrxSysRegistry()->getAt(OdString(ODDB_SYSVAR_DICTIONARY)).isNull());
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    // Comparing raw pointers shows that the function handed out the very object stored in the
    // registry, not a copy of it.
    EXPECT_EQ(OdRxDictionary::cast(odrxSysRegistry()->getAt(OdString(ODDB_SYSVAR_DICTIONARY))).get(),
              dictionary.get());
    EXPECT_EQ(oddbSysVarDictionary().get(), dictionary.get());

    // The first host services make it, so that an application finds it when
    // it registers its own variables.
    odrxSysRegistry()->remove(OdString(ODDB_SYSVAR_DICTIONARY));
    OdStaticRxObject<OdDbHostAppServices> another;
    EXPECT_FALSE(odrxSysRegistry()->getAt(OdString(ODDB_SYSVAR_DICTIONARY)).isNull());
}

TEST_F(SysVarDictTest, SeededEntriesCoverEveryLibraryVariable)
{
    // The expected names are gathered in a set and compared for equality at the end, so a missing
    // entry fails as surely as one too many. A name listed by two sources counts once.
    std::set<std::string> expected;
// The included list expands these two macros once per variable. Only the name is used, turned into
// a string by #Name, and the variadic part swallows the remaining arguments.
#define ODDB_HVAR(Name, ...) expected.insert(#Name);
#define ODDB_HDIM(Name, ...) expected.insert(#Name);
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
    // Names added by hand on top of the two macro lists. A new library variable that comes from
    // neither list has to be added here, or the final comparison fails.
    for (const char* name : {"MENUNAME", "DIMFIT", "BACKZ", "CTAB", "CPLOTSTYLE", "CVPORT", "DWGNAME",
                             "DWGPREFIX", "DWGTITLED", "FRONTZ", "GRIDMODE", "GRIDUNIT", "SNAPANG",
                             "SNAPBASE", "SNAPISOPAIR", "SNAPMODE", "SNAPSTYL", "SNAPUNIT", "SYSCODEPAGE",
                             "TARGET", "UCSFOLLOW", "UCSICON", "UCSVP", "VIEWCTR", "VIEWDIR", "VIEWMODE",
                             "VIEWSIZE", "VIEWTWIST", "WORLDUCS", "LOGINNAME", "DATE", "CDATE",
                             "PERSPECTIVE", "IMAGEFRAME", "OLEFRAME", "PDFFRAME"})
        expected.insert(name);
    // Counted apart from the set, because the set would hide a registry variable whose name is
    // already in it, as OSMODE can be both a header and a registry variable.
    size_t registryCount = 0;
#define ODDB_COUNT_REGISTRY(Name, Type, Default)                                                   \
    expected.insert(#Name);                                                                        \
    ++registryCount;
    ODDB_REGISTRY_VARS(ODDB_COUNT_REGISTRY)
#undef ODDB_COUNT_REGISTRY
    EXPECT_EQ(registryCount, 54u);

    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    std::set<std::string> present;
    for (OdRxDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next()) {
        OdSysVarInfoPtr info = OdSysVarInfo::cast(it->object());
        ASSERT_FALSE(info.isNull()) << it->getKey().qString().toStdString();
        // A getter is required of every entry, while a setter is not checked here: an entry
        // without one is a read-only variable.
        EXPECT_NE(info->m_getFunc, nullptr) << it->getKey().qString().toStdString();
        present.insert(it->getKey().qString().toStdString());
    }
    EXPECT_EQ(present, expected);
}

TEST_F(SysVarDictTest, ReadOnlyAndHookedEntries)
{
    // The hooked flag says whether the entry has a mapping function between the kept and the
    // user's form of a value. Of the names below, CTAB alone has one.
    struct Case
    {
        const char* name;
        bool readOnly;
        bool hooked;
    };
    const Case cases[] = {
        {"TEXTSIZE", false, false}, {"CADVER", true, false},   {"TDCREATE", true, false},
        {"HANDSEED", true, false},  {"MENUNAME", false, false}, {"DIMFIT", false, false},
        {"GRIDMODE", false, false}, {"SNAPMODE", false, false}, {"CTAB", false, true},
        {"DWGNAME", true, false},   {"VIEWSIZE", true, false},  {"DATE", true, false},
        {"SYSCODEPAGE", true, false}, {"OSMODE", false, false}, {"MtMode", false, false},
        {"LWDEFAULT", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdSysVarInfoPtr info = oddbSysVarInfo(OdString(c.name));
        // ASSERT leaves the whole test at the first missing name, since the checks below
        // dereference info.
        ASSERT_FALSE(info.isNull());
        EXPECT_EQ(info->isReadOnly(), c.readOnly);
        EXPECT_EQ(info->m_mapFunc != nullptr, c.hooked);
    }
}

TEST_F(SysVarDictTest, NamesAreFoundWithoutRegardToCaseAndKeepTheirCase)
{
    OdSysVarInfoPtr mixed = oddbSysVarInfo(OdString("MtMode"));
    ASSERT_FALSE(mixed.isNull());
    // Equal pointers prove that the other spellings find the same entry and not a second one added
    // under another case.
    EXPECT_EQ(oddbSysVarInfo(OdString("MTMODE")).get(), mixed.get());
    EXPECT_EQ(oddbSysVarInfo(OdString("mtmode")).get(), mixed.get());
    EXPECT_TRUE(oddbSysVarInfo(OdString("NOSUCHVARIABLE")).isNull());

    // A lookup ignores case and so cannot show how a key is stored; walking the keys can.
    bool keptCase = false;
    for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(); !it->done(); it->next())
        keptCase = keptCase || it->getKey() == OdString("R12SaveDeviation");
    EXPECT_TRUE(keptCase);

    // The lower-case name must work through the database too, and the value must land in the host
    // services.
    db->setSysVar(OdString("osmode"), rbInt(5));
    EXPECT_EQ(services.getOSMODE(), 5);
}

TEST_F(SysVarDictTest, HeaderVariablesByNameReachTheDatabase)
{
    db->setSysVar(OdString("TEXTSIZE"), rbReal(2.5));
    EXPECT_DOUBLE_EQ(db->getTEXTSIZE(), 2.5);
    db->setSysVar(OdString("AUNITS"), rbInt(3));
    EXPECT_EQ(db->getAUNITS(), 3);
    // The variable is a switch in the database but an integer by name: 1 goes in and true comes
    // out.
    db->setSysVar(OdString("ORTHOMODE"), rbInt(1));
    EXPECT_TRUE(db->getORTHOMODE());
    db->setSysVar(OdString("LIMMAX"), rbPoint2d(30.0, 20.0));
    EXPECT_TRUE(db->getLIMMAX().isEqualTo(OdGePoint2d(30.0, 20.0)));
    db->setSysVar(OdString("HYPERLINKBASE"), rbText("http://example.org/"));
    EXPECT_EQ(db->getHYPERLINKBASE(), OdString("http://example.org/"));

    // The opposite direction: the typed setter writes and the name reads.
    db->setLTSCALE(4.0);
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString("LTSCALE"))->getDouble(), 4.0);
    EXPECT_EQ(db->getSysVar(OdString("MENUNAME"))->getString(), db->getMENUNAME());

    // MENUNAME is read-only as a header variable but settable by name.
    db->setSysVar(OdString("MENUNAME"), rbText("custom"));
    EXPECT_EQ(db->getMENUNAME(), OdString("custom"));

    db->setSysVar(OdString("DIMFIT"), rbInt(4));
    EXPECT_EQ(db->dimfit(), 4);
    EXPECT_EQ(db->getSysVar(OdString("DIMFIT"))->getInt16(), 4);
}

TEST_F(SysVarDictTest, GridAndSnapReadAndWriteTheActiveViewport)
{
    activeViewport(OdDb::kForWrite)->setGridEnabled(true);
    // The viewport's flag is a bool, which the getter reports as the integer 1 or 0.
    EXPECT_EQ(db->getSysVar(OdString("GRIDMODE"))->getInt16(), 1);
    db->setSysVar(OdString("GRIDMODE"), rbInt(0));
    EXPECT_FALSE(activeViewport()->gridEnabled());

    db->setSysVar(OdString("SNAPMODE"), rbInt(1));
    EXPECT_TRUE(activeViewport()->snapEnabled());
    activeViewport(OdDb::kForWrite)->setSnapEnabled(false);
    EXPECT_EQ(db->getSysVar(OdString("SNAPMODE"))->getInt16(), 0);

    db->setSysVar(OdString("SNAPUNIT"), rbPoint2d(0.25, 0.5));
    EXPECT_TRUE(activeViewport()->snapIncrements().isEqualTo(OdGePoint2d(0.25, 0.5)));
    db->setSysVar(OdString("GRIDUNIT"), rbPoint2d(2.0, 3.0));
    EXPECT_TRUE(db->getSysVar(OdString("GRIDUNIT"))->getPoint2d().isEqualTo(OdGePoint2d(2.0, 3.0)));
    db->setSysVar(OdString("SNAPANG"), rbReal(0.5));
    EXPECT_DOUBLE_EQ(activeViewport()->snapAngle(), 0.5);

    // Both bits of the view mode, set one after the other, stay apart.
    db->setSysVar(OdString("UCSFOLLOW"), rbInt(1));
    db->setSysVar(OdString("PERSPECTIVE"), rbInt(1));
    // UCSFOLLOW is bit 8 and PERSPECTIVE bit 1, so with both on the masked value is 8 + 1 = 9. A
    // setter that overwrote the whole mode would leave just one of them. Clearing bit 8 afterwards
    // must leave the 1 in place.
    EXPECT_EQ(db->getSysVar(OdString("VIEWMODE"))->getInt16() & 9, 9);
    db->setSysVar(OdString("UCSFOLLOW"), rbInt(0));
    EXPECT_EQ(db->getSysVar(OdString("UCSFOLLOW"))->getInt16(), 0);
    EXPECT_EQ(db->getSysVar(OdString("PERSPECTIVE"))->getInt16(), 1);

    // Bit 1 shows the icon and bit 2 puts it at the origin, so 2 gives a hidden icon placed at the
    // origin. The value 4 lies outside these two bits and is refused.
    db->setSysVar(OdString("UCSICON"), rbInt(2));
    EXPECT_FALSE(activeViewport()->iconEnabled());
    EXPECT_TRUE(activeViewport()->iconAtOrigin());
    EXPECT_THROW(db->setSysVar(OdString("UCSICON"), rbInt(4)), OdError_InvalidSysvarValue);
}

TEST_F(SysVarDictTest, RegistryVariablesAreTheHostServicesOnes)
{
    // A host that keeps a variable itself is reached through its override.
    class HostServices : public OdDbHostAppServices2
    {
    public:
        // Getter and setter are overridden as a pair, so the name has to go through the virtual
        // calls for the test to see osmode change. The starting 99 differs from the 37 that the
        // fixture's services report, which tells the two hosts apart.
        OdInt16 getOSMODE() const override { return osmode; }
        void setOSMODE(OdInt16 value) override
        {
            osmode = value;
            // Keeps the inherited member in step with the host's own copy.
            m_OSMODE = value;
        }
        OdInt16 osmode = 99;
    };
    OdStaticRxObject<HostServices> host;
    // Host services constructed later take over from the fixture's, so from here on names are
    // answered by host, even for db, which services created.
    EXPECT_EQ(oddbCurrentHostAppServices(), &host);
    EXPECT_EQ(db->getSysVar(OdString("OSMODE"))->getInt16(), 99);
    db->setSysVar(OdString("OSMODE"), rbInt(7));
    EXPECT_EQ(host.osmode, 7);
    EXPECT_EQ(services.getOSMODE(), 37); // not the answering services any more

    // One value for the whole application, whichever drawing asks.
    OdDbDatabasePtr other = host.createDatabase();
    // The 7 was set through db and is read through another drawing, so it cannot have been stored
    // in either database.
    EXPECT_EQ(other->getSysVar(OdString("OSMODE"))->getInt16(), 7);
    db->setSysVar(OdString("FONTALT"), rbText("txt.shx"));
    EXPECT_EQ(other->getSysVar(OdString("FONTALT"))->getString(), OdString("txt.shx"));

    // The header copy of OSMODE is not what the name reaches.
    EXPECT_NE(db->getOSMODE(), 7);
}

TEST_F(SysVarDictTest, RefusedValuesLeaveTheVariableAsItWas)
{
    struct Case
    {
        const char* name;
        OdResBufPtr value;
    };
    // Some cases have the wrong kind, others the right kind with a value out of range. The 70000
    // does not fit 16 bits: cut down it would become 70000 - 65536 = 4464, so it has to be refused
    // before any narrowing.
    const Case cases[] = {
        {"OSMODE", rbText("37")},        {"OSMODE", OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000))},
        {"ATTREQ", rbInt(2)},            {"LWDEFAULT", rbInt(7)},
        {"PROXYSHOW", rbInt(3)},         {"AcisProxyMode", rbInt(300)},
        {"FONTALT", rbInt(1)},           {"GRIDMODE", rbReal(0.5)},
        {"SNAPISOPAIR", rbInt(3)},       {"TEXTSIZE", rbText("big")},
        {"IMAGEFRAME", rbInt(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OdResBufPtr before = db->getSysVar(OdString(c.name));
        // Caught by hand instead of with EXPECT_THROW, because the name carried by the exception
        // is checked as well. ADD_FAILURE throws nothing, so the comparison after the block still
        // runs.
        try {
            db->setSysVar(OdString(c.name), c.value);
            ADD_FAILURE() << "accepted";
        } catch (const OdError_InvalidSysvarValue& error) {
            EXPECT_EQ(error.name().iCompare(OdString(c.name)), 0);
        }
        // The contents are compared, not the pointers, since the two reads may return different
        // buffers.
        EXPECT_TRUE(OdResBuf::isEqualChain(before, db->getSysVar(OdString(c.name))));
    }
}

TEST_F(SysVarDictTest, ReadOnlyVariablesRefuseToBeSetByName)
{
    for (const char* name : {"DWGNAME", "CADVER", "VIEWSIZE", "DATE", "TDCREATE"}) {
        SCOPED_TRACE(name);
        const OdResBufPtr before = db->getSysVar(OdString(name));
        try {
            // The variable's own current value is passed back, so its kind and range cannot be the
            // cause of the refusal.
            db->setSysVar(OdString(name), before);
            ADD_FAILURE() << "accepted";
        } catch (const OdError& error) {
            // The error code gives the reason and the description carries just the variable's
            // name.
            EXPECT_EQ(error.code(), eIsWriteProtected);
            EXPECT_EQ(error.description(), OdString(name));
        }
    }
    EXPECT_EQ(db->getCADVER(), OdString("AC1027"));
}

TEST_F(SysVarDictTest, UnknownNamesRaiseKeyNotFound)
{
    try {
        db->getSysVar(OdString("NOSUCHVAR"));
        ADD_FAILURE() << "found";
    } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eKeyNotFound);
    }
    EXPECT_THROW(db->setSysVar(OdString("NOSUCHVAR"), rbInt(1)), OdError);
}

OdResBufPtr fixedGetter(const OdDbDatabase*)
{
    // GRIDMODE otherwise reads as 0 or 1, so 1234 can only have come from this getter.
    return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1234));
}

// The entry takes plain function pointers, which cannot capture anything, so the recorded value
// has to live at namespace scope.
OdResBufPtr g_lastSet;
void recordingSetter(OdDbDatabase*, const OdResBuf* value)
{
    // Takes a copy because the buffer belongs to the caller, whose temporary is gone by the time
    // the test looks at it.
    g_lastSet = value->copyChain();
}

TEST_F(SysVarDictTest, PutAtReplacesAnEntryAndNameAccessFollows)
{
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    // Held before the replacement, so that the library's entry stays alive outside the dictionary
    // and its accessors can be called later.
    OdSysVarInfoPtr library = oddbSysVarInfo(OdString("GRIDMODE"));
    OdSysVarInfoPtr replacement = OdRxObjectImpl<OdSysVarInfo>::createObject(&fixedGetter, &recordingSetter);

    // putAt hands back the entry it displaced, which an application can keep to call the former
    // accessors.
    OdRxObjectPtr old = dictionary->putAt(OdString("GRIDMODE"), replacement);
    EXPECT_EQ(old.get(), library.get());
    EXPECT_EQ(db->getSysVar(OdString("GRIDMODE"))->getInt16(), 1234);
    db->setSysVar(OdString("GRIDMODE"), rbInt(1));
    ASSERT_FALSE(g_lastSet.isNull());
    EXPECT_EQ(g_lastSet->getInt16(), 1);
    EXPECT_FALSE(activeViewport()->gridEnabled()); // the library's setter was not called

    // The saved library accessors still work on their own.
    library->m_setFunc(db, rbInt(1));
    EXPECT_TRUE(activeViewport()->gridEnabled());
    EXPECT_EQ(library->m_getFunc(db)->getInt16(), 1);

    // A new entry without a setter makes the variable read-only by name.
    dictionary->putAt(OdString("GRIDMODE"), OdRxObjectImpl<OdSysVarInfo>::createObject(&fixedGetter));
    EXPECT_THROW(db->setSysVar(OdString("GRIDMODE"), rbInt(0)), OdError);
    EXPECT_NO_THROW(db->getSysVar(OdString("GRIDMODE")));

    // remove returns the entry it took out; after that the name is as unknown as one that never
    // existed.
    EXPECT_FALSE(dictionary->remove(OdString("GRIDMODE")).isNull());
    EXPECT_THROW(db->getSysVar(OdString("GRIDMODE")), OdError);
    // The global outlives the test, so the buffer is let go here and not at program exit.
    g_lastSet.release();
}

TEST_F(SysVarDictTest, AnotherObjectUnderTheKeyIsRefused)
{
    // Occupies the key with an object of another class before anything has made the dictionary. It
    // must be reported and not silently replaced, and the constructor of host services meets the
    // same error.
    odrxSysRegistry()->putAt(OdString(ODDB_SYSVAR_DICTIONARY), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)));
    EXPECT_THROW(oddbSysVarDictionary(), OdError_NotThatKindOfClass);
    EXPECT_THROW(db->getSysVar(OdString("OSMODE")), OdError_NotThatKindOfClass);
    EXPECT_THROW(OdStaticRxObject<OdDbHostAppServices> refused, OdError_NotThatKindOfClass);
}

TEST_F(SysVarDictTest, CtabMapsBetweenLayoutIdAndName)
{
    OdSysVarInfoPtr ctab = oddbSysVarInfo(OdString("CTAB"));
    OdResBufPtr value = db->getSysVar(OdString("CTAB"));
    // The kept form of CTAB is a layout's object id; the name is the user's form.
    EXPECT_EQ(value->getObjectId(), db->currentLayoutId());
    // The mapping changes the buffer it is given, so value holds an id before this call and a
    // string after it.
    ctab->m_mapFunc(db, value, OdSysVarInfo::kToUser);
    EXPECT_EQ(value->restype(), OdResBuf::kRtString);
    EXPECT_EQ(value->getString().iCompare(OdString("Model")), 0);

    // Written in lower case on purpose: the layout is still found as "Layout1".
    OdResBufPtr layout = rbText("layout1");
    ctab->m_mapFunc(db, layout, OdSysVarInfo::kToKept);
    ASSERT_EQ(layout->valueKind(), OdResBuf::kObjectId);
    EXPECT_EQ(layout->getObjectId(), db->findLayoutNamed(OdString("Layout1")));
    db->setSysVar(OdString("CTAB"), layout);
    EXPECT_EQ(db->currentLayoutId(), db->findLayoutNamed(OdString("Layout1")));
    // Making a paper layout current also turns TILEMODE off.
    EXPECT_FALSE(db->getTILEMODE());

    // An unknown name maps to no layout, which the setter refuses.
    OdResBufPtr unknown = rbText("Nowhere");
    ctab->m_mapFunc(db, unknown, OdSysVarInfo::kToKept);
    EXPECT_TRUE(unknown->getObjectId().isNull());
    EXPECT_THROW(db->setSysVar(OdString("CTAB"), unknown), OdError_InvalidSysvarValue);

    // With a default name, the unknown one maps to it.
    OdResBufPtr fallback = rbText("Nowhere");
    // Called directly because the default name is an argument of the mapping function, and the
    // CTAB hook above falls back to none.
    map_type_DICT_ITEM_ID(db->getLayoutDictionaryId(), fallback, OdSysVarInfo::kToKept, u"Model");
    EXPECT_EQ(fallback->getObjectId(), db->findLayoutNamed(OdString("Model")));
    // In the other direction the default stands in for a null id, which has no name to give.
    OdResBufPtr none = OdResBuf::newRb(OdResBuf::kRtEntName, OdDbObjectId());
    map_type_DICT_ITEM_ID(db->getLayoutDictionaryId(), none, OdSysVarInfo::kToUser, u"Model");
    EXPECT_EQ(none->getString(), OdString("Model"));
}

TEST_F(SysVarDictTest, FramesAreKeptPerDrawing)
{
    // Both databases share one host services object, so a value kept there would show up in both.
    // The unchanged 1 and 2 read from the second drawing prove that it is not.
    OdDbDatabasePtr other = services.createDatabase();
    EXPECT_EQ(db->getSysVar(OdString("IMAGEFRAME"))->getInt16(), 1);
    db->setSysVar(OdString("IMAGEFRAME"), rbInt(0));
    db->setSysVar(OdString("OLEFRAME"), rbInt(1));
    EXPECT_EQ(db->getSysVar(OdString("IMAGEFRAME"))->getInt16(), 0);
    EXPECT_EQ(db->getSysVar(OdString("OLEFRAME"))->getInt16(), 1);
    EXPECT_EQ(other->getSysVar(OdString("IMAGEFRAME"))->getInt16(), 1);
    EXPECT_EQ(other->getSysVar(OdString("OLEFRAME"))->getInt16(), 2);
}

TEST_F(SysVarDictTest, DrawingStateVariables)
{
    EXPECT_EQ(db->getSysVar(OdString("DWGTITLED"))->getInt16(), 0);
    EXPECT_TRUE(db->getSysVar(OdString("DWGNAME"))->getString().isEmpty());
    EXPECT_EQ(db->getSysVar(OdString("WORLDUCS"))->getInt16(), 1);
    EXPECT_EQ(db->getSysVar(OdString("CVPORT"))->getInt16(), 2);
    EXPECT_THROW(db->setSysVar(OdString("CVPORT"), rbInt(1)), OdError_InvalidSysvarValue);

    // New drawings plot by colour: only ByColor is a plot style then.
    EXPECT_EQ(db->getSysVar(OdString("CPLOTSTYLE"))->getString(), OdString("ByColor"));
    EXPECT_THROW(db->setSysVar(OdString("CPLOTSTYLE"), rbText("ByLayer")), OdError_InvalidSysvarValue);

    const double cdate = db->getSysVar(OdString("CDATE"))->getDouble();
    const QDate today = QDate::currentDate();
    // The whole part is the date written as digits: year 2000, month 3, day 15 gives 20000000 +
    // 300 + 15 = 20000315, and the time of day is the fraction. The bounds leave a day of slack on
    // either side, as the variable and the clock are read at slightly different moments.
    EXPECT_GE(cdate, today.year() * 10000.0 + today.month() * 100.0 + today.day() - 1.0);
    EXPECT_LT(cdate, today.year() * 10000.0 + today.month() * 100.0 + today.day() + 2.0);
    OdDbDate date;
    date.setJulianFraction(db->getSysVar(OdString("DATE"))->getDouble());
    // Only the whole day is compared, again with a tolerance of one.
    EXPECT_NEAR(date.julianDay(), OdDbDate::julianDayOf(today.year(), today.month(), today.day()), 1);
}

} // namespace
