// Every variable of the table by name, through the drawing library's variable
// dictionary, as the started program has it: reading, setting, refusing; the
// dictionary after start-up and shutdown; and a script that sets a header
// variable by name and saves.

#include "AppTestSupport.h"
#include "SysVarDictionaryState.h"
#include "TestEnvironment.h"

#include "sysvars/HmSysVarRegistration.h"
#include "sysvars/HmSysVarResBuf.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <tuple>

namespace {

// ---- values that a variable's rule takes or refuses ----

// A buffer holding a value of the wrong kind for the type.
OdResBufPtr WrongKind(HmSysVarType type)
{
    // Text types get a number and all other types get a text, so the buffer never matches the type
    // asked about.
    if (type == HmSysVarType::String || type == HmSysVarType::CodePage)
        return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1));
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(u"not a value"));
}

template <class T>
bool Fits(double value)
{
    // The comparison is made in double, before any conversion, so a value out of range is seen as
    // it is. For OdInt16, 32767 fits and 32768 does not.
    return value >= double(std::numeric_limits<T>::min()) && value <= double(std::numeric_limits<T>::max());
}

bool FitsType(HmSysVarType type, double value)
{
    // Line weights and proxy image settings are judged by the 16-bit range. Types without a case
    // here, Bool and the real numbers among them, count as fitting, so callers must treat Bool
    // separately.
    switch (type) {
    case HmSysVarType::Int8: return Fits<OdInt8>(value);
    case HmSysVarType::Int16:
    case HmSysVarType::LineWeight:
    case HmSysVarType::ProxyImage: return Fits<OdInt16>(value);
    case HmSysVarType::Int32: return Fits<OdInt32>(value);
    case HmSysVarType::UInt32: return Fits<OdUInt32>(value);
    default: return true;
    }
}

bool IsInteger(HmSysVarType type)
{
    // Bool is not in the list, so Number would make a double of it. Accepted therefore builds its
    // own 16-bit buffer for Bool before it ever reaches Number.
    switch (type) {
    case HmSysVarType::Int8:
    case HmSysVarType::Int16:
    case HmSysVarType::Int32:
    case HmSysVarType::UInt32:
    case HmSysVarType::LineWeight:
    case HmSysVarType::ProxyImage: return true;
    default: return false;
    }
}

OdResBufPtr Number(HmSysVarType type, double value)
{
    // Integer types of every width travel in a 32-bit buffer. A value too large for a 16-bit
    // variable thus arrives whole, and the variable itself has to refuse it.
    if (IsInteger(type))
        return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value));
    return OdResBuf::newRb(OdResBuf::kRtDouble, value);
}

double AsNumber(const CHmSysVarValue& value)
{
    // The generic lambda is instantiated for each alternative of the variant. Numbers, flags and
    // enums convert, so true becomes 1.0; texts, points and the like give 0.0, which callers must
    // not take for a real value.
    return std::visit(
        [](const auto& typed) -> double {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
                return double(typed);
            else
                return 0.0;
        },
        value);
}

// A value the rule takes, other than the current one where the rule allows.
OdResBufPtr Accepted(const CHmSysVarInfo& info, const CHmSysVarValue& current)
{
    const CHmSysVarRule& rule = info.rule;
    const double now = AsNumber(current);
    // The type is looked at first, because some types need a particular kind of buffer or leave no
    // free choice. The remaining numeric types go on to the switch over the rule.
    switch (info.type) {
    // Flips the flag: 0 becomes 1, and anything else becomes 0.
    case HmSysVarType::Bool: return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(now != 0.0 ? 0 : 1));
    case HmSysVarType::String:
        // This rule takes only a folder that is there, so one is made first.
        if (rule.kind == HmSysVarRuleKind::ExistingFolder)
            return OdResBuf::newRb(OdResBuf::kRtString, OdString(OrlixTest::MakeFolder(QStringLiteral("byname"))));
        return OdResBuf::newRb(OdResBuf::kRtString, OdString(u"probe"));
    case HmSysVarType::Point2d: {
        OdResBufPtr point = OdResBuf::newRb(OdResBuf::kRtPoint2d);
        point->setPoint2d(OdGePoint2d(2.0, 3.0));
        return point;
    }
    case HmSysVarType::Point3d: return OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(2.0, 3.0, 4.0));
    case HmSysVarType::ObjectId:
    case HmSysVarType::Vector3d:
    case HmSysVarType::Date:
    // For these types the current value is handed back, so setting them shows that the value is
    // taken but not that it changes.
    case HmSysVarType::CodePage: return HmSysVarToResBuf(current);
    // Both 9 and 13 are standard line weights, so whichever is current, the other is a valid
    // change.
    case HmSysVarType::LineWeight: return Number(info.type, now == 9.0 ? 13.0 : 9.0);
    default: break;
    }
    switch (rule.kind) {
    // Uses the ends of the range, which also shows that both belong to it. For a range of 0 to 5,
    // a current 0 gives 5, and a current 3 gives 0.
    case HmSysVarRuleKind::Range: return Number(info.type, now == rule.low ? rule.high : rule.low);
    // With a lower limit of 1, a current 1 gives 2 and a current 7 gives 1.
    case HmSysVarRuleKind::AtLeast: return Number(info.type, now == rule.low ? rule.low + 1 : rule.low);
    // When the first entry is current the second is read, so a rule of this kind needs at least
    // two entries.
    case HmSysVarRuleKind::OneOf: return Number(info.type, now == rule.list[0] ? rule.list[1] : rule.list[0]);
    default: return Number(info.type, now == 1.0 ? 2.0 : 1.0);
    }
}

