#pragma once

// The application variables at their defaults, for tests that register the
// system variables to look at drawings rather than at the application.

#include "sysvars/CHmSavedSysVars.h"
#include "sysvars/HmSysVarTable.h"

class DefaultApplicationVariables : public CHmSavedSysVarsOwner
{
public:
    CHmAppSysVars& GetAppSysVars() override { return m_vars; }
    void SetSysVar(HmSysVarId, const CHmSysVarValue&) override {}
    CHmSysVarValue GetSysVar(HmSysVarId id) const override { return HmFindSysVarById(id)->Default(); }
    CHmString MapCommandVariableName(const CHmString& name) const override { return name; }

private:
    CHmAppSysVars m_vars;
};
