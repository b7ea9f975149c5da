// The requests of the user-input object one by one: typed loops and their
// messages, keywords and ambiguous keywords, drawing limits and the last
// point, prompt fragments, typed values and typed zoom scales.

#include "InputTestSupport.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdCmColor.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "input/CHmInputText.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using InputTest::Near;

// Checks the user-input object of a document by making its requests inside a command and answering
// them with typed text. Run registers the body as the command PROBE, queues the answers, types the
// command's name and removes the command again. The body stores results in variables captured by
// reference, and the test checks them once Run has returned. Prompt formatting, keyword parsing
// and scale parsing need no waiting request and are called directly. Flags and keywords set on the
// input object shape the request or prompt that follows, so they are set just before it.
class InputRequests : public InputTest::InteractiveDocument
{
protected:
    // Runs the body as a command, so that its requests take the answers.
    void Run(std::function<void(OdDbUserIO&)> body, std::initializer_list<const char*> answers)
    {
        // The command keeps its own copy of the body. What the body captures by reference belongs
        // to the test and must live until Run returns.
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"INPUTTESTS"), OdString(u"_PROBE"), OdString(u"PROBE"), 0,
                                      [body](OdEdCommandContext* context) {
                                          // A cast to a reference throws std::bad_cast if the
                                          // context's input object is of another type, so a body
                                          // never gets a null one.
                                          body(*dynamic_cast<OdDbUserIO*>(context->userIO()));
                                      })
                                      .get());
        // Queued before the command is typed, because its requests wait for input inside the Type
        // call below. Each answer gets a newline, so an empty string is a bare Enter.
        for (const char* answer : answers)
            ThenType(QString::fromUtf8(answer) + QLatin1Char('\n'));
        Type(QStringLiteral("PROBE\n"));
        // Every Run uses the same command name, so the command is removed to let the next Run
        // register its own body under it.
        odedRegCmds()->removeCmd(OdString(u"INPUTTESTS"), OdString(u"_PROBE"));
    }
    // Null if the document's database is not an OdDbDatabase; the tests use the result without
    // checking.
    OdDbDatabase* Db() const { return dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()); }
};