// A value the variable refuses: beyond its rule where the type can hold such
// a value, else of a kind the type cannot hold.
OdResBufPtr Refused(const CHmSysVarInfo& info)
{
    const CHmSysVarRule& rule = info.rule;
    // Each case looks for a number that the type can carry but the rule forbids. Where there is
    // none, break leads to the checks by type after the switch.
    switch (rule.kind) {
    case HmSysVarRuleKind::Range:
        // One above the top is tried first, then one below the bottom. For an Int16 with a range
        // of 0 to 32767, 32768 does not fit the type, so -1 is used. A range that fills the whole
        // type leaves neither.
        if (info.type != HmSysVarType::Bool && FitsType(info.type, rule.high + 1))
            return Number(info.type, rule.high + 1);
        if (info.type != HmSysVarType::Bool && FitsType(info.type, rule.low - 1))
            return Number(info.type, rule.low - 1);
        break;
    case HmSysVarRuleKind::AtLeast:
        // There is no upper limit to pass, so only the value just below the lower one can break
        // the rule.
        if (FitsType(info.type, rule.low - 1))
            return Number(info.type, rule.low - 1);
        break;
    // This relies on no list containing the number; a new list that does would make the test fail.
    case HmSysVarRuleKind::OneOf: return Number(info.type, -12345);
    // 7 lies between the standard line weights 5 and 9 and is not one itself.
    case HmSysVarRuleKind::LineWeightList: return Number(info.type, 7);
    case HmSysVarRuleKind::ExistingFolder:
        return OdResBuf::newRb(OdResBuf::kRtString, OdString(u"/nowhere/at/all"));
    default: break;
    }
    // A flag takes 0 or 1, so 2 is the nearest number it has to refuse.
    if (info.type == HmSysVarType::Bool)
        return OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2));
    // A number the type cannot hold is refused, not narrowed.
    if (info.type == HmSysVarType::Int16)
        return OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000));
    return WrongKind(info.type);
}

// The key a variable ends under.
OdString KeyOf(const CHmSysVarInfo& info)
{
    // One variable is spelled with an underscore in the table but with a hyphen in the dictionary;
    // every other name is used unchanged. Lookups by name in these tests go through here when they
    // start from a table row.
    return OdString(QString::fromLatin1(info.name) == QLatin1String("RE_INIT") ? "RE-INIT" : info.name);
}

bool SameValue(const CHmSysVarValue& a, const CHmSysVarValue& b)
{
    // Values of different alternatives are never equal. The check also guarantees that std::get
    // below finds the same type in b and cannot throw.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b);
            // Reals are compared within a small tolerance, and points and vectors with the
            // library's own, since a value may pass through conversions between setting and
            // reading.
            if constexpr (std::is_same_v<T, double>)
                return std::abs(left - right) < 1e-9;
            else if constexpr (std::is_same_v<T, OdGePoint2d> || std::is_same_v<T, OdGePoint3d>
                               || std::is_same_v<T, OdGeVector3d>)
                return left.isEqualTo(right);
            else if constexpr (std::is_same_v<T, OdDbDate>)
                return true; // a moment: compared by the readers of DATE
            else
                return left == right;
        },
        a);
}

