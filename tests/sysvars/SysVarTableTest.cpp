// The variable table as its users see it: the defaults every object starts
// with, the counts and orders the holders and the profile rely on, lookups.

#include "SysVarTestSupport.h"

#include "sysvars/HmSysVarDerived.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <vector>

namespace {

// Each row has both a number and a text, but MakeValue reads at most one of them, chosen by the
// variable's type. A text variable such as FONTALT ignores its number, and a numeric one ignores
// its text. A null text for a text variable means the empty string.
struct Expected
{
    const char* name;
    // A double holds every 32-bit integer exactly, so a value such as 16291880 survives the cast
    // to the variable's own type.
    double number;
    const char* text;
};

// Defaults as the profile's saved-variable list and the variable tables give them.
const Expected kAppDefaults[] = {
    {"OSMODE", 37, nullptr},
    {"LWDEFAULT", 25, nullptr},
    {"LWDISPSCALE", 0.55, nullptr},
    {"PICKBOX", 3, nullptr},
    {"GRIPCOLOR", 160, nullptr},
    {"MAXHATCHDENSITY", 1000000, nullptr},
    {"AcisProxyMode", 1, nullptr},
    {"PROXYSHOW", 1, nullptr},
    {"FONTALT", 0, "simplex.shx"},
    {"CDEFAULTCOLOR", 16291880, nullptr},
    {"TREEMAX", 10000000, nullptr},
    {"POLARANG", 90.0, nullptr},
    {"VSFACEOPACITY", -60, nullptr},
    {"ZMTEMPLATE", 0, "standard.dwt"},
    {"AUTONEWNAME", 0, "NONAME_"},
    {"INIFILENAME", 0, "APPLICATION.INI"},
    {"VSMONOCOLOR", 0, "RGB:255,255,255"},
    {"CADVER", 0, "17.0"},
    {"CPROFILE", 0, "<<Unnamed Profile>>"},
    {"ACTDB", -1, nullptr},
    {"SCREENMODE", 3, nullptr},
    {"SCREENSIZE", 0, nullptr},
    {"RTDISPLAY", 0, nullptr},
    {"CADLSPASDOC", 1, nullptr},
    {"EXPERT", 0, nullptr},
};

// Only variables held by CHmDbSysVars belong here. The test looks these rows up in that holder's
// map, where at() throws for a name held by the other one.
const Expected kDbDefaults[] = {
    {"UNDOCTL", 21, nullptr},
    {"CMDECHO", 1, nullptr},
    {"HPNAME", 0, "ANSI31"},
    {"HPDRAWORDER", 3, nullptr},
    {"DONUTID", 0.5, nullptr},
    {"LOGFILENAME", 0, "output.log"},
    {"WRITESTAT", 1, nullptr},
    {"LASTPOINT", 0, nullptr},
    {"CTAB", 0, nullptr},
    {"VIEWSIZE", 0, nullptr},
    {"OLEFRAME", 0, nullptr},
};

// ForEach needs a generic lambda because the members have different types. Turning each value into
// text lets them share one map and be compared with the text of a table default. The keys keep the
// spelling of Name(), so later lookups have to use the table's spelling.
template <class Holder>
std::map<std::string, std::string> HeldValues(Holder& holder)
{
    std::map<std::string, std::string> held;
    holder.ForEach([&](auto& variable) { held[variable.Name()] = ToText(CHmSysVarValue(variable.value)); });
    return held;
}

} // namespace

// The objects are read straight after construction, before any setter runs. They are first
// compared with the table's own defaults, then with the literal rows above, which catch a default
// that changed in the table and the objects alike.
TEST(SysVarTable, EveryVariableObjectStartsAtItsDefault)
{
    CHmAppSysVars app;
    const auto appHeld = HeldValues(app);
    CHmDbSysVars db;
    const auto dbHeld = HeldValues(db);

    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        const auto& held = info.IsApplicationVariable() ? appHeld : dbHeld;
        const auto found = held.find(info.name);
        // Has to stop the test here, because the next line reads through the iterator.
        ASSERT_NE(held.end(), found) << info.name;
        EXPECT_EQ(ToText(info.Default()), found->second) << info.name;
    }
    // The loop has shown that every row has an object. Equal sizes then rule out an object whose
    // name the table does not know.
    EXPECT_EQ(HmSysVarInfos().size(), appHeld.size() + dbHeld.size());

    for (const Expected& e : kAppDefaults) {
        // The lookup ignores case while the map does not, so the value is fetched by info->name
        // and not by the spelling in the list.
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(e.name));
        ASSERT_NE(nullptr, info) << e.name;
        EXPECT_EQ(ToText(MakeValue(info->type, e.number, e.text)), appHeld.at(info->name)) << e.name;
    }
    for (const Expected& e : kDbDefaults) {
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(e.name));
        ASSERT_NE(nullptr, info) << e.name;
        EXPECT_EQ(ToText(MakeValue(info->type, e.number, e.text)), dbHeld.at(info->name)) << e.name;
    }
}

