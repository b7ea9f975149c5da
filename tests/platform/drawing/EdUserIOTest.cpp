/*
 * Covers the input side of commands: parsing and matching keywords, the queue of prepared answers
 * that stands in for a user, and selection sets. In the queue tests the answers are lined up first
 * and then consumed by requests one at a time, so the expectations hold only in the written order.
 * A request either returns a value or throws, and the fixture turns both into text that can be
 * compared. The selection tests check members, their order, the method stored with each and
 * iterators that outlast a change.
 */
#include "EdTestSupport.h"

#include "drawing/OdEdQueuedUserIO.h"
#include "drawing/OdError.h"

#include <cmath>
#include <functional>

namespace {

// Flattens each pair to "global/local", so that a whole list can be compared at once.
std::vector<std::string> pairsOf(const char* keywords)
{
    std::vector<std::string> result;
    for (const OdEdKeywordPair& pair : odedParseKeywords(keywords))
        result.push_back(RecordingReactor::str(pair.globalName) + "/" + RecordingReactor::str(pair.localName));
    return result;
}

// Distinct numbers give distinct ids: 1 gives 16 and 2 gives 32. The tests start at 1, which keeps
// these ids apart from the null id.
OdDbObjectId idOf(OdUInt64 n)
{
    return OdDbObjectId::fromOldId(n * 16);
}

// Keeps the points it is told and draws nothing, so a test can see what a request reported to its
// tracker.
class RecordingPointTracker : public OdEdPointTracker
{
public:
    int addDrawables(OdGsView*) override { return 0; }
    void removeDrawables(OdGsView*) override {}
    void setValue(const OdGePoint3d& value) override { values.push_back(value); }
    std::vector<OdGePoint3d> values;
};

} // namespace