// ---- the started program with a new drawing ----

class SysVarsByName : public AppTest::ServicesWithDocument
{
protected:
    SysVarsByName() : ServicesWithDocument(u"BYNAMETESTS") {}

    void SetUp() override
    {
        // The base class has to start the services first, because the new drawing is made through
        // them.
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        db = OdDbDatabase::cast(document->GetHmDatabase());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use db
        // without checking it.
        ASSERT_FALSE(db.isNull());
    }

    CHmSysVarValue Read(const CHmSysVarInfo& info)
    {
        CHmSysVarValue value;
        // Asks the drawing by name, as a script or command would, and converts the buffer to the
        // type given in the variable's row. A mismatch is recorded without ending the test, and
        // the value is then returned as it stands.
        const OdResBufPtr buffer = db->getSysVar(KeyOf(info));
        EXPECT_TRUE(HmSysVarFromResBuf(info.type, buffer.get(), db.get(), value))
            << info.name << " reads a buffer of another kind";
        return value;
    }

    OdDbDatabasePtr db;
};

// Variables whose value is worked out, not stored: what they read is what
// their owner's typed getter gives, not the table's start value.
// SAVEFILEPATH follows the profile's automatic-save folder from its load on.
bool ReadsElsewhere(const CHmSysVarInfo& info)
{
    // These variables are still read in the test; only the comparison with the table's start value
    // is left out.
    return info.IsComputed() || info.storage == HmSysVarStorage::Shadow
        || QLatin1String(info.name) == QLatin1String("SAVEFILEPATH");
}

// Read-only by name. A registry variable's entry is the library's own,
// changed in place: registered read-only, it keeps the library's setter.
bool ReadOnlyByName(const CHmSysVarInfo& info)
{
    // The storage decides over the flag: a registry row marked read-only gives false here, so the
    // test expects its entry to be writable and does set it.
    return info.IsReadOnly() && info.storage != HmSysVarStorage::Reg;
}

// The library judges these itself and takes only the value in force.
bool TakesOnlyItsValueInForce(const CHmSysVarInfo& info)
{
    // For these two the test sends back the value it has just read instead of choosing a new one.
    return QLatin1String(info.name) == QLatin1String("CVPORT")
        || QLatin1String(info.name) == QLatin1String("CPLOTSTYLE");
}

// Goes through the table twice. The first pass reads everything untouched; the second sets an
// accepted value on each writable variable, reads it back, tries a refused one, and checks that
// nothing moved.
TEST_F(SysVarsByName, EveryRegisteredNameReadsSetsAndRefusesAsItsRowSays)
{
    // Every value first: setting one variable may move another (SELECTBOX
    // is PICKBOX, UOSNAP the three snap flags).
    std::vector<CHmSysVarValue> fresh;
    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        // Adds the variable's name to any failure in this pass, including those raised inside
        // helpers such as Read.
        SCOPED_TRACE(info.name);
        const OdSysVarInfoPtr entry = oddbSysVarInfo(KeyOf(info));
        // Fatal, because the entry is dereferenced right below.
        ASSERT_FALSE(entry.isNull());
        EXPECT_EQ(entry->isReadOnly(), ReadOnlyByName(info));
        // CTAB is kept as an id and read as a name; LASTPOINT is kept in the
        // world and read in the current user coordinate system.
        EXPECT_EQ(entry->m_mapFunc != nullptr, QLatin1String(info.name) == QLatin1String("CTAB")
                                                   || QLatin1String(info.name) == QLatin1String("LASTPOINT"));
        fresh.push_back(Read(info));
        if (!ReadsElsewhere(info)) {
            EXPECT_TRUE(SameValue(fresh.back(), info.Default()));
        }
    }
    EXPECT_EQ(fresh.size(), kHmSysVarCount);
    // Only the hyphenated key may exist; the underscore spelling from the table must find nothing.
    EXPECT_TRUE(oddbSysVarInfo(OdString(u"RE_INIT")).isNull());

    for (const CHmSysVarInfo& info : HmSysVarInfos()) {
        SCOPED_TRACE(info.name);
        // Read again instead of taken from the first pass, since setting an earlier variable may
        // have changed this one.
        const CHmSysVarValue before = Read(info);
        if (ReadOnlyByName(info)) {
            try {
                // Writes back the value just read, so the write protection is the only thing that
                // can stand in the way.
                db->setSysVar(KeyOf(info), HmSysVarToResBuf(before).get());
                // Reached only when the call above did not throw.
                ADD_FAILURE() << "set by name";
            } catch (const OdError& error) {
                EXPECT_EQ(error.code(), eIsWriteProtected);
            }
            continue;
        }

        const OdResBufPtr accepted =
            TakesOnlyItsValueInForce(info) ? HmSysVarToResBuf(before) : Accepted(info, before);
        try {
            db->setSysVar(KeyOf(info), accepted.get());
        } catch (const OdError& error) {
            // Without the value in place the comparisons further down would mean nothing, so the
            // loop goes on to the next variable.
            ADD_FAILURE() << "refused a value its rule takes: " << error.description().qString().toStdString();
            continue;
        }
        CHmSysVarValue expected;
        // The buffer sent is converted by the same function that Read uses, so both sides hold the
        // same alternative. A 32-bit buffer with 9, for instance, becomes the type's own form
        // before it is compared.
        ASSERT_TRUE(HmSysVarFromResBuf(info.type, accepted.get(), db.get(), expected));
        const CHmSysVarValue after = Read(info);
        EXPECT_TRUE(SameValue(after, expected));

        try {
            db->setSysVar(KeyOf(info), Refused(info).get());
            ADD_FAILURE() << "took a refused value";
        } catch (const OdError_InvalidSysvarValue& error) {
            // The error carries the table's spelling of the name, not the dictionary key from
            // KeyOf. This handler has to come before the general one, which would otherwise catch
            // the error first.
            EXPECT_EQ(error.name().qString(), QString::fromLatin1(info.name));
        } catch (const OdError& error) {
            ADD_FAILURE() << "another error: " << error.description().qString().toStdString();
        }
        // A refused set must leave the accepted value in force, not a clamped or half-written one.
        EXPECT_TRUE(SameValue(Read(info), after));
    }
}

