/*
 * Builds typed reads and writes on the virtual GetValue and SetValue, so name lookup and
 * conversion to the variable's kind stay with the implementer.
 */
#include "kernel/CHmAppVariables.h"

CHmAppVariables::~CHmAppVariables() = default;

int CHmAppVariables::GetInt(const OdString& name) const
{
    OdResBufPtr value = GetValue(name);
    if (value.isNull())
        return 0;
    switch (value->valueKind()) {
    case OdResBuf::kNoValue:
    case OdResBuf::kString:
        return 0;
    default:
        return value->getInt32();
    }
}

CHmString CHmAppVariables::GetString(const OdString& name) const
{
    OdResBufPtr value = GetValue(name);
    // Numbers are not turned into text: a 16-bit variable reads as empty here, just like a missing
    // one.
    if (value.isNull() || value->valueKind() != OdResBuf::kString)
        return CHmString();
    return CHmString(value->getString());
}

void CHmAppVariables::SetInt(const OdString& name, int value)
{
    // The buffer is 32-bit whatever the variable's kind; SetValue does the converting.
    OdResBufPtr buffer = OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(value));
    SetValue(name, buffer.get());
}

void CHmAppVariables::SetString(const OdString& name, const CHmString& value)
{
    OdResBufPtr buffer = OdResBuf::newRb(OdResBuf::kRtString, value.toOdString());
    SetValue(name, buffer.get());
}
