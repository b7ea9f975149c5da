// Overrules: which ones an entity's explode asks, in what order, how a call
// is passed on to the entity's own explode, and that removing an overrule or
// switching overruling off gives the entity its own behaviour back.

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbTransformOverrule.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records each call in a shared log; handles it (appending a marker line)
// or passes it on to the base, as the test decides.
class LoggingOverrule : public OdDbTransformOverrule
{
public:
    // What goes into the log, so that a test can read the order of calls from it.
    std::string name;
    // Borrowed from the test, and must be set before the first explode, which writes through it
    // unchecked.
    std::vector<std::string>* log = nullptr;
    bool handles = true;
    // Applies to everything until a test replaces it. It is consulted through isApplicable, before
    // explode is reached.
    std::function<bool(const OdRxObject*)> applies = [](const OdRxObject*) { return true; };

    bool isApplicable(const OdRxObject* subject) const override { return applies(subject); }
    // Logs before it decides, so a call that is only passed on leaves its name too. The base
    // version hands the call to the next overrule, or to the entity when none is left. Each
    // handled call adds exactly one piece, which lets tests tell by the count who answered.
    OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entitySet) override
    {
        log->push_back(name);
        if (!handles)
            return OdDbTransformOverrule::explode(entity, entitySet);
        entitySet.append(OdRxObjectPtr(OdDbLine::createObject().get()));
        return eOk;
    }
};

// An overrule of another kind: never asked for explode.
class OtherKindOverrule : public OdRxOverrule
{
public:
    // Mutable because isApplicable is const and still has to count its calls.
    mutable int asked = 0;
    bool isApplicable(const OdRxObject*) const override
    {
        ++asked;
        return true;
    }
};

// The registry and the overruling switch are global, so whatever a test leaves behind would reach
// the next one. The fixture therefore saves the switch, points its overrules at one shared log and
// undoes all registrations afterwards. GoogleTest builds a new fixture for each test, which also
// resets the handling flags and conditions.
class Overrule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before it is switched on, so that TearDown can put back what was there.
        wasOverruling = OdRxOverrule::isOverruling();
        OdRxOverrule::setIsOverruling(true);
        for (auto* o : {&first, &second, &onParent}) {
            o->log = &log;
        }
        first.name = "first";
        second.name = "second";
        onParent.name = "parent";
    }
    void TearDown() override
    {
        // Removes every pairing without knowing which the test made, relying on removal of an
        // unregistered overrule simply returning false. This has to happen before the fixture is
        // destroyed, because the overrules are its members and the registry would otherwise still
        // refer to them.
        for (LoggingOverrule* o : {&first, &second, &onParent}) {
            OdRxOverrule::removeOverrule(OdDbLine::desc(), o);
            OdRxOverrule::removeOverrule(OdDbEntity::desc(), o);
        }
        OdRxOverrule::removeOverrule(OdDbLine::desc(), &other);
        OdRxOverrule::setIsOverruling(wasOverruling);
    }

    // The result of exploding a line, with the log of the overrules asked.
    OdResult explodeLine(OdRxObjectPtrArray& pieces)
    {
        // Only the log is cleared. A caller that explodes twice and counts pieces has to clear the
        // array itself.
        log.clear();
        return line->explode(pieces);
    }

    bool wasOverruling = false;
    std::vector<std::string> log;
    OdStaticRxObject<LoggingOverrule> first;
    OdStaticRxObject<LoggingOverrule> second;
    OdStaticRxObject<LoggingOverrule> onParent;
    OdStaticRxObject<OtherKindOverrule> other;
    OdDbLinePtr line = OdDbLine::createObject();
};

TEST_F(Overrule, AnEntityWithoutOverrulesExplodesItself)
{
    // A line has no explode of its own.
    OdRxObjectPtrArray pieces;
    // This is the line's own answer, so later tests read eNotApplicable as a sign that the call
    // reached the entity.
    EXPECT_EQ(explodeLine(pieces), eNotApplicable);
    EXPECT_TRUE(pieces.isEmpty());
    EXPECT_FALSE(OdRxOverrule::hasOverrule(line.get(), OdDbTransformOverrule::desc()));
}

