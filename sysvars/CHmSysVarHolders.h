#pragma once

// The variable objects as their holders keep them, generated from the table.
//
// CHmAppSysVars: every application variable, as the host services hold them:
// the library's registry settings (4514-4567) first, then the program's own
// (4131-4460), each in identifier order; destroyed in reverse.
// CHmDbSysVars: every per-drawing variable, as a drawing database holds them:
// the shadows (4461-4511) first, then the program's own (4098-4130).
//
// Members are named m_NAME (m_OSMODE, m_3DMSENSITIVITY); Get<ID>() reaches
// one by identifier and ForEach visits them all in member order.

#include "sysvars/CHmVariable.h"

#include "drawing/OdRxObjectImpl.h"

struct CHmAppSysVars
{
    CHmAppSysVars();
    ~CHmAppSysVars();
    CHmAppSysVars(const CHmAppSysVars&) = delete;
    CHmAppSysVars& operator=(const CHmAppSysVars&) = delete;

#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    OdStaticRxObject<CHmSysVariable<HmSysVar_##NAME, TYPE>> m_##NAME;
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_APP(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    OdStaticRxObject<CHmSysVariable<HmSysVar_##NAME, TYPE>> m_##NAME;
#include "kernel/HmSysVarTable.def"

    template <HmSysVarId ID>
    OdStaticRxObject<CHmSysVariableOf<ID>>& Get();

    // Calls f with every variable object, in member order.
    template <class F>
    void ForEach(F&& f)
    {
#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) f(m_##NAME);
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_APP(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) f(m_##NAME);
#include "kernel/HmSysVarTable.def"
    }
};

#define HM_SYSVAR_REG(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                 \
    template <>                                                                                    \
    inline OdStaticRxObject<CHmSysVariableOf<HmSysVar_##NAME>>& CHmAppSysVars::Get<HmSysVar_##NAME>() \
    {                                                                                              \
        return m_##NAME;                                                                           \
    }
#define HM_SYSVAR_APP HM_SYSVAR_REG
#include "kernel/HmSysVarTable.def"

struct CHmDbSysVars
{
    CHmDbSysVars();
    ~CHmDbSysVars();
    CHmDbSysVars(const CHmDbSysVars&) = delete;
    CHmDbSysVars& operator=(const CHmDbSysVars&) = delete;

#define HM_SYSVAR_SHADOW(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                              \
    OdStaticRxObject<CHmQuasiVariable<HmSysVar_##NAME, TYPE>> m_##NAME;
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_DB(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                                  \
    OdStaticRxObject<CHmVariable<HmSysVar_##NAME, TYPE>> m_##NAME;
#include "kernel/HmSysVarTable.def"

    // Calls f with every variable object, in member order.
    template <class F>
    void ForEach(F&& f)
    {
#define HM_SYSVAR_SHADOW(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) f(m_##NAME);
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_DB(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) f(m_##NAME);
#include "kernel/HmSysVarTable.def"
    }
};
