/*
 * Passes an explode call along the chain of overrules: the entity asks the first one that applies,
 * the base operation asks the one after itself, and when none is left subExplode gives the
 * entity's own answer.
 */
#include "drawing/OdDbTransformOverrule.h"

#include "drawing/OdRxLazyClass.h"

ODRX_DEFINE_LAZY_MEMBERS(OdDbTransformOverrule, OdRxOverrule);

OdResult OdDbTransformOverrule::explode(const OdDbEntity* entity, OdRxObjectPtrArray& entitySet)
{
    OdRxOverrulePtr next = OdRxOverrule::nextOverrule(entity, OdDbTransformOverrule::desc(), this);
    if (!next.isNull())
        return static_cast<OdDbTransformOverrule*>(next.get())->explode(entity, entitySet);
    // subExplode and not explode, which would start again at the first overrule.
    return entity->subExplode(entitySet);
}

// ---- the entity's side ----

OdResult OdDbEntity::explode(OdRxObjectPtrArray& entitySet) const
{
    OdRxOverrulePtr first = OdRxOverrule::nextOverrule(this, OdDbTransformOverrule::desc(), nullptr);
    if (!first.isNull())
        return static_cast<OdDbTransformOverrule*>(first.get())->explode(this, entitySet);
    return subExplode(entitySet);
}

OdResult OdDbEntity::subExplode(OdRxObjectPtrArray&) const
{
    return eNotApplicable;
}