TEST_F(InputRequests, IntegerRangesAndRefusedValuesAreReportedAndAskedAgain)
{
    // Each case queues values to be refused and then one to be accepted. 5 is outside 3 to 4, and
    // since only two values are possible the message names them both. For 1 to 10, both 11 and the
    // word abc are refused before 2 is taken.
    struct Case
    {
        int minimum;
        int maximum;
        std::initializer_list<const char*> answers;
        int expected;
        const char* message;
    } cases[] = {
        {3, 4, {"5", "3"}, 3, "Requires 3 or 4 only."},
        {1, 10, {"11", "abc", "2"}, 2, "Requires an integer between 1 and 10."},
    };
    for (const Case& test : cases) {
        int value = 0;
        int code = 0;
        Run([&](OdDbUserIO&) {
                // The minimum comes first, and both ends are allowed: 3 is accepted for the range
                // 3 to 4.
                const int range[2] = {test.minimum, test.maximum};
                code = io->GetIntegerInput(QStringLiteral("\nNumber: "), nullptr, value, range, nullptr, QString(),
                                           nullptr);
            },
            test.answers);
        EXPECT_EQ(code, CHmUserIOImpl::kNormal);
        EXPECT_EQ(value, test.expected);
        EXPECT_TRUE(Output().contains(QLatin1String(test.message))) << Output().toStdString();
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, RealLoopTakesDefaultsRefusesZeroAndPassesArbitraryText)
{
    double value = 0.0;
    int code = 0;
    const double fallback = 2.5;
    // A bare Enter takes the default, which is passed by pointer, and counts as a normal answer
    // and not as an empty one.
    Run([&](OdDbUserIO&) { code = io->GetRealInput(QString(), &fallback, value, nullptr, nullptr, QString(), nullptr); },
        {""});
    EXPECT_EQ(code, CHmUserIOImpl::kNormal);
    EXPECT_EQ(value, 2.5);

    Run([&](OdDbUserIO&) {
            // The flags hold for the request that follows. 0 and -1 are each refused and asked
            // again, and 7.25 ends the loop.
            io->ClearKeywords(CHmUserIOImpl::kNoZero | CHmUserIOImpl::kNoNegative);
            code = io->GetRealInput(QString(), nullptr, value, nullptr, nullptr, QString(), nullptr);
        },
        {"0", "-1", "7.25"});
    EXPECT_EQ(value, 7.25);
    EXPECT_TRUE(Output().contains(QStringLiteral("Value must be positive and nonzero."))) << Output().toStdString();

    Run([&](OdDbUserIO&) {
            // With arbitrary input allowed, text that is no number ends the request with kKeyword.
            // The value is not what counts then; the text is fetched with GetLastInputText.
            io->ClearKeywords(CHmUserIOImpl::kArbitrary);
            code = io->GetRealInput(QString(), nullptr, value, nullptr, nullptr, QString(), nullptr);
        },
        // One word: the rest of a line would run as a command once the
        // request has taken the word.
        {"free"});
    EXPECT_EQ(code, CHmUserIOImpl::kKeyword);
    EXPECT_EQ(io->GetLastInputText().qstring(), QStringLiteral("free"));
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, KeywordsAreFoundByAbbreviationAndAmbiguityIsAskedAbout)
{
    // Starts at -2, which is neither an index into the list nor the -1 passed for no default, so a
    // request that never answered would show.
    int index = -2;
    // The index counts from 0 and case does not matter: n matches No, the second keyword, and
    // gives 1.
    Run([&](OdDbUserIO& input) { index = input.getKeyword(OdString(u"Choose: "), OdString(u"Yes No"), -1, 0, nullptr); },
        {"n"});
    EXPECT_EQ(index, 1);

    // Here the default is index 0, so a bare Enter gives Yes.
    Run([&](OdDbUserIO& input) { index = input.getKeyword(OdString(u"Choose: "), OdString(u"Yes No"), 0, 0, nullptr); },
        {""});
    EXPECT_EQ(index, 0);

    bool none = false;
    // With -1 there is no default, and a bare Enter is thrown as OdEdEmptyInput. It is caught
    // inside the body so that the command still ends normally.
    Run([&](OdDbUserIO& input) {
            try {
                input.getKeyword(OdString(u"Choose: "), OdString(u"Yes No"), -1, 0, nullptr);
            } catch (const OdEdEmptyInput&) {
                none = true;
            }
        },
        {""});
    EXPECT_TRUE(none);

    // "L" fits both: the user is asked which one, and any keyword of the list is an answer.
    Run([&](OdDbUserIO& input) {
            index = input.getKeyword(OdString(u"Side: "), OdString(u"Left Length Right"), -1, 0, nullptr);
        },
        {"L", "Length"});
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(Output().contains(QStringLiteral("Ambiguous response, please clarify...")));
    // The question lists only the keywords that fit what was typed, so Right is left out.
    EXPECT_TRUE(Output().contains(QStringLiteral("\nLeft or Length? "))) << Output().toStdString();
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, KeywordStringsBecomeKeywordLists)
{
    // In each pair the global name with its underscore comes first and the local name second. A
    // plain word serves as both. A lone underscore separates local names from global ones, matched
    // by position, so Ja goes with _Yes. Two local names against one global name is an error that
    // leaves the array empty, while an empty text is a valid list of none.
    struct Case
    {
        const char* text;
        int code;
        std::vector<std::pair<const char*, const char*>> pairs;
    } cases[] = {
        {"Yes No", CHmUserIOImpl::kNormal, {{"_Yes", "Yes"}, {"_No", "No"}}},
        {"Ja Nein _ Yes No", CHmUserIOImpl::kNormal, {{"_Yes", "Ja"}, {"_No", "Nein"}}},
        {"Yes _No", CHmUserIOImpl::kNormal, {{"_No", "Yes"}}},
        {"A B _ C", CHmUserIOImpl::kError, {}},
        {"", CHmUserIOImpl::kNormal, {}},
    };
    for (const Case& test : cases) {
        CHmKeywordArray array;
        EXPECT_EQ(CHmUserIOImpl::ParseKeywordList(QString::fromUtf8(test.text), array), test.code) << test.text;
        // Stops the test when the sizes differ, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(array.size(), test.pairs.size()) << test.text;
        for (size_t i = 0; i < array.size(); ++i) {
            EXPECT_EQ(array[i].first.qstring(), QString::fromUtf8(test.pairs[i].first)) << test.text;
            EXPECT_EQ(array[i].second.qstring(), QString::fromUtf8(test.pairs[i].second)) << test.text;
        }
    }
}

TEST_F(InputRequests, PointsOutsideTheLimitsAreRefusedAndLastPointFollowsTheRequests)
{
    // The limits are only enforced while LIMCHECK is 1. The point -5,-5 is then refused with a
    // message and the request goes on to take 5,5.
    Db()->setSysVar(OdString(u"LIMCHECK"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)).get());
    OdGePoint3d point;
    Run([&](OdDbUserIO& input) { point = input.getPoint(OdString(u"Point: "), 0, nullptr, OdString(), nullptr); },
        {"-5,-5", "5,5"});
    EXPECT_TRUE(Near(point, OdGePoint3d(5, 5, 0)));
    EXPECT_TRUE(Output().contains(QStringLiteral("Outside drawing boundaries"))) << Output().toStdString();
    EXPECT_TRUE(Near(io->lastPoint(), OdGePoint3d(5, 5, 0)));

    // A cancelled request leaves the last point as it was.
    Run([&](OdDbUserIO& input) {
            // Cancelling is reported by an exception. Catching it here lets the body return
            // normally, so that only the effect on the last point is tested.
            try {
                input.getPoint(OdString(u"Point: "), 0, nullptr, OdString(), nullptr);
            } catch (const OdEdCancel&) {
            }
        },
        {"^C"});
    EXPECT_TRUE(Near(io->lastPoint(), OdGePoint3d(5, 5, 0)));
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, DistancesAndAnglesTakeNumbersOrTwoPoints)
{
    double distance = 0.0;
    double angle = 0.0;
    // Four points serve two requests. From 1,1 to 4,5 is 3 across and 4 up, a distance of 5; from
    // 0,0 to 0,3 points straight up, an angle of 90 degrees.
    Run([&](OdDbUserIO& input) {
            distance = input.getDist(OdString(u"Distance: "), 0, 0.0, OdString(), nullptr);
            angle = input.getAngle(OdString(u"Angle: "), 0, 0.0, OdString(), nullptr);
        },
        {"1,1", "4,5", "0,0", "0,3"});
    EXPECT_DOUBLE_EQ(distance, 5.0);
    EXPECT_NEAR(angle, M_PI / 2.0, 1e-12);

    // A single number answers each request at once: the distance is taken as typed, while 45 is
    // read as degrees and returned in radians.
    Run([&](OdDbUserIO& input) {
            distance = input.getDist(OdString(u"Distance: "), 0, 0.0, OdString(), nullptr);
            angle = input.getAngle(OdString(u"Angle: "), 0, 0.0, OdString(), nullptr);
        },
        {"12.5", "45"});
    EXPECT_DOUBLE_EQ(distance, 12.5);
    EXPECT_NEAR(angle, M_PI / 4.0, 1e-12);
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, OrientationsAndAnglesKeepInputHistoriesOfTheirOwn)
{
    double orientation = 0.0;
    double angle = 0.0;
    Run([&](OdDbUserIO& input) {
            io->GetOrientationInput(QStringLiteral("Orientation: "), nullptr, nullptr, orientation, nullptr,
                                    QString(), nullptr);
            angle = input.getAngle(OdString(u"Angle: "), 0, 0.0, OdString(), nullptr);
        },
        {"30", "45"});
    // The histories are read through the implementation class, as GetInputs and the kinds of input
    // are used on it here.
    auto* history = dynamic_cast<CHmCommandsHistoryImpl*>(CHmDocumentImpl::From(document)->GetCommandsHistory());
    ASSERT_NE(history, nullptr);
    const auto& orientations = history->GetInputs(CHmCommandsHistoryImpl::kOrientationInput);
    const auto& angles = history->GetInputs(CHmCommandsHistoryImpl::kAngleInput);
    ASSERT_EQ(orientations.size(), 1u);
    ASSERT_EQ(angles.size(), 1u);
    // Values are stored in radians, so the typed 30 is kept as pi / 6.
    EXPECT_NEAR(orientations[0]->getDouble(), M_PI / 6.0, 1e-12);
    EXPECT_NEAR(angles[0]->getDouble(), M_PI / 4.0, 1e-12);

    // Up at the next orientation request recalls the orientation, not the angle.
    history->BeginInput(CHmCommandsHistoryImpl::kOrientationInput);
    const OdResBufPtr recalled = history->RecallPrevious(true);
    ASSERT_FALSE(recalled.isNull());
    EXPECT_NEAR(recalled->getDouble(), M_PI / 6.0, 1e-12);
    history->EndInput(-5002, nullptr);
    EXPECT_EQ(stuck, 0);
}

