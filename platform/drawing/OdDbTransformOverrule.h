#pragma once

// The overrule of how entities break into simpler ones (explode). An
// overrule of this kind registered for an entity class is asked by
// OdDbEntity::explode before the entity's own explode; the base operation
// passes the call on (OdRxOverrule.h).

#include "drawing/OdDbEntity.h"
#include "drawing/OdRxOverrule.h"

class OdDbTransformOverrule : public OdRxOverrule
{
    ODRX_DECLARE_MEMBERS(OdDbTransformOverrule);

public:
    // Appends the entities that stand for the entity to entitySet. The base
    // asks the next applicable overrule, or the entity's own explode.
    virtual OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entitySet);
};
typedef OdSmartPtr<OdDbTransformOverrule> OdDbTransformOverrulePtr;