TEST(EdKeywords, AKeywordStringGivesGlobalAndLocalNames)
{
    struct Case
    {
        const char* keywords;
        std::vector<std::string> expected;
    };
    // A lone underscore separates local names from global ones, which are paired by position.
    // Without it each global name is the local one with an underscore in front. In "Yes _No" the
    // underscore is attached to the first global name and separates just as well. Two local names
    // against one global name give no keywords at all.
    const Case cases[] = {
        {"Yes No", {"_Yes/Yes", "_No/No"}},
        {"  Yes   No ", {"_Yes/Yes", "_No/No"}},
        {"Ja Nein _ Yes No", {"_Yes/Ja", "_No/Nein"}},
        {"Yes _No", {"_No/Yes"}},
        {"A B _ C", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        EXPECT_EQ(c.expected, pairsOf(c.keywords));
    }

    const std::vector<OdEdKeywordPair> list = odedParseKeywords("Ja Nein _ Yes No");
    // The index is the keyword's position in the list, whichever name was typed. "no" matches the
    // global name _No without its underscore, although the local name at that position is Nein.
    EXPECT_EQ(0, odedFindKeyword(list, "ja"));
    EXPECT_EQ(1, odedFindKeyword(list, "_NO"));
    EXPECT_EQ(1, odedFindKeyword(list, "no"));
    EXPECT_EQ(1, odedFindKeyword(list, "N")); // the local name's abbreviation
    EXPECT_EQ(-1, odedFindKeyword(list, ""));

    // Abbreviations as the interactive prompts take them, the "_" form of a
    // capitals-only global name by its local name's capitals.
    const std::vector<OdEdKeywordPair> layer = odedParseKeywords("? Make Set LAyer LType ltScale _? MAKE SET LAYER LTYPE LTSCALE");
    // Positions count from 0 at "?". LA reaches the capitals of LAyer at 3 and LT those of LType
    // at 4, while "_lts" goes as far as the capital of ltScale at 5. A single L stops short of all
    // three and gives -1.
    const std::pair<const char*, int> typed[] = {{"_M", 1},  {"m", 1},   {"_Make", 1}, {"_LA", 3}, {"LT", 4},
                                                 {"_lts", 5}, {"_L", -1}, {"L", -1},    {"_X", -1}};
    for (const auto& [text, index] : typed) {
        SCOPED_TRACE(text);
        EXPECT_EQ(index, odedFindKeyword(layer, OdString(text)));
    }
}

class EdQueuedUserIOTest : public EdFixture
{
protected:
    void SetUp() override
    {
        EdFixture::SetUp();
        io = OdEdQueuedUserIO::createObject();
    }
    // The queue is released while the editor is still up, the reverse of the order in SetUp.
    void TearDown() override
    {
        io = nullptr;
        EdFixture::TearDown();
    }

    // Runs the request and gives what came out: a value, "keyword <index> <name>",
    // "cancel" or "error <text>".
    template <class Request>
    std::string outcome(Request request)
    {
        // Cancel and keyword are caught ahead of OdError, whose handler would also take types
        // derived from it. Other exceptions pass through and fail the test.
        try {
            return request();
        } catch (const OdEdCancel&) {
            return "cancel";
        } catch (const OdEdKeyword& e) {
            return "keyword " + std::to_string(e.keywordIndex()) + " " + RecordingReactor::str(e.keyword());
        } catch (const OdError& e) {
            return "error " + RecordingReactor::str(e.description());
        }
    }

    // Requests go through the interface, as commands make them.
    OdDbUserIO* ui() const { return io.get(); }

    OdEdQueuedUserIOPtr io;
};

TEST_F(EdQueuedUserIOTest, KeywordsCancelAndMismatchesRaiseWhatTheRequestsRaise)
{
    const OdString keywords = "Undo Close";
    // The ten entries queued here answer the requests below strictly in order. An entry is used up
    // even when it does not fit its request, so adding or dropping one shifts the outcomes after
    // it.
    io->addText("close").addText("undo").addText("Sideways").addEnter().addEnter();
    io->addText("cLoSe").addCancel().addPoint(OdGePoint3d(1, 2, 3)).addText("plain").addText("u");

    const auto keyword = [&](int defaultIndex) {
        // The index is captured by value because the parameter is gone by the time the returned
        // lambda runs.
        return [&, defaultIndex] { return std::to_string(ui()->getKeyword("Option", keywords, defaultIndex)); };
    };
    const auto integer = [&] { return std::to_string(ui()->getInt("Count", 0, 7, keywords)); };
    const auto text = [&] { return RecordingReactor::str(ui()->getString("Name", 0, "dflt", keywords)); };

    // getKeyword returns the index of a keyword, whereas the other requests throw it as an
    // exception. The same kind of answer thus gives "1" here and "keyword 0 _Undo" on the next
    // line.
    EXPECT_EQ("1", outcome(keyword(-1)));
    EXPECT_EQ("keyword 0 _Undo", outcome(integer));
    // "Sideways" is no keyword, and the valid default at 0 does not help: a default answers Enter,
    // not a wrong text.
    EXPECT_EQ("error error in getKeyword()", outcome(keyword(0)));
    EXPECT_EQ("1", outcome(keyword(1)));  // Enter gives the default keyword
    // Two keywords allow the defaults 0 and 1, so 2 counts as none.
    EXPECT_EQ("-1", outcome(keyword(2))); // a default out of range gives none
    EXPECT_EQ("keyword 1 _Close", outcome(text));
    EXPECT_EQ("cancel", outcome(integer));
    EXPECT_EQ("error error in getInt()", outcome(integer));
    EXPECT_EQ("plain", outcome(text));
    // The text "u" could abbreviate Undo, but this request passes no keywords and a text is no
    // number.
    EXPECT_EQ("error error in getReal()", outcome([&] { return std::to_string(ui()->getReal("Real")); }));
    EXPECT_EQ("cancel", outcome(integer)); // the queue is empty

    // Ten answers and one request on the empty queue: a prompt is recorded for each, whether or
    // not it succeeded.
    EXPECT_EQ(11u, io->prompts().size());
    EXPECT_EQ("Option", RecordingReactor::str(io->prompts().front()));
}

TEST_F(EdQueuedUserIOTest, CommandNamesAndAnswersShareOneQueue)
{
    // A list of commands read from one queue: each name is taken between
    // requests, each command's answers follow it, anything else between
    // commands is dropped.
    io->addText("LINE").addInt(4).addEnter().addText("CIRCLE").addText("r");
    OdString name;
    // Takes the next entry only if it is a text; an entry of another kind is removed and false
    // returned.
    ASSERT_TRUE(io->takeText(name));
    EXPECT_EQ("LINE", RecordingReactor::str(name));
    EXPECT_EQ("4", outcome([&] { return std::to_string(ui()->getInt("Count")); }));
    // One call drops one entry, so a caller has to try again, as the next line does, and cannot
    // take false for the end of the queue.
    EXPECT_FALSE(io->takeText(name)); // the Enter is dropped
    ASSERT_TRUE(io->takeText(name));
    EXPECT_EQ("CIRCLE", RecordingReactor::str(name));
    EXPECT_EQ("r", outcome([&] { return RecordingReactor::str(ui()->getString("Name")); }));
    EXPECT_EQ(0u, io->pendingCount());
    EXPECT_FALSE(io->takeText(name));
    EXPECT_EQ("CIRCLE", RecordingReactor::str(name)); // untouched on an empty queue
}

TEST_F(EdQueuedUserIOTest, EnterGivesEachRequestsDefault)
{
    // One Enter for each of the seven requests below.
    for (int i = 0; i < 7; ++i)
        io->addEnter();
    const OdGePoint3d base(4, 5, 6);
    OdStaticRxObject<RecordingPointTracker> tracker;

    EXPECT_EQ(7, ui()->getInt("i", 0, 7));
    EXPECT_DOUBLE_EQ(2.5, ui()->getDist("d", 0, 2.5));
    EXPECT_EQ("dflt", RecordingReactor::str(ui()->getString("s", 0, "dflt")));
    EXPECT_EQ("a.dxf", RecordingReactor::str(ui()->getFilePath("f", 0, "Open", "dxf", "a.dxf")));
    // The base point serves as the default and is also what the tracker is told.
    EXPECT_EQ(4.0, ui()->getPoint("p", 0, &base, OdString(), &tracker).x);
    EXPECT_EQ(0.0, ui()->getPoint("p").x); // no default: the origin
    EXPECT_EQ(0u, ui()->select("s")->numEntities());
    // The second point request had no tracker, so one value is recorded; the check on z shows that
    // the full point was passed on.
    ASSERT_EQ(1u, tracker.values.size());
    EXPECT_EQ(6.0, tracker.values.front().z);
}

TEST_F(EdQueuedUserIOTest, ValuesOfTheRequestsKindAreReturned)
{
    OdDbObjectIdArray ids;
    ids.push_back(idOf(1));
    ids.push_back(idOf(2));
    // Of six entries each one answers a single request below, and the order of the two has to
    // agree.
    io->addInt(3).addInt(4).addReal(0.5).addPoint(OdGePoint3d(1, 2, 0)).addSelection(ids).addText("C:/a b.dxf");

    EXPECT_EQ(3, ui()->getInt("i"));
    // The queued integer 4 is widened to 4.0; the reverse, a real for an integer request, is not
    // tried here.
    EXPECT_DOUBLE_EQ(4.0, ui()->getAngle("a")); // an integer answers a real request
    EXPECT_DOUBLE_EQ(0.5, ui()->getReal("r"));
    EXPECT_EQ(2.0, ui()->getPoint("p").y);
    OdDbSelectionSetPtr selection = ui()->select("objects");
    EXPECT_EQ(2u, selection->numEntities());
    EXPECT_TRUE(selection->isMember(idOf(2)));
    // A blank does not end the text, so a path with spaces arrives whole.
    EXPECT_EQ("C:/a b.dxf", RecordingReactor::str(ui()->getFilePath("file")));
    EXPECT_EQ(0u, io->pendingCount());

    // Messages are collected apart from the answers and wait for no input.
    io->putString("one");
    io->putString("two");
    EXPECT_EQ(2u, io->output().size());
}

TEST_F(EdQueuedUserIOTest, RequestsFromABasePointMeasureAPointFromIt)
{
    const OdGePoint3d base(1, 1, 0);
    io->addPoint(OdGePoint3d(4, 5, 0)).addReal(2.5).addEnter();
    io->addPoint(OdGePoint3d(1, 3, 0)).addEnter().addPoint(OdGePoint3d(7, 8, 0)).addPoint(OdGePoint3d(1, 1, 0));

    // From (1,1) to (4,5) is 3 across and 4 up, hence 5. A queued number is taken as the distance
    // itself, and Enter gives the default of 9.
    EXPECT_DOUBLE_EQ(5.0, ui()->getDistFrom(base, "radius"));
    EXPECT_DOUBLE_EQ(2.5, ui()->getDistFrom(base, "radius"));
    EXPECT_DOUBLE_EQ(9.0, ui()->getDistFrom(base, "radius", 0, 9.0));
    // The point (1,3) lies straight above the base, so the angle is a quarter turn in radians.
    EXPECT_DOUBLE_EQ(M_PI / 2, ui()->getAngleFrom(base, "angle"));
    EXPECT_DOUBLE_EQ(0.25, ui()->getAngleFrom(base, "angle", 0, 0.25));
    // A point from a base point is the point given; without one a point
    // answers no distance.
    EXPECT_EQ(8.0, ui()->getPointFrom(base, "to").y);
    EXPECT_EQ("error error in getDist()", outcome([&] { return std::to_string(ui()->getDist("d")); }));
}

TEST_F(EdQueuedUserIOTest, ACommandContextHandsOutTheUserInputAsBothInterfaces)
{
    OdDbCommandContextPtr context = OdDbCommandContext::createObject(io);
    // The two interfaces are different base classes of one object and may have different
    // addresses, so each is compared through a cast to its own type.
    EXPECT_EQ(static_cast<OdEdUserIO*>(io.get()), context->userIO());
    EXPECT_EQ(static_cast<OdDbUserIO*>(io.get()), context->dbUserIO());
    // One reference belongs to the fixture and the other to the context.
    EXPECT_EQ(2u, io->numRefs()); // the context keeps the user input alive
}

class EdSelectionSetTest : public EdFixture
{
};

TEST_F(EdSelectionSetTest, MembersKeepTheirOrderAndMethodThroughAppendAndRemove)
{
    OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(nullptr);
    OdDbSelectionMethodPtr window = OdDbSelectionMethod::createObject(OdDbSelectionMethod::kByWindow);
    // Only the third member gets a method, so the checks can tell a stored method from none.
    for (OdUInt64 n = 1; n <= 5; ++n)
        set->append(idOf(n), n == 3 ? window.get() : nullptr);
    // This call passes no method, and the one already stored must not be wiped by it.
    set->append(idOf(3)); // a member already: nothing changes
    EXPECT_EQ(5u, set->numEntities());
    EXPECT_EQ(OdDbSelectionMethod::kByWindow, set->method(idOf(3))->mode());
    EXPECT_TRUE(set->method(idOf(2)).isNull());

    // Taken while the set still has five members, to be walked after the removals.
    OdSelectionSetIteratorPtr before = set->newIterator();
    set->remove(idOf(2));
    OdDbObjectIdArray pair;
    pair.push_back(idOf(4));
    pair.push_back(idOf(9)); // no member
    // Removes 4 and passes over 9, which was never in the set.
    set->remove(pair);

    // The gaps close and the order stays: 1, 3, 5. The members behind a gap have moved up, so the
    // lookups that follow also show that they are still found by id.
    const OdDbObjectIdArray left = set->objectIdArray();
    ASSERT_EQ(3u, left.size());
    EXPECT_EQ(idOf(1), left[0]);
    EXPECT_EQ(idOf(3), left[1]);
    EXPECT_EQ(idOf(5), left[2]);
    EXPECT_FALSE(set->isMember(idOf(4)));
    EXPECT_TRUE(set->isMember(idOf(5)));
    EXPECT_EQ(OdDbSelectionMethod::kByWindow, set->method(idOf(3))->mode());

    int walked = 0;
    for (; !before->done(); before->next())
        ++walked;
    EXPECT_EQ(5, walked); // the iterator walks the set as it was

    // A null id is an error, unlike a repeated one, which is ignored.
    EXPECT_THROW(set->append(OdDbObjectId()), OdError);
    set->clear();
    EXPECT_EQ(0u, set->numEntities());
    EXPECT_FALSE(set->isMember(idOf(1)));
}

// A set made of distinct ids at once, one filled by one array and one filled
// id by id answer every question alike, also after further changes.
TEST_F(EdSelectionSetTest, SetsMadeAtOnceAnswerAsSetsFilledOneByOne)
{
    // Deliberately unsorted, so that a set which sorted its members would not pass for one that
    // keeps their order.
    OdDbObjectIdArray ids;
    for (OdUInt64 n : {7, 3, 9, 1, 4})
        ids.push_back(idOf(n));
    OdDbObjectIdArray withRepeats = ids;
    withRepeats.push_back(idOf(3));
    withRepeats.push_back(idOf(9));
    // The array now reads 7, 3, 7, 9, 1, 4, 3, 9. Keeping the first occurrence of each id gives 7,
    // 3, 9, 1, 4 again, the order of the other two sets.
    withRepeats.insertAt(2, idOf(7));
    OdDbSelectionMethodPtr window = OdDbSelectionMethod::createObject(OdDbSelectionMethod::kByWindow);
    OdDbObjectIdArray pair;
    pair.push_back(idOf(9));
    // 9 is a member and 8 is not, so the removal of the pair mixes a hit and a miss.
    pair.push_back(idOf(8));
    struct Case
    {
        const char* what;
        std::function<void(OdDbSelectionSet&)> change;
    };
    // Each change is applied to fresh sets, so no row depends on the one before it.
    const Case cases[] = {
        {"nothing", [](OdDbSelectionSet&) {}},
        {"one more with a method", [&](OdDbSelectionSet& set) { set.append(idOf(5), window.get()); }},
        {"a member again", [](OdDbSelectionSet& set) { set.append(idOf(1)); }},
        {"one removed", [](OdDbSelectionSet& set) { set.remove(idOf(3)); }},
        {"a pair removed", [&](OdDbSelectionSet& set) { set.remove(pair); }},
        {"cleared and one added", [](OdDbSelectionSet& set) {
             set.clear();
             set.append(idOf(2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OdDbSelectionSetPtr oneByOne = OdDbSelectionSet::createObject(nullptr);
        for (const OdDbObjectId& id : ids)
            oneByOne->append(id);
        OdDbSelectionSetPtr atOnce = OdDbSelectionSet::createObject(nullptr, ids);
        OdDbSelectionSetPtr byArray = OdDbSelectionSet::createObject(nullptr);
        byArray->append(withRepeats);
        // Made before the change, on the set that received its ids at once.
        OdSelectionSetIteratorPtr before = atOnce->newIterator();
        for (OdDbSelectionSet* set : {oneByOne.get(), atOnce.get(), byArray.get()})
            c.change(*set);
        // The set filled id by id is the reference for the other two.
        for (OdDbSelectionSet* set : {atOnce.get(), byArray.get()}) {
            EXPECT_EQ(set->objectIdArray(), oneByOne->objectIdArray());
            EXPECT_EQ(set->numEntities(), oneByOne->numEntities());
            // The range from 1 to 9 takes in all original members, the ids that the changes add
            // and some that are never members. For those the answers must agree as well.
            for (OdUInt64 n = 1; n <= 9; ++n) {
                EXPECT_EQ(set->isMember(idOf(n)), oneByOne->isMember(idOf(n))) << n;
                // Compared by pointer: either both sets have no method for the id or both hold the
                // same object.
                EXPECT_EQ(set->method(idOf(n)).get(), oneByOne->method(idOf(n)).get()) << n;
            }
            OdDbObjectIdArray walked;
            for (OdSelectionSetIteratorPtr it = set->newIterator(); !it->done(); it->next()) {
                walked.push_back(it->objectId());
                EXPECT_EQ(it->method().get(), oneByOne->method(it->objectId()).get());
            }
            EXPECT_EQ(walked, oneByOne->objectIdArray());
        }
        // An iterator made before the change walks the set as it was.
        OdDbObjectIdArray walked;
        for (; !before->done(); before->next())
            walked.push_back(before->objectId());
        // The row that clears the set is the hardest one here: its iterator must still deliver all
        // five ids in order.
        EXPECT_EQ(walked, ids);
    }
    // A null id in an array is refused as one appended alone.
    OdDbObjectIdArray withNull = ids;
    // Put at the end, behind five valid ids, so the whole array has to be checked and not just its
    // start.
    withNull.push_back(OdDbObjectId());
    OdDbSelectionSetPtr refusing = OdDbSelectionSet::createObject(nullptr);
    EXPECT_THROW(refusing->append(withNull), OdError);
}
