#pragma once

// Inside the host-services and variable-dictionary sources only: run-time
// classes that register themselves on first use, so that they exist before
// any application code asks for them and need no start-up call. rxUninit()
// removes such a class; the next desc() registers it again.

#include "drawing/OdRxClass.h"

#define ODDB_HB_DEFINE_MEMBERS(ClassName, ParentName, PseudoConstructor)                           \
    static OdRxClass* g_hbDesc_##ClassName = nullptr;                                              \
    OdRxClass* ClassName::desc()                                                                   \
    {                                                                                              \
        if (!g_hbDesc_##ClassName)                                                                 \
            ClassName::rxInit();                                                                   \
        return g_hbDesc_##ClassName;                                                               \
    }                                                                                              \
    OdRxClass* ClassName::isA() const { return ClassName::desc(); }                                \
    OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object)                                \
    {                                                                                              \
        return odrxCastTo<ClassName>(object);                                                      \
    }                                                                                              \
    OdSmartPtr<ClassName> ClassName::createObject()                                                \
    {                                                                                              \
        return odrxCreateInstance<ClassName>(ClassName::desc());                                   \
    }                                                                                              \
    void ClassName::rxInit()                                                                       \
    {                                                                                              \
        g_hbDesc_##ClassName =                                                                     \
            ::newOdRxClass(OdString(#ClassName), ParentName::desc(), PseudoConstructor);           \
    }                                                                                              \
    void ClassName::rxUninit()                                                                     \
    {                                                                                              \
        ::deleteOdRxClass(g_hbDesc_##ClassName);                                                   \
        g_hbDesc_##ClassName = nullptr;                                                            \
    }