// The groups support each other: 328 App and 54 Reg rows make 382, and both the four treatments
// and the ten types add up to 382 as well. A new application variable therefore changes one number
// in each group, and the size and positions expected of the saved list too.
TEST(SysVarTable, CountsOfStorageTypeAndTreatment)
{
    std::map<HmSysVarStorage, int> byStorage;
    std::map<HmSysVarType, int> appTypes;
    std::map<HmSysVarSave, int> bySave;
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        // A missing key starts at zero, so a kind that no row uses shows up below as a count of 0.
        byStorage[info.storage]++;
        bySave[info.save]++;
        if (info.IsApplicationVariable())
            appTypes[info.type]++;
    }
    EXPECT_EQ(33, byStorage[HmSysVarStorage::Db]);
    EXPECT_EQ(328, byStorage[HmSysVarStorage::App]);
    EXPECT_EQ(33, byStorage[HmSysVarStorage::Shadow]);
    EXPECT_EQ(54, byStorage[HmSysVarStorage::Reg]);

    EXPECT_EQ(277, bySave[HmSysVarSave::Saved]);
    EXPECT_EQ(1, bySave[HmSysVarSave::LoadOnly]);
    EXPECT_EQ(50, bySave[HmSysVarSave::Reset]);
    EXPECT_EQ(54, bySave[HmSysVarSave::Registry]);

    EXPECT_EQ(245, appTypes[HmSysVarType::Int16]);
    EXPECT_EQ(62, appTypes[HmSysVarType::String]);
    EXPECT_EQ(31, appTypes[HmSysVarType::Bool]);
    EXPECT_EQ(26, appTypes[HmSysVarType::Int32]);
    EXPECT_EQ(11, appTypes[HmSysVarType::Double]);
    EXPECT_EQ(3, appTypes[HmSysVarType::UInt32]);
    EXPECT_EQ(1, appTypes[HmSysVarType::Int8]);
    EXPECT_EQ(1, appTypes[HmSysVarType::Point2d]);
    EXPECT_EQ(1, appTypes[HmSysVarType::LineWeight]);
    EXPECT_EQ(1, appTypes[HmSysVarType::ProxyImage]);
}

// The storage is worked out from the identifier alone and must agree with the row's own column. A
// row numbered inside another storage's range fails here.
TEST(SysVarTable, RowsLieInTheirStoragesRange)
{
    for (const CHmSysVarInfo& info : HmSysVarInfos())
        EXPECT_EQ(HmSysVarStorageOf(info.id), info.storage) << info.name;
}

// The identifiers of the table's rows of the first storage, then of the
// second, each in identifier order.
std::vector<int> RowsOf(HmSysVarStorage first, HmSysVarStorage second)
{
    // Nothing is sorted here: within a storage the identifiers come out in table order, so the
    // table itself has to be in identifier order.
    std::vector<int> ids;
    for (HmSysVarStorage storage : {first, second})
        for (const CHmSysVarInfo& info : HmSysVarInfos())
            if (info.storage == storage)
                ids.push_back(info.id);
    return ids;
}

// A holder makes its members (and destroys them in reverse) in this order:
// the library's registry settings or header shadows first, then the
// program's own, each in identifier order; every row of the table is held
// once, and its identifier reaches its member.
TEST(SysVarTable, HoldersKeepTheirMemberOrder)
{
    std::vector<int> appIds;
    CHmAppSysVars app;
    // Records the order in which ForEach visits the members. The address check shows that Get
    // returns this very member and not an equal one elsewhere. The type is decayed first because
    // the variable is a reference, which has no kId to name.
    app.ForEach([&](auto& variable) {
        appIds.push_back(variable.kId);
        EXPECT_EQ(static_cast<void*>(&variable),
                  static_cast<void*>(&app.template Get<std::decay_t<decltype(variable)>::kId>()))
            << variable.kId;
    });
    EXPECT_EQ(appIds, RowsOf(HmSysVarStorage::Reg, HmSysVarStorage::App));

    std::vector<int> dbIds;
    CHmDbSysVars db;
    db.ForEach([&](auto& variable) { dbIds.push_back(variable.kId); });
    EXPECT_EQ(dbIds, RowsOf(HmSysVarStorage::Shadow, HmSysVarStorage::Db));
    // Together the two lists cover the four storages, so equal totals mean that no row falls
    // outside both holders.
    EXPECT_EQ(appIds.size() + dbIds.size(), HmSysVarInfos().size());
}