// Up gives back an angle as the user types it: in the drawing's angle
// units, an orientation measured from ANGBASE in ANGDIR's direction, not
// rounded to AUPREC. Typed back at the same request, the text reads as the
// value it was.
TEST_F(InputRequests, RecalledAnglesAreTypedInTheDrawingsUnitsAndReadBackAsTheSameAngle)
{
    struct Case
    {
        int aunits;
        int auprec;
        double angbase;
        int angdir;
        const char* angleText; // 30 degrees as recalled at an angle request
    };
    // The angle is always pi / 6, which is 30 degrees, 33.33 grads or 0.5236 radians. The fourth
    // case measures orientations clockwise from 90 degrees, where the same direction is 60, yet
    // the angle text stays at 30 because plain angles ignore ANGBASE and ANGDIR. The last two
    // cases set AUPREC to 0 to show that it does not round the text.
    const Case cases[] = {
        {0, 4, 0.0, 0, "30"},      {2, 4, 0.0, 0, "33.33333333333333g"}, {3, 4, 0.0, 0, "0.5235987755982988r"},
        {0, 4, M_PI / 2, 1, "30"}, {1, 0, M_PI / 4, 0, "30d"},            {0, 0, 0.0, 0, "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aunits * 10 + c.angdir);
        Db()->setSysVar(OdString(u"AUPREC"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(c.auprec)).get());
        Db()->setSysVar(OdString(u"AUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(c.aunits)).get());
        Db()->setSysVar(OdString(u"ANGBASE"), OdResBuf::newRb(OdResBuf::kRtAngle, c.angbase).get());
        Db()->setSysVar(OdString(u"ANGDIR"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(c.angdir)).get());
        const OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtAngle, M_PI / 6.0);
        CHmString angleText;
        CHmString orientationText;
        ASSERT_TRUE(CHmCommandsHistoryImpl::InputText(angleText, value.get(), CHmCommandsHistoryImpl::kAngleInput,
                                                      Db()));
        ASSERT_TRUE(CHmCommandsHistoryImpl::InputText(orientationText, value.get(),
                                                      CHmCommandsHistoryImpl::kOrientationInput, Db()));
        EXPECT_EQ(angleText.qstring(), QString::fromLatin1(c.angleText));
        double angle = 0.0;
        double orientation = 0.0;
        // Run takes plain character pointers, so the byte arrays need names to stay alive until
        // the answers have been queued.
        const QByteArray typedAngle = angleText.qstring().toUtf8();
        const QByteArray typedOrientation = orientationText.qstring().toUtf8();
        Run([&](OdDbUserIO& input) {
                angle = input.getAngle(OdString(u"Angle: "), 0, 0.0, OdString(), nullptr);
                io->GetOrientationInput(QStringLiteral("Orientation: "), nullptr, nullptr, orientation, nullptr,
                                        QString(), nullptr);
            },
            {typedAngle.constData(), typedOrientation.constData()});
        // The tolerance is far below any rounding by display precision, so a text that had lost
        // digits would fail here.
        EXPECT_NEAR(angle, M_PI / 6.0, 1e-15);
        EXPECT_NEAR(orientation, M_PI / 6.0, 1e-15);
    }
    // Other values keep their plain text form.
    CHmString text;
    // A distance with a fraction, to show that only angles and orientations are turned into the
    // drawing's angle units.
    const OdResBufPtr distance = OdResBuf::newRb(OdResBuf::kRtDouble, 2.5);
    ASSERT_TRUE(CHmCommandsHistoryImpl::InputText(text, distance.get(), CHmCommandsHistoryImpl::kDistanceInput, Db()));
    EXPECT_EQ(text.qstring(), QStringLiteral("2.5"));
    EXPECT_EQ(stuck, 0);
}

// What the user typed comes back from the history as a text that the same
// request reads as the very value it was, whatever the display precision:
// angles (12.345 at two places, a DMS angle ending in its seconds mark),
// orientations, distances in feet and inches, scale factors and reals.
TEST_F(InputRequests, RecalledValuesReadBackAsTheValuesTyped)
{
    // Two places are fewer than most of the typed values have, so a text made with the display
    // precision would lose digits and read back as another value.
    Db()->setSysVar(OdString(u"AUPREC"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2)).get());
    Db()->setSysVar(OdString(u"LUPREC"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2)).get());
    auto* history = dynamic_cast<CHmCommandsHistoryImpl*>(CHmDocumentImpl::From(document)->GetCommandsHistory());
    ASSERT_NE(history, nullptr);
    const OdGePoint3d origin;
    using Ask = std::function<double(OdDbUserIO&)>;
    // Each case holds the text typed, the text expected back and the request that reads both. The
    // texts may differ: 1'6-1/2" is 12 + 6.5 inches and comes back as 18.5, which the same request
    // reads as the same distance.
    const struct
    {
        int aunits;
        int kind;
        const char* typed;
        const char* recalled;
        Ask ask;
    } cases[] = {
        {0, CHmCommandsHistoryImpl::kAngleInput, "12.345", "12.345",
         [](OdDbUserIO& in) { return in.getAngle(OdString(u"A: "), 0, 0.0, OdString(), nullptr); }},
        {1, CHmCommandsHistoryImpl::kAngleInput, "12d34'56\"", "12d34'56\"",
         [](OdDbUserIO& in) { return in.getAngle(OdString(u"A: "), 0, 0.0, OdString(), nullptr); }},
        {0, CHmCommandsHistoryImpl::kOrientationInput, "12.345", "12.345",
         [this](OdDbUserIO&) {
             double value = 0.0;
             io->GetOrientationInput(QStringLiteral("O: "), nullptr, nullptr, value, nullptr, QString(), nullptr);
             return value;
         }},
        {0, CHmCommandsHistoryImpl::kDistanceInput, "1'6-1/2\"", "18.5",
         [](OdDbUserIO& in) { return in.getDist(OdString(u"D: "), 0, 0.0, OdString(), nullptr); }},
        {0, CHmCommandsHistoryImpl::kScaleInput, "0.123456789", "0.123456789",
         [this, &origin](OdDbUserIO&) {
             return io->getScaleFactorFrom(origin, OdString(u"S: "), 0, 0.0, OdString(), nullptr);
         }},
        {0, CHmCommandsHistoryImpl::kRealInput, "3.14159265358979", "3.14159265358979",
         [](OdDbUserIO& in) { return in.getReal(OdString(u"R: "), 0, 0.0, OdString(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Db()->setSysVar(OdString(u"AUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(c.aunits)).get());
        double given = 0.0;
        Run([&](OdDbUserIO& input) { given = c.ask(input); }, {c.typed});
        // The newest value is at the back. Two cases share the angle history, so the list may
        // already hold a value from an earlier case.
        const auto& values = history->GetInputs(c.kind);
        ASSERT_FALSE(values.empty());
        CHmString text;
        ASSERT_TRUE(CHmCommandsHistoryImpl::InputText(text, values.back().get(), c.kind, Db()));
        EXPECT_EQ(text.qstring(), QString::fromUtf8(c.recalled));
        const QByteArray recalled = text.qstring().toUtf8();
        // A negative start value matches none of the typed ones, so a second request that never
        // answered cannot pass.
        double again = -1.0;
        Run([&](OdDbUserIO& input) { again = c.ask(input); }, {recalled.constData()});
        // Compared exactly and not within a tolerance, since the recalled text has to give back
        // the very same double.
        EXPECT_EQ(again, given);
    }
    EXPECT_EQ(stuck, 0);
}

// The colour request is a colour prompt of the histories, not the string
// prompt it is asked through: it records the colour's index, and Up there
// recalls colours only, by the names the prompt reads.
TEST_F(InputRequests, TheColourRequestKeepsAColourHistoryOfItsOwn)
{
    auto* history = dynamic_cast<CHmCommandsHistoryImpl*>(CHmDocumentImpl::From(document)->GetCommandsHistory());
    ASSERT_NE(history, nullptr);
    QString text;
    std::shared_ptr<OdCmColor> color;
    // hello answers the string request. The colour request refuses nocolour, asks again and takes
    // 3.
    Run([&](OdDbUserIO& input) {
            text = input.getString(OdString(u"Text: "), 0, OdString(), OdString(), nullptr).qString();
            color = input.getCmColor(OdString(u"Color: "), OdEd::kInpRefuseEmpty, nullptr, OdString(), nullptr);
        },
        {"hello", "nocolour", "3"});
    ASSERT_TRUE(color);
    EXPECT_EQ(color->colorIndex(), 3);
    const auto& strings = history->GetInputs(CHmCommandsHistoryImpl::kStringInput);
    // A single entry shows that neither the refused word nor the 3 typed at the colour prompt was
    // recorded as a string.
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0]->getString().qString(), QStringLiteral("hello"));
    const auto& colours = history->GetInputs(CHmCommandsHistoryImpl::kColorInput);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0]->restype(), OdResBuf::kRtInt32);
    EXPECT_EQ(colours[0]->getInt32(), 3);
    CHmString shown;
    // 256 is the colour index that stands for BYLAYER, and the text gives that name instead of the
    // number.
    const OdResBufPtr byLayer = OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(256));
    ASSERT_TRUE(CHmCommandsHistoryImpl::InputText(shown, byLayer.get(), CHmCommandsHistoryImpl::kColorInput, Db()));
    EXPECT_EQ(shown.qstring(), QStringLiteral("BYLAYER"));
    EXPECT_EQ(stuck, 0);
}

TEST_F(InputRequests, TheBottomContextExistsAndNothingIsPendingWhenIdle)
{
    EXPECT_NE(io->GetActiveInputContext(), nullptr);
    EXPECT_EQ(io->GetInputContextCount(), 1);
    EXPECT_FALSE(io->IsInputPending());
    Run([&](OdDbUserIO& input) { input.getPoint(OdString(u"Point: "), 0, nullptr, OdString(), nullptr); }, {"1,1"});
    // The same count as before the request: whatever context the request used is gone, and the one
    // at the bottom remains.
    EXPECT_EQ(io->GetInputContextCount(), 1);
    EXPECT_FALSE(io->IsInputPending());
}

// ---- prompt fragments ---------------------------------------------------------------------------

TEST_F(InputRequests, PromptFragmentsFollowTheirPattern)
{
    // Keywords left over from earlier would appear in the prompt as options, so they are cleared
    // before the plain forms are compared.
    io->ClearKeywords(0);
    EXPECT_EQ(io->FormatPlainPrompt(QStringLiteral("Specify radius")),
              QStringLiteral("\n<b>Specify radius&raquo;</b> "));
    const int four = 4;
    const QString withDefault = io->FormatPromptDefaultInteger(QStringLiteral("Enter number of sides"), &four);
    // Only the start and the end are compared, which leaves the font colour in between free to
    // change.
    EXPECT_TRUE(withDefault.startsWith(QStringLiteral("\nDefault: <font color=\""))) << withDefault.toStdString();
    EXPECT_TRUE(withDefault.endsWith(QStringLiteral("\"><b>4</b></font><br> <b>Enter number of sides&raquo;</b> ")))
        << withDefault.toStdString();
    // The default is passed by pointer so that 0 can be told from no default at all: 0 is shown,
    // while the null pointer below gives the plain prompt.
    const int zero = 0;
    EXPECT_TRUE(io->FormatPromptDefaultInteger(QStringLiteral("N"), &zero).contains(QStringLiteral("<b>0</b>")));
    EXPECT_EQ(io->FormatPromptDefaultIntegerWithSuffix(QStringLiteral("N"), nullptr, QStringLiteral("s")),
              io->FormatPlainPrompt(QStringLiteral("N")));

    CHmKeywordArray keywords;
    keywords.push_back(CHmString("_Diameter"), CHmString("Diameter"));
    io->SetKeywords(0, keywords);
    // The options part is built from the resolver's own text, so the test fixes where it stands in
    // the prompt without fixing its markup.
    const QString options = QStringLiteral("Options: ") + io->GetKeywordsResolver().GetKeywordsPrompt()
                            + QStringLiteral(" or<br>");
    EXPECT_EQ(io->FormatPromptWithSuffix(QStringLiteral("Specify radius"), QStringLiteral("current")),
              QStringLiteral("\n") + options + QStringLiteral("<b>Specify radius (current)&raquo;</b> "));
    EXPECT_EQ(io->FormatOptionPrompt(QString(), nullptr),
              QStringLiteral("\nOptions: ") + io->GetKeywordsResolver().GetKeywordsPromptInclOr()
                  + QStringLiteral("<br><b>Specify option&raquo;</b> "));
    // Even with no keywords an option prompt keeps its Options line, only empty.
    io->ClearKeywords(0);
    EXPECT_EQ(io->FormatOptionPrompt(QString(), nullptr), QStringLiteral("\nOptions: <br><b>Specify option&raquo;</b> "));
}

TEST_F(InputRequests, AFullCircleDefaultFollowsTheAngularUnits)
{
    const double full = 6.283185307179586;
    // Indexed by the value of AUNITS, 0 to 4. A full circle is not folded to zero in the first
    // four units, but as a bearing it can only be given as a direction, which is due east.
    const char* expected[] = {"360", "360d", "400g", "6.2832r", "N 90d E"};
    // Four places turn 6.283185 into 6.2832 in the radians case.
    Db()->setSysVar(OdString(u"AUPREC"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(4)).get());
    for (int units = 0; units <= 4; ++units) {
        Db()->setSysVar(OdString(u"AUNITS"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(units)).get());
        EXPECT_TRUE(io->FormatPromptDefaultAngle(QStringLiteral("A"), &full)
                        .contains(QStringLiteral("<b>") + QLatin1String(expected[units]) + QStringLiteral("</b>")))
            << units;
    }
}

TEST_F(InputRequests, ValueMessagesFollowTheFlags)
{
    // The flags alone decide the wording: kNoZero gives the same message for kinds 1 and 3.
    // Without flags there is no rule to name, and the answer is ERROR! for each kind tried.
    struct Case
    {
        uint32_t flags;
        int kind;
        const char* message;
    } cases[] = {
        {CHmUserIOImpl::kNoZero | CHmUserIOImpl::kNoNegative, 2, "\nValue must be positive and nonzero."},
        {CHmUserIOImpl::kNoZero, 1, "\nValue must be nonzero."},
        {CHmUserIOImpl::kNoNegative, 0, "\nValue must be positive."},
        {0, 0, "\nERROR!"},
        {CHmUserIOImpl::kNoZero, 3, "\nValue must be nonzero."},
        {0, 5, "\nERROR!"},
        {0, 9, "\nERROR!"},
    };
    for (const Case& test : cases) {
        // Sets the flags that GetValueCheckMessage reads; the message is not given them directly.
        io->ClearKeywords(test.flags);
        EXPECT_EQ(io->GetValueCheckMessage(test.kind), QString::fromUtf8(test.message)) << test.kind;
    }
}

// ---- typed values ---------------------------------------------------------------------------------

TEST(InputText, PointsNumbersAndAnglesAreRead)
{
    // Only texts that begin with @ are relative to this point: @1,-2 gives (11, 8) and @5<90 gives
    // (10, 15), whereas 2<0 is polar from the origin. A lone @ is the reference itself. One
    // number, four numbers, words and nan are not points.
    const OdGePoint3d reference(10, 10, 0);
    struct Case
    {
        const char* text;
        bool ok;
        OdGePoint3d point;
    } cases[] = {
        {"1,2", true, {1, 2, 0}},      {"1,2,3", true, {1, 2, 3}},   {"@1,-2", true, {11, 8, 0}},
        {"@5<90", true, {10, 15, 0}},  {"2<0", true, {2, 0, 0}},     {"@", true, {10, 10, 0}},
        {"@2<1.5707963267948966r", true, {10, 12, 0}},               {"1", false, {}},
        {"a,b", false, {}},            {"1,2,3,4", false, {}},       {"1,nan", false, {}},
    };
    for (const Case& test : cases) {
        OdGePoint3d point;
        EXPECT_EQ(HmInputText::StringToPoint(QString::fromUtf8(test.text), reference, point), test.ok) << test.text;
        // The point is only compared after a successful read, as nothing is promised about it
        // otherwise.
        if (test.ok) {
            EXPECT_TRUE(Near(point, test.point, 1e-9)) << test.text;
        }
    }
    double angle = 0.0;
    // 400 grads make a full circle, so 200g is half of it, or pi.
    EXPECT_TRUE(HmInputText::StringToAngle(QStringLiteral("200g"), angle));
    EXPECT_NEAR(angle, M_PI, 1e-12);
    EXPECT_FALSE(HmInputText::StringToAngle(QStringLiteral("east"), angle));
    EXPECT_EQ(HmInputText::RealToString(2.5), QStringLiteral("2.5"));
    // Negative zero is written without its sign.
    EXPECT_EQ(HmInputText::RealToString(-0.0), QStringLiteral("0"));
}

TEST_F(InputRequests, TypedZoomScalesAreReadOrRefused)
{
    // The view shows exactly the limits of an empty drawing.
    Db()->setSysVar(OdString(u"LIMMIN"), OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(0, 0, 0)).get());
    Db()->setSysVar(OdString(u"LIMMAX"), OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(40, 30, 0)).get());
    ASSERT_TRUE(view->SetView(OdGePoint2d(20, 15), 30.0));
    // The suffixes x and xp are read in either case for x, and a leading blank is skipped. An
    // unknown suffix, a missing number, and zero, negative or infinite scales are all refused.
    struct Case
    {
        const char* text;
        int code;
        double factor;
    } cases[] = {
        {"2x", CHmUserIOImpl::kNormal, 2.0},  {"2X", CHmUserIOImpl::kNormal, 2.0},
        {"2xp", CHmUserIOImpl::kNormal, 2.0}, {" 0.5x", CHmUserIOImpl::kNormal, 0.5},
        {"2q", CHmUserIOImpl::kError, 0},     {"x", CHmUserIOImpl::kError, 0},
        {"0xp", CHmUserIOImpl::kError, 0},    {"-2x", CHmUserIOImpl::kError, 0},
        {"0", CHmUserIOImpl::kError, 0},      {"inf", CHmUserIOImpl::kError, 0},
    };
    for (const Case& test : cases) {
        // A refused text must leave the caller's factor alone, which the -1.0 put here makes
        // visible.
        double factor = -1.0;
        EXPECT_EQ(io->ParseScaleText(&factor, QString::fromUtf8(test.text), view), test.code) << test.text;
        if (test.code == CHmUserIOImpl::kNormal) {
            EXPECT_DOUBLE_EQ(factor, test.factor) << test.text;
        } else {
            EXPECT_EQ(factor, -1.0) << test.text;
        }
    }
    double factor = 0.0;
    // A scale without a suffix is relative to the drawing limits. The view shows just those
    // limits, 30 units high, so here it gives the same factor as 2x would.
    ASSERT_EQ(io->ParseScaleText(&factor, QStringLiteral("2"), view), CHmUserIOImpl::kNormal);
    EXPECT_NEAR(factor, 2.0, 1e-9);
    // A null factor pointer is answered with an error even though the text itself is valid.
    EXPECT_EQ(io->ParseScaleText(nullptr, QStringLiteral("2x"), view), CHmUserIOImpl::kError);
}

} // namespace

