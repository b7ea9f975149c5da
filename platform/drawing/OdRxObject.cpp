/*
 * Implements the root object's default operations and builds the process-wide state that the
 * run-time type system rests on. The first desc() of a library class, or the first request for a
 * dictionary, reaches core(), which creates the dictionaries, enters the library's classes and
 * stores each one in its descriptor variable. From then on queryX, x, clone and isKindOf work
 * through the class that isA() returns.
 */
#include "drawing/OdRxObject.h"

#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxDynamicLinker.h"
#include "drawing/OdRxInternal.h"
#include "drawing/OdRxSystemServices.h"

// Null is a constant initialiser, set before any static constructor runs, so it cannot wipe a
// descriptor that an early desc() has already stored.
#define ODRX_DEFINE_CORE_DESC(ClassName, ParentName, Kind) OdRxClass* ODRX_CORE_DESC(ClassName) = nullptr;
ODRX_CORE_CLASS_LIST(ODRX_DEFINE_CORE_DESC)
#undef ODRX_DEFINE_CORE_DESC

namespace {

// Never destroyed: objects elsewhere may still release references into these
// dictionaries while static objects are destroyed at process exit.
struct Core
{
    OdRxDictionary* sysRegistry = nullptr;
    OdRxDictionary* classDictionary = nullptr;
    OdRxDictionary* serviceDictionary = nullptr;
};

OdRxClass* makeCoreClass(OdRxDictionary* classDictionary, const char* name, OdRxClass* parent,
                         OdPseudoConstructorType constructor)
{
    OdRxClass::Description description;
    description.name = OdString(name);
    description.parent = parent;
    description.constructor = constructor;
    // The count starts at 1 for the creator. The release below gives that reference up, so the raw
    // pointer returned stays valid only as long as the dictionary entry does.
    OdRxClass* rxClass = new OdRxObjectImpl<OdRxClass>(description);
    classDictionary->putAt(description.name, rxClass);
    rxClass->release(); // the dictionary keeps it
    return rxClass;
}

Core* buildCore()
{
    Core* core = new Core;
    core->sysRegistry = new OdRxObjectImpl<OdRxDictionary>();
    core->classDictionary = new OdRxObjectImpl<OdRxDictionary>();
    core->serviceDictionary = new OdRxObjectImpl<OdRxDictionary>();

// The parent's descriptor is read as each entry runs, so a parent must stand before its children
// in the class list, or they get a null parent. OdRdFileBuf, for instance, passes the descriptor
// of OdFileBuf and a pseudo-constructor that makes an OdRdFileBuf.
#define ODRX_REGISTER_CORE_CLASS(ClassName, ParentName, Kind)                                      \
    ODRX_CORE_DESC(ClassName) = makeCoreClass(core->classDictionary, #ClassName,                   \
                                              ODRX_CORE_PARENT_##ParentName,                       \
                                              ODRX_CORE_CONSTRUCTOR_##Kind(ClassName));
#define ODRX_CORE_CONSTRUCTOR_Creatable(ClassName) &odrxPseudoConstructor<ClassName>
#define ODRX_CORE_CONSTRUCTOR_Abstract(ClassName) nullptr
// A class that becomes a parent in the list for the first time needs its own line here, or the
// pasted name does not compile.
#define ODRX_CORE_PARENT_None nullptr
#define ODRX_CORE_PARENT_OdRxObject ODRX_CORE_DESC(OdRxObject)
#define ODRX_CORE_PARENT_OdRxIterator ODRX_CORE_DESC(OdRxIterator)
#define ODRX_CORE_PARENT_OdStreamBuf ODRX_CORE_DESC(OdStreamBuf)
#define ODRX_CORE_PARENT_OdFileBuf ODRX_CORE_DESC(OdFileBuf)
#define ODRX_CORE_PARENT_OdRxSystemServices ODRX_CORE_DESC(OdRxSystemServices)
    ODRX_CORE_CLASS_LIST(ODRX_REGISTER_CORE_CLASS)
#undef ODRX_REGISTER_CORE_CLASS

    core->sysRegistry->putAt(OdString(ODRX_CLASS_DICTIONARY), core->classDictionary);
    core->sysRegistry->putAt(OdString(ODRX_SERVICE_DICTIONARY), core->serviceDictionary);
    core->sysRegistry->putAt(OdString(ODRX_DYNAMIC_LINKER), odrxDynamicLinker());
    return core;
}

Core& core()
{
    // Built once even when threads race here. Nothing under buildCore, the dynamic linker's getter
    // included, may come back to core(): re-entering the initialisation of a local static is
    // undefined.
    static Core* instance = buildCore();
    return *instance;
}

} // namespace

namespace OdRxCore {
void ensure()
{
    core();
}
} // namespace OdRxCore

OdRxDictionaryPtr odrxSysRegistry()
{
    return core().sysRegistry;
}

OdRxDictionaryPtr odrxClassDictionary()
{
    return core().classDictionary;
}

OdRxDictionaryPtr odrxServiceDictionary()
{
    return core().serviceDictionary;
}

// ---- OdRxObject ------------------------------------------------------------

OdRxClass* OdRxObject::desc()
{
    OdRxCore::ensure();
    return ODRX_CORE_DESC(OdRxObject);
}

OdRxClass* OdRxObject::isA() const
{
    return desc();
}

OdRxObjectPtr OdRxObject::cast(const OdRxObject* object)
{
    return OdRxObjectPtr(object);
}

OdRxObject::~OdRxObject() = default;

OdRxObjectPtr OdRxObject::queryX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return OdRxObjectPtr();
    const OdRxClass* own = isA();
    if (!own)
        return OdRxObjectPtr();
    if (own->isDerivedFrom(protocolClass))
        return OdRxObjectPtr(this);
    return own->getX(protocolClass);
}

OdRxObjectPtr OdRxObject::x(const OdRxClass* protocolClass) const
{
    OdRxObjectPtr found = queryX(protocolClass);
    if (found.isNull())
        throw OdError_NotThatKindOfClass(isA(), protocolClass);
    return found;
}

OdRxObjectPtr OdRxObject::clone() const
{
    const OdRxClass* own = isA();
    OdRxObjectPtr copy = own ? own->create() : OdRxObjectPtr();
    if (copy.isNull())
        throw OdError(eNotApplicable);
    // A class that leaves copyFrom to the root fails here with eNotApplicable, and the smart
    // pointer releases the new object.
    copy->copyFrom(this);
    return copy;
}

void OdRxObject::copyFrom(const OdRxObject*)
{
    throw OdError(eNotApplicable);
}

OdRx::Ordering OdRxObject::comparedTo(const OdRxObject*) const
{
    return OdRx::kNotOrderable;
}

bool OdRxObject::isEqualTo(const OdRxObject* other) const
{
    return other == this;
}

// Protocol extensions do not count here, so an object may answer queryX for a class and still give
// false.
bool OdRxObject::isKindOf(const OdRxClass* rxClass) const
{
    const OdRxClass* own = isA();
    return own && rxClass && own->isDerivedFrom(rxClass);
}
