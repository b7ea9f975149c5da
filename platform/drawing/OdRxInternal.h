#pragma once

// Inside the library only: the run-time classes the library itself defines.
// They are registered together, on first use of any of them, so that they
// exist before any application code runs and need no rxInit.

#include "drawing/OdRxClass.h"

// X(class, parent class or None, Creatable or Abstract)
#define ODRX_CORE_CLASS_LIST(X)                                                                    \
    X(OdRxObject, None, Abstract)                                                                 \
    X(OdRxClass, OdRxObject, Abstract)                                                            \
    X(OdRxDictionary, OdRxObject, Creatable)                                                      \
    X(OdRxIterator, OdRxObject, Abstract)                                                         \
    X(OdRxDictionaryIterator, OdRxIterator, Abstract)                                             \
    X(OdErrorContext, OdRxObject, Creatable)                                                      \
    X(OdResBuf, OdRxObject, Creatable)                                                            \
    X(OdStreamBuf, OdRxObject, Abstract)                                                          \
    X(OdFlatMemStream, OdStreamBuf, Creatable)                                                    \
    X(OdMemoryStream, OdStreamBuf, Creatable)                                                     \
    X(OdFileBuf, OdStreamBuf, Creatable)                                                          \
    X(OdRdFileBuf, OdFileBuf, Creatable)                                                          \
    X(OdWrFileBuf, OdFileBuf, Creatable)                                                          \
    X(OdRxModule, OdRxObject, Abstract)                                                           \
    X(OdRxSystemServices, OdRxObject, Abstract)                                                   \
    X(OdBasicSystemServices, OdRxSystemServices, Creatable)                                       \
    X(OdRxDynamicLinker, OdRxObject, Abstract)

#define ODRX_CORE_DESC(ClassName) g_odrxCoreDesc_##ClassName
#define ODRX_DECLARE_CORE_DESC(ClassName, ParentName, Kind) extern OdRxClass* ODRX_CORE_DESC(ClassName);
ODRX_CORE_CLASS_LIST(ODRX_DECLARE_CORE_DESC)
#undef ODRX_DECLARE_CORE_DESC

namespace OdRxCore {
// Registers the library's classes and creates the process-wide dictionaries,
// once. Nothing it calls may ask a class for its desc().
void ensure();
} // namespace OdRxCore

#define ODRX_DEFINE_CORE_MEMBERS(ClassName)                                                        \
    OdRxClass* ClassName::desc()                                                                   \
    {                                                                                              \
        OdRxCore::ensure();                                                                        \
        return ODRX_CORE_DESC(ClassName);                                                          \
    }                                                                                              \
    ODRX_DEFINE_ISA_CAST(ClassName)