namespace {

// Listens to the requests of a document: their kinds in order.
struct RequestLog : CHmInputContextReactor
{
    // One entry for each call in the order they arrive: the bare kind when a request begins, and
    // the kind with its result code and any logged value when it ends.
    QStringList events;
    void BeginGetPoint(OdEdUserIO*) override { events << QStringLiteral("point"); }
    void EndGetPoint(int result, OdEdUserIO*, const OdGePoint3d&) override
    {
        events << QStringLiteral("point %1").arg(result);
    }
    void BeginGetDistance(OdEdUserIO*) override { events << QStringLiteral("distance"); }
    void EndGetDistance(int result, OdEdUserIO*, double value) override
    {
        events << QStringLiteral("distance %1 %2").arg(result).arg(value);
    }
    void BeginSSGet(OdEdUserIO*) override { events << QStringLiteral("select"); }
    void EndSSGet(int result, OdEdUserIO*, OdSelectionSet* selection) override
    {
        // The selection may be null, which is logged as 0 objects.
        events << QStringLiteral("select %1 %2").arg(result).arg(selection ? selection->numEntities() : 0);
    }
};

TEST_F(InputRequests, ListenersHearEveryRequestBeginAndEnd)
{
    RequestLog log;
    io->AddInputContextReactor(&log);
    AddLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    // The first two answers go to the point and the distance. The selection takes ALL, which finds
    // the one line, and then a bare Enter to end it.
    Run([&](OdDbUserIO& input) {
            input.getPoint(OdString(u"Point: "), 0, nullptr, OdString(), nullptr);
            input.getDist(OdString(u"Distance: "), 0, 0.0, OdString(), nullptr);
            input.select(OdString(u"Select: "), 0, nullptr, OdString(), nullptr);
        },
        {"1,1", "2.5", "ALL", ""});
    // The input object holds a pointer to the local log, so it has to be removed before the log
    // goes out of scope.
    io->RemoveInputContextReactor(&log);
    EXPECT_EQ(log.events, QStringList({"point", "point 5100", "distance", "distance 5100 2.5", "select",
                                        "select 5100 1"}));
}

TEST_F(InputRequests, PickStyleAndPickDragAreRestoredAfterASinglePick)
{
    CHmAppVariables* variables = services->GetAppVariables();
    // Both variables start at values other than 0, the value seen during the pick for PICKSTYLE,
    // so that a missing restore would show.
    variables->SetInt(OdString(u"PICKSTYLE"), 3);
    variables->SetInt(OdString(u"PICKDRAG"), 1);
    const OdDbObjectId line = AddLine(OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0));
    // One round cancels and the other picks, because the variables have to be put back on both
    // ways out.
    for (const char* answer : {"^C", "0,0"}) {
        int code = 0;
        int styleInside = -1;
        // A new engine for each round, so the count checked after the pick holds nothing from the
        // cancelled one.
        std::unique_ptr<CHmSelectionSetImplPrivate> engine = io->CreateSelectionEngine();
        // Runs while the request is waiting, the only moment at which the changed PICKSTYLE can be
        // seen. It then types the answer itself, which is why Run gets no answers below.
        ThenDo([&, answer] {
            styleInside = variables->GetInt(OdString(u"PICKSTYLE"));
            TypeNow(QString::fromUtf8(answer) + QLatin1Char('\n'));
        });
        Run([&](OdDbUserIO&) {
                OdGePoint3d picked;
                bool wasPicked = false;
                code = io->EntSel(QStringLiteral("\nSelect object: "), *engine, nullptr, picked, wasPicked, 0, 0,
                                  nullptr);
            },
            {});
        EXPECT_EQ(styleInside, 0) << answer;
        EXPECT_EQ(variables->GetInt(OdString(u"PICKSTYLE")), 3) << answer;
        EXPECT_EQ(variables->GetInt(OdString(u"PICKDRAG")), 1) << answer;
        // The point 0,0 lies on the line from (-5, 0) to (5, 0), so the pick finds exactly that
        // object.
        if (QLatin1String(answer) == QLatin1String("0,0")) {
            EXPECT_EQ(code, CHmUserIOImpl::kNormal);
            ASSERT_EQ(engine->GetLength(), 1u);
            EXPECT_EQ(engine->GetId(0), line);
        } else {
            EXPECT_EQ(code, CHmUserIOImpl::kCancel);
        }
    }
}

} // namespace

