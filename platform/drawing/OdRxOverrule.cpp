/*
 * Keeps a process-wide registry of overrules by run-time class and works out which of them apply
 * to an object. addOverrule and removeOverrule edit the list of one class, while
 * applicableOverrules gathers the lists along the subject's chain of parent classes and filters
 * them. hasOverrule and nextOverrule build on that result, so they share its order and its
 * dependence on the overruling switch, which is off at start. Turning the switch off hides the
 * registered overrules but does not remove them.
 */
#include "drawing/OdRxOverrule.h"

#include "drawing/OdRxLazyClass.h"

#include <algorithm>
#include <map>
#include <vector>

ODRX_DEFINE_LAZY_MEMBERS(OdRxOverrule, OdRxObject);

namespace {

struct Registry
{
    bool overruling = false;
    // Keyed by the class the overrules were added for; a class with none has
    // no entry, so that an empty registry means nothing is overruled.
    std::map<const OdRxClass*, std::vector<OdRxOverrulePtr>> byClass;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

bool OdRxOverrule::addOverrule(OdRxClass* rxClass, OdRxOverrule* overrule, bool addAtLast)
{
    if (!rxClass || !overrule)
        return false;
    // This creates the entry when the class has none. A duplicate can only be found in a list that
    // already has members, so the refusal below leaves no empty entry behind.
    std::vector<OdRxOverrulePtr>& list = registry().byClass[rxClass];
    const auto same = [overrule](const OdRxOverrulePtr& p) { return p.get() == overrule; };
    if (std::any_of(list.begin(), list.end(), same))
        return false;
    // Without addAtLast the newest comes first: adding P, then Q, then R with addAtLast gives Q,
    // P, R.
    if (addAtLast)
        list.push_back(OdRxOverrulePtr(overrule));
    else
        list.insert(list.begin(), OdRxOverrulePtr(overrule));
    return true;
}

bool OdRxOverrule::removeOverrule(OdRxClass* rxClass, OdRxOverrule* overrule)
{
    auto it = registry().byClass.find(rxClass);
    if (it == registry().byClass.end())
        return false;
    std::vector<OdRxOverrulePtr>& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [overrule](const OdRxOverrulePtr& p) { return p.get() == overrule; });
    if (found == list.end())
        return false;
    // Released after the registry no longer lists it: its destructor may
    // look at the registry.
    OdRxOverrulePtr removed = *found;
    list.erase(found);
    if (list.empty())
        registry().byClass.erase(it);
    return true;
}

void OdRxOverrule::setIsOverruling(bool isOverruling)
{
    registry().overruling = isOverruling;
}

bool OdRxOverrule::isOverruling()
{
    return registry().overruling;
}

OdRxOverruleArray OdRxOverrule::applicableOverrules(const OdRxObject* subject, const OdRxClass* overruleClass)
{
    OdRxOverruleArray found;
    if (!subject || !overruleClass || !registry().overruling || registry().byClass.empty())
        return found;
    // A snapshot: an overrule may add or remove overrules while it runs.
    std::vector<OdRxOverrulePtr> candidates;
    int depth = 0;
    // Overrules of the subject's own class come before those of its parents. The depth limit ends
    // the walk after 1024 classes, even if the parent chain never reaches null.
    for (const OdRxClass* c = subject->isA(); c && depth < 1024; c = c->myParent(), ++depth) {
        auto it = registry().byClass.find(c);
        if (it != registry().byClass.end())
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
    }
    for (const OdRxOverrulePtr& overrule : candidates)
        if (overrule->isKindOf(overruleClass) && overrule->isApplicable(subject))
            found.append(overrule);
    return found;
}

bool OdRxOverrule::hasOverrule(const OdRxObject* subject, const OdRxClass* overruleClass)
{
    return !applicableOverrules(subject, overruleClass).isEmpty();
}

OdRxOverrulePtr OdRxOverrule::nextOverrule(const OdRxObject* subject, const OdRxClass* overruleClass,
                                           const OdRxOverrule* after)
{
    const OdRxOverruleArray applicable = applicableOverrules(subject, overruleClass);
    if (!after)
        return applicable.isEmpty() ? OdRxOverrulePtr() : applicable[0];
    // Comparing i + 1 keeps the last element out of the search, as it has no successor, and copes
    // with an empty list. With three overrules, the second is found at i = 1 and index 2 is
    // returned; the third, or one that is not applicable, gives null.
    for (unsigned int i = 0; i + 1 < applicable.size(); ++i)
        if (applicable[i].get() == after)
            return applicable[i + 1];
    return OdRxOverrulePtr();
}

// Lists what was added for exactly this class, leaving out parent classes and ignoring the
// overruling switch.
OdRxOverruleArray OdRxOverrule::overrulesOf(const OdRxClass* rxClass)
{
    OdRxOverruleArray result;
    auto it = registry().byClass.find(rxClass);
    if (it != registry().byClass.end())
        for (const OdRxOverrulePtr& overrule : it->second)
            result.append(overrule);
    return result;
}