// An id of 0 stands for no row found. The empty name and OSMODE with a trailing space must both
// miss, so the lookup does not trim.
TEST(SysVarTable, LookupByNameIgnoresCaseAndByIdKnowsTheGaps)
{
    const struct {
        const char* name;
        int id;
    } names[] = {{"OSMODE", 4521}, {"osmode", 4521}, {"MTMODE", 4567}, {"mtmode", 4567},
        {"3dmsensitivity", 4131}, {"R12SAVEDEVIATION", 4543}, {"errno", 4098}, {"OleFrame", 4511},
        {"TABMENUNAME", 4460}, {"NOSUCHVAR", 0}, {"", 0}, {"OSMODE ", 0}};
    for (const auto& n : names) {
        const CHmSysVarInfo* info = HmFindSysVarByName(OdString(n.name));
        EXPECT_EQ(n.id, info ? int(info->id) : 0) << n.name;
    }
    // The row keeps its own spelling whatever the caller typed. The saved list uses that spelling
    // as its key.
    EXPECT_STREQ("MtMode", HmFindSysVarByName(u"MTMODE")->name);

    // 4096 and 4097 come just before ERRNO at 4098, and 4568 just after MtMode at 4567. The others
    // are unused numbers in between, which must give null and not a neighbouring row.
    const int gaps[] = {4096, 4097, 4400, 4427, 4468, 4491, 4504, 4512, 4513, 4568};
    for (int id : gaps)
        EXPECT_EQ(nullptr, HmFindSysVarById(OdUInt16(id))) << id;
    // Comparing addresses shows that the lookup returns the table's own row, not a copy.
    for (const CHmSysVarInfo& info : HmSysVarInfos())
        EXPECT_EQ(&info, HmFindSysVarById(info.id));
}

TEST(SysVarTable, FlagsOfTheVariablesWhoseValueLivesElsewhere)
{
    const char* ownSetters[] = {"DCTCUST", "DCTMAIN", "DIMFIT", "TEXTED", "FONTMAP", "MTEXTED",
        "OSNAPHATCH", "SELECTBOX", "UOSNAP", "ACTDB", "REFEDITNAME"};
    // The count and the list work as a pair: the list names the variables expected to have a
    // setter, and the count of 11 catches a further application variable that gains one.
    int appOwnSetters = 0, appReadOnly = 0;
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        if (!info.IsApplicationVariable())
            continue;
        appOwnSetters += info.HasOwnSetter();
        appReadOnly += info.IsReadOnly();
        if (info.HasOwnSetter()) {
            EXPECT_TRUE(info.IsComputed()) << info.name;
        }
    }
    EXPECT_EQ(11, appOwnSetters);
    EXPECT_EQ(59, appReadOnly);
    for (const char* name : ownSetters)
        EXPECT_TRUE(HmFindSysVarByName(OdString(name))->HasOwnSetter()) << name;
    EXPECT_TRUE(HmFindSysVarByName(u"MtMode")->IsReadOnly());
    EXPECT_FALSE(HmFindSysVarByName(u"OSMODE")->IsReadOnly());
    EXPECT_TRUE(HmFindSysVarByName(u"TEMPPREFIX")->RefusesSet());
    EXPECT_TRUE(HmFindSysVarByName(u"ERRNO")->IsDirectStore());
    EXPECT_TRUE(HmFindSysVarByName(u"DBMOD")->IsDirectStore());
}