namespace {

// "type:value" for each item of a list.
QStringList Items(const OdResBuf* list)
{
    QStringList items;
    // Follows the chain by next() until it ends; a null list gives no items.
    for (const OdResBuf* item = list; item; item = item->next()) {
        CHmString text;
        CHmUtils::ConvertToString(text, item);
        items << QStringLiteral("%1:%2").arg(item->restype()).arg(text.qstring());
    }
    return items;
}

TEST_F(InputRequests, TrackedInputAndTheRawReadReportWhatWasGiven)
{
    // The items are compared in order, each as its type and text. A number is reported both as a
    // value and as the text typed. A point typed as 3,4 gets a z of 0 in its values while the text
    // item keeps it as typed. Cancelling gives a single item and no text.
    struct Case
    {
        const char* answer;
        QStringList items;
    } cases[] = {
        {"2.5", {"5003:2", "5001:2.5", "5005:2.5", "5003:2"}},
        {"3,4", {"5003:4", "5009:3,4,0", "5009:3,4,0", "5005:3,4", "5003:3"}},
        {"hello", {"5003:8", "5005:hello", "5003:2"}},
        {"^C", {"5003:1"}},
    };
    for (const Case& test : cases) {
        OdResBufPtr list;
        Run([&](OdDbUserIO&) { list = io->ZebGetInputWithTracker(QStringLiteral("\nInput: "), 0); }, {test.answer});
        EXPECT_EQ(Items(list.get()), test.items) << test.answer;
    }

    int32_t event = 0;
    int code = 0;
    // ZebGrRead writes into a buffer the caller provides. It starts without a type, so the type
    // found afterwards was set by the read.
    OdResBufPtr read = OdResBuf::newRb(OdResBuf::kRtNone);
    Run([&](OdDbUserIO&) { code = io->ZebGrRead(0, event, read.get()); }, {"1,2"});
    EXPECT_EQ(code, CHmUserIOImpl::kNormal);
    EXPECT_EQ(event, 3);
    EXPECT_EQ(read->restype(), OdResBuf::kRtPoint3d);

    // Without a buffer the call fails before it waits for input, so no answer is queued. The
    // reason is left in ERRNO.
    Run([&](OdDbUserIO&) { code = io->ZebGrRead(0, event, nullptr); }, {});
    EXPECT_EQ(code, CHmUserIOImpl::kError);
    EXPECT_EQ(HmDatabaseOf(Db())->getERRNO(), 52);
    EXPECT_EQ(stuck, 0);
}

} // namespace

