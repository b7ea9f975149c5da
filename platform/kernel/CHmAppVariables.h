#pragma once

// The application-level system variables by name, as the start-up, the
// dialog folders and the command modules read and set them. The variable
// subsystem's host services answer it; a value set here takes the variable's
// set path (validation, notifications).

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

class CHmAppVariables
{
public:
    virtual ~CHmAppVariables();

    // The value in a result buffer of its kind (5003 16-bit, 5010 32-bit,
    // 5001 real, 5005 text); null for a name that is no application variable.
    // Names compare without regard to case.
    virtual OdResBufPtr GetValue(const OdString& name) const = 0;
    // Converts the value to the variable's kind and stores it; raises
    // OdError_InvalidSysvarValue for an unknown name or a refused value.
    virtual void SetValue(const OdString& name, const OdResBuf* value) = 0;

    // Typed forms: a missing variable reads as 0 or empty text.
    int GetInt(const OdString& name) const;
    CHmString GetString(const OdString& name) const;
    void SetInt(const OdString& name, int value);
    void SetString(const OdString& name, const CHmString& value);
};
