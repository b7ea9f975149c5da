#pragma once

// Overrules: objects that stand in for part of the behaviour of every object
// of a class.
//
// An overrule is registered for a class (addOverrule) and then applies to the
// objects of that class and of its descendants for which its applicability
// test (isApplicable) answers true. An operation that can be overruled asks
// the overrules of its kind before doing its own work: the first applicable
// one (those of the object's own class first, then those of its parents; in
// each class in the order they were added) gets the call. The base operations
// of each kind of overrule pass the call on to the next applicable overrule
// and, after the last, to the object's own behaviour, so an overrule that
// handles only some cases calls the base for the others.
//
// Nothing is overruled while overruling is switched off (setIsOverruling),
// which is how it starts.

#include "drawing/OdArray.h"
#include "drawing/OdRxObject.h"

class OdRxOverrule;
typedef OdSmartPtr<OdRxOverrule> OdRxOverrulePtr;
typedef OdArray<OdRxOverrulePtr> OdRxOverruleArray;

class OdRxOverrule : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdRxOverrule);

public:
    // Whether the overrule takes the operations of this object.
    virtual bool isApplicable(const OdRxObject* overruledSubject) const = 0;

    // Registers the overrule for the class, first among those of the class
    // unless addAtLast is set; it is held until removed. False for a null
    // argument or an overrule the class has already.
    static bool addOverrule(OdRxClass* rxClass, OdRxOverrule* overrule, bool addAtLast = false);
    // False when the overrule is not registered for the class.
    static bool removeOverrule(OdRxClass* rxClass, OdRxOverrule* overrule);

    static void setIsOverruling(bool isOverruling);
    static bool isOverruling();

    // Whether an overrule of that kind (overruleClass or a descendant) would
    // take an operation of the subject now: overruling on, registered for its
    // class or a parent, and applicable.
    static bool hasOverrule(const OdRxObject* subject, const OdRxClass* overruleClass);

    // The overrules of that kind that would take the subject's operations, in
    // the order they are asked; empty while overruling is off.
    static OdRxOverruleArray applicableOverrules(const OdRxObject* subject, const OdRxClass* overruleClass);
    // The applicable overrule of that kind asked after `after` (the first
    // when `after` is null), or null: the base operations pass calls on with it.
    static OdRxOverrulePtr nextOverrule(const OdRxObject* subject, const OdRxClass* overruleClass,
                                        const OdRxOverrule* after);

    // The overrules registered for exactly this class, in order.
    static OdRxOverruleArray overrulesOf(const OdRxClass* rxClass);
};