namespace {

TEST_F(InputRequests, AQuestionIsAnsweredByKeywordOnTheCommandLineOrInADialog)
{
    // The type decides which keywords are offered, and an abbreviation is enough to answer.
    // Choosing Cancel is reported as kCancel and not as kKeyword, but its keyword can still be
    // read from the last input text.
    struct Case
    {
        int type;
        const char* answer;
        int code;
        const char* keyword;
    } cases[] = {
        {3, "y", CHmUserIOImpl::kKeyword, "_Yes"},
        {3, "c", CHmUserIOImpl::kCancel, "_Cancel"},
        {9, "no", CHmUserIOImpl::kKeyword, "_No"}, // accepted, though not shown
        {2, "r", CHmUserIOImpl::kKeyword, "_Retry"},
    };
    for (const Case& test : cases) {
        int code = 0;
        Run([&](OdDbUserIO&) {
                code = io->MessageBoxPrompt(false, QStringLiteral("Save changes?"), QString(), test.type);
            },
            {test.answer});
        EXPECT_EQ(code, test.code) << test.answer;
        EXPECT_EQ(io->GetLastInputText().qstring(), QLatin1String(test.keyword)) << test.answer;
    }
    EXPECT_TRUE(Output().contains(QStringLiteral("Cancel / Yes / No"))) << Output().toStdString();

    // The dialog's answers come back in capitals.
    messages.answer = CHmSystemServices::kIdYes;
    EXPECT_EQ(io->MessageBoxPrompt(true, QStringLiteral("Save changes?"), QString(), 3), CHmUserIOImpl::kKeyword);
    // Code that compares the last input text has to allow for both spellings: _YES from the
    // dialog, _Yes from the command line.
    EXPECT_EQ(io->GetLastInputText().qstring(), QStringLiteral("_YES"));
    messages.answer = CHmSystemServices::kIdCancel;
    EXPECT_EQ(io->MessageBoxPrompt(true, QStringLiteral("Save changes?"), QString(), 3), CHmUserIOImpl::kCancel);
    EXPECT_EQ(stuck, 0);
}

} // namespace