TEST_F(SysVarsByName, ApplicationVariablesAreOneValueWhateverDrawingAsks)
{
    CHmString name;
    CHmString error;
    CHmDocument* second = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(second, nullptr) << error.toStdString();
    OdDbDatabasePtr other = OdDbDatabase::cast(second->GetHmDatabase());

    // Set through the first drawing and read through the second. The lower-case name in the lookup
    // also shows that case does not matter.
    db->setSysVar(OdString(u"OSMODE"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(5)).get());
    EXPECT_EQ(other->getSysVar(OdString(u"osmode"))->getInt16(), 5);
    // Per-drawing variables are each drawing's own.
    db->setSysVar(OdString(u"CMDECHO"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(0)).get());
    EXPECT_EQ(db->getSysVar(OdString(u"CMDECHO"))->getInt16(), 0);
    // The second drawing still has 1 after the first was set to 0, so the value is not shared.
    EXPECT_EQ(other->getSysVar(OdString(u"CMDECHO"))->getInt16(), 1);
}

TEST_F(SysVarsByName, MenuNameKeepsTheLibrarysSetter)
{
    const OdSysVarInfoPtr entry = oddbSysVarInfo(OdString(u"MENUNAME"));
    ASSERT_FALSE(entry.isNull());
    EXPECT_FALSE(entry->isReadOnly());
    // Set by name, then read back both by name and through the typed getter, which must agree on
    // the one stored value.
    db->setSysVar(OdString(u"MENUNAME"), OdResBuf::newRb(OdResBuf::kRtString, OdString(u"plan")).get());
    EXPECT_EQ(db->getSysVar(OdString(u"MENUNAME"))->getString().qString(), QStringLiteral("plan"));
    EXPECT_EQ(db->getMENUNAME().qString(), QStringLiteral("plan"));
}

// ---- the dictionary over a whole run ----

using OrlixTest::SysVarDictionaryState;
using EntryState = OrlixTest::SysVarEntryState;