TEST_F(Overrule, TheOverruleIsAskedBeforeTheEntityAndRemovingItGivesTheEntityBack)
{
    ASSERT_TRUE(OdRxOverrule::addOverrule(OdDbLine::desc(), &first));
    EXPECT_TRUE(OdRxOverrule::hasOverrule(line.get(), OdDbTransformOverrule::desc()));
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // One piece is the marker line, since a line by itself yields none.
    EXPECT_EQ(pieces.size(), 1u);

    ASSERT_TRUE(OdRxOverrule::removeOverrule(OdDbLine::desc(), &first));
    pieces.clear();
    EXPECT_EQ(explodeLine(pieces), eNotApplicable);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(pieces.isEmpty());
    // Removing the last overrule leaves an empty list for the class.
    EXPECT_TRUE(OdRxOverrule::overrulesOf(OdDbLine::desc()).isEmpty());
}

TEST_F(Overrule, NothingIsOverruledWhileOverrulingIsOff)
{
    OdRxOverrule::addOverrule(OdDbLine::desc(), &first);
    OdRxOverrule::setIsOverruling(false);
    EXPECT_FALSE(OdRxOverrule::isOverruling());
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eNotApplicable);
    EXPECT_TRUE(log.empty());
    // The query follows the switch as well: it says no while overruling is off, although the
    // overrule is still registered.
    EXPECT_FALSE(OdRxOverrule::hasOverrule(line.get(), OdDbTransformOverrule::desc()));
    // Still registered: switching on again brings it back.
    OdRxOverrule::setIsOverruling(true);
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(Overrule, OverrulesOfAParentClassApplyToItsDescendantsAfterTheirOwn)
{
    OdRxOverrule::addOverrule(OdDbEntity::desc(), &onParent);
    OdRxOverrule::addOverrule(OdDbLine::desc(), &first);
    // Passes the call on, so the parent's overrule gets its turn and gives the eOk below. It was
    // registered first and is still asked second, so closeness of class goes before order of
    // registration.
    first.handles = false;
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "parent"}));

    // Another entity class hears only the parent's overrule.
    OdDbCirclePtr circle = OdDbCircle::createObject();
    // The circle is exploded directly, not through the helper, so the log needs clearing by hand.
    log.clear();
    pieces.clear();
    EXPECT_EQ(circle->explode(pieces), eOk);
    EXPECT_EQ(log, std::vector<std::string>{"parent"});
}

TEST_F(Overrule, TheBaseOperationPassesTheCallOnInOrderAndFinallyToTheEntity)
{
    // Added at the front unless asked otherwise.
    struct Case
    {
        // Passed as the last argument of addOverrule. False puts the second overrule in front of
        // the first, true puts it behind.
        bool secondAtLast;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{false, {"second", "first"}}, Case{true, {"first", "second"}}}) {
        SCOPED_TRACE(c.secondAtLast);
        OdRxOverrule::addOverrule(OdDbLine::desc(), &first);
        OdRxOverrule::addOverrule(OdDbLine::desc(), &second, c.secondAtLast);
        // With neither handling the call, both names are logged and the line's eNotApplicable
        // comes back through the chain.
        first.handles = second.handles = false;
        OdRxObjectPtrArray pieces;
        EXPECT_EQ(explodeLine(pieces), eNotApplicable) << "the line's own answer ends the chain";
        EXPECT_EQ(log, c.order);
        EXPECT_TRUE(pieces.isEmpty());

        // The first that handles the call ends it.
        first.handles = second.handles = true;
        EXPECT_EQ(explodeLine(pieces), eOk);
        // Only the front name appears, because an overrule that handles the call does not invoke
        // the base and so the next one is not reached.
        EXPECT_EQ(log, std::vector<std::string>{c.order.front()});
        // Both must go before the next pass. An overrule still registered would be refused by
        // addOverrule and keep its old place.
        OdRxOverrule::removeOverrule(OdDbLine::desc(), &first);
        OdRxOverrule::removeOverrule(OdDbLine::desc(), &second);
    }
}

