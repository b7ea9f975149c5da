#pragma once

// The application variables by name (kernel/CHmAppVariables.h), answered by
// the host services' variable store: one store for the whole program, so a
// value set here is what the host services' typed getters read, and a value
// set through them is what is read here.
//
// Names are those of the variable table (any letter case) whose variables
// the host services keep: the application variables and the drawing
// library's registry settings. A value is converted to the variable's type
// and takes the host services' set path (rule, notifications, undo record);
// a value of the wrong kind (text for a number or the reverse), out of the
// type's range, or refused by the variable's rule raises
// OdError_InvalidSysvarValue with the name, as does an unknown name.

#include "kernel/CHmAppVariables.h"

class CHmHostAppServicesImpl;

class CHmBasicAppVariables : public CHmAppVariables
{
public:
    // host: borrowed; it must outlive this object.
    explicit CHmBasicAppVariables(CHmHostAppServicesImpl& host);

    OdResBufPtr GetValue(const OdString& name) const override;
    void SetValue(const OdString& name, const OdResBuf* value) override;

private:
    CHmHostAppServicesImpl& m_host;
};