TEST(SysVarsOverARun, StartupThenShutdownLeavesTheDictionaryAsTheLibraryMadeIt)
{
    RegisterHmCommandModules();
    // The dictionary belongs to the whole process, and earlier tests may have changed it. Removing
    // it makes the snapshot below show the entries as the library builds them.
    odrxSysRegistry()->remove(OdString(ODDB_SYSVAR_DICTIONARY));
    const std::map<QString, EntryState> library = SysVarDictionaryState();
    // Two empty snapshots would compare equal at the end and prove nothing.
    ASSERT_FALSE(library.empty());

    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        ASSERT_TRUE(SystemVariablesRegistered());
        // The dictionary has to differ while the services run; otherwise finding it unchanged
        // after shutdown would say nothing about the clean-up.
        EXPECT_NE(SysVarDictionaryState(), library);
        EXPECT_FALSE(oddbSysVarInfo(OdString(u"PLATFORM")).isNull());
        services.UninitializeDrawingLibrary();
    }
    EXPECT_FALSE(SystemVariablesRegistered());
    EXPECT_EQ(SysVarDictionaryState(), library);
    // The library functions remembered for a variable must be dropped at shutdown too, not only
    // the dictionary entries.
    EXPECT_EQ(HmLibrarySysVarSlots(HmSysVar_SNAPANG).getter, nullptr);
}

TEST(SysVarsOverARun, AVariableThatCannotBeEnteredEndsTheStartWithItsName)
{
    RegisterHmCommandModules();
    // Something that is no variable entry under a registry variable's name.
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
    // A plain dictionary object takes the place of the variable's entry. putAt hands back the
    // object it replaces, which is held here so that it can be restored at the end.
    const OdRxObjectPtr osmode = dictionary->putAt(OdString(u"OSMODE"), OdRxDictionary::createObject().get());
    // Taken after the swap, so it describes exactly what the failed start has to leave behind.
    const std::map<QString, EntryState> before = SysVarDictionaryState();

    AppTest::FakeApplication application;
    AppTest::MessageRecorder messages;
    {
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        // Exactly one message is expected, and the check is fatal because the first one is read
        // next.
        ASSERT_EQ(messages.requests.size(), 1u);
        EXPECT_TRUE(messages.requests[0].text.qstring().contains(QStringLiteral("OSMODE")))
            << messages.requests[0].text.toStdString();
        EXPECT_FALSE(SystemVariablesRegistered());
        // Nothing half registered.
        EXPECT_EQ(SysVarDictionaryState(), before);
        // Shutdown has to work after a start that did not get through, as well as after a complete
        // one.
        services.UninitializeDrawingLibrary();
    }
    // Restores the real entry, since later tests in this process use the same dictionary.
    dictionary->putAt(OdString(u"OSMODE"), osmode.get());
}

// ---- a script through the program ----

TEST(SysVarsOverARun, AScriptSetsAHeaderVariableByNameAndTheSavedDrawingHoldsIt)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("setvar-script"));
    const QString drawing = folder + QStringLiteral("/numbers.dxf");
    const QString script = folder + QStringLiteral("/setvar.scr");
    // A drawing left by an earlier run would make the check for the saved file pass without any
    // saving.
    QFile::remove(drawing);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One command with its answers on each line. The last line ends the program, without which
        // the run would not finish by itself.
        file.write(("_SETVAR USERI1 4711\n_SETVAR USERR2 2.5\n_SETVAR CIRCLERAD 3\n_SAVEAS " + drawing
                    + "\n_EXIT\n")
                       .toUtf8());
    }

    const AppTest::ScriptRun run = AppTest::RunScriptThroughProgram(script);
    // Checked first and fatally, because an exit code means nothing for a run that did not end.
    ASSERT_TRUE(run.finished) << "the script did not end the run";
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_TRUE(QFile::exists(drawing)) << run.errors.toStdString();

    // The saved file is read by a separate DXF library, so a mistake shared by the program's own
    // writer and reader cannot hide.
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    QProcess reader;
    // Python's error text joins the normal output, so a failed read shows its traceback in the
    // test's message.
    reader.setProcessChannelMode(QProcess::MergedChannels);
    // With -c, the first argument after the code is sys.argv[1], which here is the drawing.
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, ezdxf\n"
                                         "doc = ezdxf.readfile(sys.argv[1])\n"
                                         "print(doc.header['$USERI1'], doc.header['$USERR2'])\n"),
                          drawing});
    ASSERT_TRUE(reader.waitForFinished(120000));
    const QString output = QString::fromUtf8(reader.readAll()).trimmed();
    EXPECT_EQ(reader.exitCode(), 0) << output.toStdString();
    // print puts one space between the two values, and trimming has removed the line end.
    EXPECT_EQ(output, QStringLiteral("4711 2.5"));
}

} // namespace
