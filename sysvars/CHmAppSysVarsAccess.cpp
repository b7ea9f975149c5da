/*
 * Gives run-time access by identifier to the members of the variable holder: each function expands
 * the variable table into a switch with one case per row, one copying the member out and the other
 * writing it.
 */
#include "sysvars/CHmAppSysVarsAccess.h"

bool HmReadAppSysVar(const CHmAppSysVars& vars, HmSysVarId id, CHmSysVarValue& value)
{
    switch (id) {
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    case HmSysVar_##NAME:                                                                          \
        value.emplace<TYPE>(vars.m_##NAME.value);                                                  \
        return true;
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"
    default:
        return false;
    }
}

bool HmStoreAppSysVar(CHmAppSysVars& vars, HmSysVarId id, const CHmSysVarValue& value)
{
    switch (id) {
// The value must hold exactly the variable's type, as get_if converts nothing: an OdInt32 of 5
// offered to an OdInt16 variable returns false and leaves the member as it was.
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    case HmSysVar_##NAME:                                                                          \
        if (const TYPE* typed = std::get_if<TYPE>(&value)) {                                      \
            vars.m_##NAME.value = *typed;                                                          \
            return true;                                                                           \
        }                                                                                          \
        return false;
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"
    default:
        return false;
    }
}