TEST_F(Overrule, AnOverruleThatDoesNotApplyIsSkipped)
{
    // Both go to the back, so the first would be asked first. Its absence from the log then shows
    // that it was skipped, not merely that it came later.
    OdRxOverrule::addOverrule(OdDbLine::desc(), &first, true);
    OdRxOverrule::addOverrule(OdDbLine::desc(), &second, true);
    // Only lines that start away from the origin.
    first.applies = [](const OdRxObject* subject) {
        return !OdDbLine::cast(subject)->startPoint().isEqualTo(OdGePoint3d::kOrigin);
    };
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(log, std::vector<std::string>{"second"});

    // Only the line changes, not the registration. The condition is therefore evaluated at each
    // call, and the first overrule now handles it before the second is reached.
    line->setStartPoint(OdGePoint3d(1, 0, 0));
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}

TEST_F(Overrule, AnOverruleOfAnotherKindIsNotAskedToExplode)
{
    OdRxOverrule::addOverrule(OdDbLine::desc(), &other);
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eNotApplicable);
    // Zero shows that the kind is checked before the condition. It is read ahead of the
    // hasOverrule queries, so they cannot affect the count.
    EXPECT_EQ(other.asked, 0);
    // Asked for the base kind the registered overrule is found, and asked for the transform kind
    // it is not.
    EXPECT_TRUE(OdRxOverrule::hasOverrule(line.get(), OdRxOverrule::desc()));
    EXPECT_FALSE(OdRxOverrule::hasOverrule(line.get(), OdDbTransformOverrule::desc()));
}

TEST_F(Overrule, AddingAndRemovingReportWhetherAnythingChanged)
{
    EXPECT_TRUE(OdRxOverrule::addOverrule(OdDbLine::desc(), &first));
    // The refused second add leaves one entry, so the single removal further down is enough and
    // the one after it returns false.
    EXPECT_FALSE(OdRxOverrule::addOverrule(OdDbLine::desc(), &first)) << "registered once only";
    EXPECT_EQ(OdRxOverrule::overrulesOf(OdDbLine::desc()).size(), 1u);
    // A null class or a null overrule is turned down with false, not with an exception.
    EXPECT_FALSE(OdRxOverrule::addOverrule(nullptr, &first));
    EXPECT_FALSE(OdRxOverrule::addOverrule(OdDbLine::desc(), nullptr));
    // Removal needs the same class as registration: this overrule is registered for lines, not
    // circles.
    EXPECT_FALSE(OdRxOverrule::removeOverrule(OdDbCircle::desc(), &first));
    EXPECT_FALSE(OdRxOverrule::removeOverrule(OdDbLine::desc(), &second));
    EXPECT_TRUE(OdRxOverrule::removeOverrule(OdDbLine::desc(), &first));
    EXPECT_FALSE(OdRxOverrule::removeOverrule(OdDbLine::desc(), &first));
}

TEST_F(Overrule, TheRegistryHoldsAReferenceUntilTheOverruleIsRemoved)
{
    // Created on its own, not as a fixture member, so that its reference count can be followed: 1
    // from this pointer, 2 once registered, 1 again after removal.
    OdSmartPtr<LoggingOverrule> counted = OdRxObjectImpl<LoggingOverrule>::createObject();
    counted->log = &log;
    counted->name = "counted";
    OdRxOverrule::addOverrule(OdDbLine::desc(), counted.get());
    EXPECT_EQ(counted->numRefs(), 2u);
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(explodeLine(pieces), eOk);
    EXPECT_EQ(counted->numRefs(), 2u) << "asking it leaves no reference behind";
    // TearDown knows only the fixture's own overrules, so this one must be removed here, before
    // the log it points to is gone.
    OdRxOverrule::removeOverrule(OdDbLine::desc(), counted.get());
    EXPECT_EQ(counted->numRefs(), 1u);
}

TEST_F(Overrule, TheOverruleClassesAreRegisteredRunTimeClasses)
{
    ASSERT_NE(OdRxOverrule::desc(), nullptr);
    ASSERT_NE(OdDbTransformOverrule::desc(), nullptr);
    // Looking the class up by name must give the very same descriptor, since descriptors are
    // compared by address.
    EXPECT_EQ(odrxFindClass(OdString(u"OdRxOverrule")), OdRxOverrule::desc());
    EXPECT_TRUE(OdDbTransformOverrule::desc()->isDerivedFrom(OdRxOverrule::desc()));
    // The object is of a class derived in this test, yet it still counts as the library's
    // transform kind.
    EXPECT_TRUE(first.isKindOf(OdDbTransformOverrule::desc()));
}

} // namespace
