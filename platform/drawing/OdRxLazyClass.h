#pragma once

// Run-time classes of the library that are not part of the database's class
// list: each is entered in the class dictionary when its source is linked in
// (and at the latest on the first desc()), and stays there for the process.
//
// In the class body:     ODRX_DECLARE_MEMBERS(MyClass);
// In its source file:    ODRX_DEFINE_LAZY_MEMBERS(MyClass, ParentClass)
//                   or:  ODRX_DEFINE_LAZY_MEMBERS_EX(MyClass, ParentClass, pseudoConstructor)
//
// rxUninit removes the class; the next desc() enters it again.

#include "drawing/OdRxClass.h"

#define ODRX_DEFINE_LAZY_MEMBERS(ClassName, ParentName) ODRX_DEFINE_LAZY_MEMBERS_EX(ClassName, ParentName, nullptr)

#define ODRX_DEFINE_LAZY_MEMBERS_EX(ClassName, ParentName, PseudoConstructor)                      \
    static OdRxClass* g_odrxLazyDesc_##ClassName = nullptr;                                        \
    OdRxClass* ClassName::desc()                                                                   \
    {                                                                                              \
        if (!g_odrxLazyDesc_##ClassName)                                                           \
            ClassName::rxInit();                                                                   \
        return g_odrxLazyDesc_##ClassName;                                                         \
    }                                                                                              \
    ODRX_DEFINE_ISA_CAST(ClassName)                                                                \
    OdSmartPtr<ClassName> ClassName::createObject()                                                \
    {                                                                                              \
        return odrxCreateInstance<ClassName>(desc());                                              \
    }                                                                                              \
    void ClassName::rxInit()                                                                       \
    {                                                                                              \
        g_odrxLazyDesc_##ClassName =                                                               \
            ::newOdRxClass(OdString(#ClassName), ParentName::desc(), PseudoConstructor);           \
    }                                                                                              \
    void ClassName::rxUninit()                                                                     \
    {                                                                                              \
        ::deleteOdRxClass(g_odrxLazyDesc_##ClassName);                                             \
        g_odrxLazyDesc_##ClassName = nullptr;                                                      \
    }                                                                                              \
    static const struct OdRxLazyRegistrar_##ClassName                                              \
    {                                                                                              \
        OdRxLazyRegistrar_##ClassName() { ClassName::desc(); }                                     \
    } g_odrxLazyRegistrar_##ClassName