// The positions follow from the counts by treatment: 277 saved rows take 0 to 276, EXPERT takes
// 277, 50 reset rows take 278 to 327, and 54 registry rows take 328 to 381.
TEST(SysVarTable, SavedListWalksPlainVariablesByTypeThenRegistrySettings)
{
    const std::vector<CHmSavedSysVar>& saved = HmSavedSysVars();
    ASSERT_EQ(382u, saved.size());

    // The match is exact in case. A missing key gives -1, which fails an index check and, turned
    // into size_t for the forms below, makes at() throw.
    auto indexOf = [&saved](const char* key) {
        for (size_t i = 0; i < saved.size(); ++i)
            if (std::string(saved[i].key) == key)
                return int(i);
        return -1;
    };
    // Saved 16-bit, flags, 32-bit, reals, texts; then EXPERT; then the reset ones; then the registry.
    EXPECT_EQ(0, indexOf("3DMSENSITIVITY"));
    EXPECT_EQ(185, indexOf("APILEVEL"));
    EXPECT_EQ(186, indexOf("CADLSPASDOC"));
    EXPECT_EQ(202, indexOf("CDEFAULTCOLOR"));
    EXPECT_EQ(226, indexOf("GFCLRLUM"));
    EXPECT_EQ(234, indexOf("AUTONEWNAME"));
    EXPECT_EQ(276, indexOf("TABMENUNAME"));
    EXPECT_EQ(277, indexOf("EXPERT"));
    EXPECT_EQ(278, indexOf("ACTDB"));
    EXPECT_EQ(309, indexOf("MEMORYSIZE"));
    EXPECT_EQ(327, indexOf("SCREENSIZE"));
    EXPECT_EQ(328, indexOf("ATTREQ"));
    EXPECT_EQ(381, indexOf("MtMode"));

    // The form does not simply repeat the value type: AcisProxyMode holds an 8-bit value yet uses
    // Int. ACTDB and SCREENSIZE, both in the reset block, have no form at all.
    const struct {
        const char* key;
        HmSysVarSettingsForm form;
    } forms[] = {{"OSMODE", HmSysVarSettingsForm::Short}, {"ATTREQ", HmSysVarSettingsForm::Bool},
        {"LWDEFAULT", HmSysVarSettingsForm::Int}, {"PROXYSHOW", HmSysVarSettingsForm::Int},
        {"AcisProxyMode", HmSysVarSettingsForm::Int}, {"PREVIEW_WIDTH", HmSysVarSettingsForm::ULong},
        {"LWDISPSCALE", HmSysVarSettingsForm::Double}, {"FONTALT", HmSysVarSettingsForm::String},
        {"SAVETIME", HmSysVarSettingsForm::Long}, {"EXPERT", HmSysVarSettingsForm::Long},
        {"ACTDB", HmSysVarSettingsForm::None}, {"SCREENSIZE", HmSysVarSettingsForm::None}};
    for (const auto& f : forms)
        EXPECT_EQ(int(f.form), int(saved.at(size_t(indexOf(f.key))).form)) << f.key;
}

// The bit works in reverse: set means that the variable reads 0. Writing 1 to options 3 clears it
// and gives 2, and writing 0 to 2 sets it and gives 3, with the higher bit kept both times.
// Writing 5 does not clear the bit.
TEST(SysVarDerived, OsnapHatchReadsAndWritesBitZeroOfOsOptions)
{
    const struct {
        OdInt32 osOptions, hatch, after;
    } sets[] = {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {3, 1, 2}, {2, 0, 3}, {3, 0, 3}, {1, 5, 1}};
    for (const auto& s : sets)
        EXPECT_EQ(s.after, HmOsOptionsWithOsnapHatch(s.osOptions, s.hatch)) << s.osOptions << " " << s.hatch;

    const OdInt32 reads[][2] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (const auto& r : reads) {
        EXPECT_EQ(r[1], HmOsnapHatchFromOsOptions(r[0])) << r[0];
        // Setting what it reads changes nothing.
        EXPECT_EQ(r[0], HmOsOptionsWithOsnapHatch(r[0], HmOsnapHatchFromOsOptions(r[0])));
    }
}

// 1 means that all three are on, 0 that all are off, and 2 that they differ, whichever one stands
// apart.
TEST(SysVarDerived, UosnapIsTheCommonValueOfTheThreeUnderlaySnaps)
{
    EXPECT_EQ(1, HmUosnapFrom(true, true, true));
    EXPECT_EQ(0, HmUosnapFrom(false, false, false));
    EXPECT_EQ(2, HmUosnapFrom(false, true, true));
    EXPECT_EQ(2, HmUosnapFrom(true, true, false));
}
