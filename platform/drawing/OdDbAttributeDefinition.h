#pragma once

// ATTDEF: a text in a block that asks for a value (prompt) stored under a tag
// in each block reference; its text is the default value.

#include "drawing/OdDbText.h"

class OdDbAttributeDefinition : public OdDbText
{
    ODRX_DECLARE_MEMBERS(OdDbAttributeDefinition);

public:
    static constexpr const char* kDefinitionMarker = "AcDbAttributeDefinition";

    OdString prompt() const;
    void setPrompt(const OdString& prompt);
    OdString tag() const;
    void setTag(const OdString& tag);
    bool isInvisible() const;
    void setInvisible(bool invisible);
    bool isConstant() const;
    void setConstant(bool constant);
    bool isVerifiable() const;
    void setVerifiable(bool verifiable);
    bool isPreset() const;
    void setPreset(bool preset);
    OdUInt16 fieldLength() const;
    void setFieldLength(OdUInt16 length);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;
    GroupOrder groupOrder(const QString& marker) const override;

protected:
    void verticalModeGroup(const char*& marker, int& code, int& occurrence) const override;

private:
    void setFlag(int bit, bool on);
};
typedef OdSmartPtr<OdDbAttributeDefinition> OdDbAttributeDefinitionPtr;
