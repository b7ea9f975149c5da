#pragma once

// The application variables that start-up, shutdown and the dialog folders
// use, kept until the variable subsystem's host services take their place.
// Setting a value takes a short set path: its kind is enforced, a value out
// of range is refused, an equal value changes nothing, and the editor's
// reactors hear the change before and after.

#include "kernel/CHmAppVariables.h"

#include <map>

class CHmBasicAppVariables : public CHmAppVariables
{
public:
    CHmBasicAppVariables();

    OdResBufPtr GetValue(const OdString& name) const override;
    void SetValue(const OdString& name, const OdResBuf* value) override;

private:
    enum Kind { kShort, kLong, kText };
    struct Variable
    {
        Kind kind = kShort;
        OdInt32 number = 0;
        OdString text;
        OdInt32 minimum = INT32_MIN;
        OdInt32 maximum = INT32_MAX;
    };

    // Upper-case name to variable.
    std::map<QString, Variable> m_variables;
};
