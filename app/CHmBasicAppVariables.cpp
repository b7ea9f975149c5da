/*
 * Looks application variables up by name in the variable table and reads or writes them in the
 * host's store by id, converting between result buffers and typed values.
 */
#include "app/CHmBasicAppVariables.h"

#include "host/CHmHostAppServicesImpl.h"
#include "sysvars/HmSysVarResBuf.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdError.h"

namespace {

const CHmSysVarInfo* FindApplicationVariable(const OdString& name)
{
    // A variable that is in the table but not an application variable counts as unknown.
    const CHmSysVarInfo* info = HmFindSysVarByName(name);
    return info && info->IsApplicationVariable() ? info : nullptr;
}

} // namespace

CHmBasicAppVariables::CHmBasicAppVariables(CHmHostAppServicesImpl& host) : m_host(host) {}

OdResBufPtr CHmBasicAppVariables::GetValue(const OdString& name) const
{
    const CHmSysVarInfo* info = FindApplicationVariable(name);
    if (!info)
        return OdResBufPtr();
    return HmSysVarToResBuf(m_host.GetSysVar(info->id));
}

void CHmBasicAppVariables::SetValue(const OdString& name, const OdResBuf* value)
{
    const CHmSysVarInfo* info = FindApplicationVariable(name);
    if (!info || !value)
        throw OdError_InvalidSysvarValue(name);
    CHmSysVarValue typed;
    // Conversion comes before the store is touched, so a value that cannot be converted changes
    // nothing.
    if (!HmSysVarFromResBuf(info->type, value, nullptr, typed))
        throw OdError_InvalidSysvarValue(name);
    m_host.SetSysVar(info->id, typed);
}
