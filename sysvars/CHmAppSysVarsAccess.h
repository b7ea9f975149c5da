#pragma once

// The application variable objects reached by identifier, with values in the
// variant form: what loading and saving a profile, and everything else that
// walks the table at run time, need without naming each member.
//
// These touch the object's value directly: no rule, no notification, no undo
// record. Changes that users make go through the host services' setters.

#include "sysvars/CHmSysVarHolders.h"
#include "sysvars/HmSysVarTypes.h"

// The value of the application variable (4131-4460, 4514-4567) into value;
// false, value untouched, for any other identifier.
bool HmReadAppSysVar(const CHmAppSysVars& vars, HmSysVarId id, CHmSysVarValue& value);

// Writes the value into the application variable's object; false, nothing
// written, for another identifier or a value of another type.
bool HmStoreAppSysVar(CHmAppSysVars& vars, HmSysVarId id, const CHmSysVarValue& value);

// The variable object of an identifier, for reading through a const holder.
template <HmSysVarId ID>
const OdStaticRxObject<CHmSysVariableOf<ID>>& HmAppSysVar(const CHmAppSysVars& vars)
{
    // Get only picks the member; it changes nothing.
    return const_cast<CHmAppSysVars&>(vars).Get<ID>();
}
