#pragma once

// ATTRIB: the value of an attribute in a block reference, a text under a
// tag. Attributes are sub-entities of the block reference: written after it
// and closed by SEQEND.

#include "drawing/OdDbText.h"

class OdDbAttributeDefinition;

class OdDbAttribute : public OdDbText
{
    ODRX_DECLARE_MEMBERS(OdDbAttribute);

public:
    static constexpr const char* kAttributeMarker = "AcDbAttribute";

    OdString tag() const;
    void setTag(const OdString& tag);
    bool isInvisible() const;
    void setInvisible(bool invisible);
    bool isConstant() const;
    bool isVerifiable() const;
    bool isPreset() const;
    OdUInt16 fieldLength() const;
    void setFieldLength(OdUInt16 length);

    // Takes the definition's text, tag, flags and common properties and
    // places the attribute where the block reference puts the definition.
    void setAttributeFromBlock(const OdDbAttributeDefinition* definition, const OdGeMatrix3d& blockTransform);
    // Moves the attribute with its block reference.
    void setAttributeFromBlock(const OdGeMatrix3d& blockTransform);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

protected:
    void verticalModeGroup(const char*& marker, int& code, int& occurrence) const override;
};
typedef OdSmartPtr<OdDbAttribute> OdDbAttributePtr;
