#pragma once

// The base of everything that can be drawn: database objects, and transient
// graphics that commands draw while they track the cursor. The display keeps
// a cache node per drawable (gsNode) that it invalidates when the drawable
// changes.

#include "drawing/OdRxObject.h"

struct OdDbStub;
class OdGsCache;
class OdGiWorldDraw;
class OdGiViewportDraw;
class OdGiDrawableTraits;

class OdGiDrawable : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdGiDrawable);

public:
    enum SetAttributesFlags {
        kDrawableNone = 0,
        kDrawableIsAnEntity = 1,
        kDrawableUsesNesting = 2,
        kDrawableIsCompoundObject = 4
    };

    // True for database objects, which have an id.
    virtual bool isPersistent() const { return false; }
    virtual OdDbStub* id() const { return nullptr; }

    virtual OdGsCache* gsNode() const { return m_gsNode; }
    virtual void setGsNode(OdGsCache* node) { m_gsNode = node; }

    // Default drawing does nothing; entities and transient graphics override.
    virtual OdUInt32 setAttributes(OdGiDrawableTraits* traits) const;
    virtual bool worldDraw(OdGiWorldDraw* worldDraw) const;
    virtual void viewportDraw(OdGiViewportDraw* viewportDraw) const;

private:
    OdGsCache* m_gsNode = nullptr;
};

typedef OdSmartPtr<OdGiDrawable> OdGiDrawablePtr;