namespace {

TEST_F(InputRequests, TwoDocumentsHaveIndependentInput)
{
    CHmString name;
    CHmString error;
    // The second document is made before anything is set on the first, so a setting that reached
    // both would be seen in its input object.
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    CHmUserIOImpl* otherIO = CHmUserIOImpl::Of(other);
    ASSERT_NE(otherIO, nullptr);
    ASSERT_NE(otherIO, io);

    CHmKeywordArray keywords;
    keywords.push_back(CHmString("_Close"), CHmString("Close"));
    // Flags, keywords, last text and prompt are all changed on the first document only. Each check
    // below reads one of them from the other document and expects it still empty or 0.
    io->SetKeywords(CHmUserIOImpl::kNoNull, keywords);
    io->SetLastInputText(QStringLiteral("_Close"));
    io->SetCurrentPrompt(QStringLiteral("Next point"));
    EXPECT_TRUE(otherIO->GetKeywordsResolver().IsEmpty());
    EXPECT_TRUE(otherIO->GetLastInputText().isEmpty());
    EXPECT_TRUE(otherIO->GetCurrentPrompt().isEmpty());
    EXPECT_EQ(otherIO->GetInputContextMode(), 0u);
    EXPECT_NE(otherIO->GetActiveInputContext(), nullptr);
}

} // namespace

namespace {

TEST_F(InputRequests, AnAngleInTheWorkingPlaneIsReturnedAboutTheWorldZAxis)
{
    // The plane's x axis is the world's y axis.
    ASSERT_TRUE(io->SetWorkingPlane(OdGePoint3d(), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0)));
    double angle = -1.0;
    int code = 0;
    Run([&](OdDbUserIO&) { code = io->ComputeAngleInUcs(QString(), nullptr, nullptr, angle, nullptr, QString(), nullptr); },
        {"0"});
    // Puts the plane back to the world axes before the results are checked.
    ASSERT_TRUE(io->SetWorkingPlane(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)));
    EXPECT_EQ(code, CHmUserIOImpl::kNormal);
    EXPECT_NEAR(angle, M_PI / 2.0, 1e-12);
}

} // namespace
