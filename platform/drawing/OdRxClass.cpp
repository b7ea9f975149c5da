/*
 * Implements the run-time class descriptors and the functions that register, find, remove and
 * instantiate them by name. A descriptor answers its accessors from a stored description, and the
 * walks up the parent chain serve both the descent test and the search for protocol extensions.
 * Registration builds a description, wraps it in a class object and hands that to the class
 * dictionary, whose reference keeps the class alive while callers work with borrowed pointers. A
 * parent has to be registered before its children, because a null parent is refused.
 */
#include "drawing/OdRxClass.h"

#include "drawing/OdError.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxInternal.h"

#include <map>

ODRX_DEFINE_CORE_MEMBERS(OdRxClass)

struct OdRxClass::Extensions
{
    // Keyed by the address of the protocol class, so a lookup matches that exact class and not its
    // parents or descendants. The entry holds a reference to the extension but none to the
    // protocol class.
    std::map<const OdRxClass*, OdRxObjectPtr> byProtocol;
};

// Leaves the description at its defaults: empty names, null parent and no pseudo-constructor. Both
// constructors allocate the extension table, which is why addX, delX and getX use it without a
// null test.
OdRxClass::OdRxClass() : m_extensions(new Extensions) {}

OdRxClass::OdRxClass(const Description& description)
    : m_description(description), m_extensions(new Extensions)
{
}

// Defined here and not in the header because the unique_ptr can only delete Extensions where that
// type is complete.
OdRxClass::~OdRxClass() = default;

// This accessor and those below are virtual, and a derived class may answer them without filling
// the description. Code that needs a name, parent or pseudo-constructor therefore calls the
// accessor instead of reading m_description.
OdString OdRxClass::name() const
{
    return m_description.name;
}

OdRxClass* OdRxClass::myParent() const
{
    // Null here ends the parent walks in isDerivedFrom and getX.
    return m_description.parent;
}

OdRxObjectPtr OdRxClass::create() const
{
    // Goes through the virtual accessor, so an overriding class can supply its own function. A
    // class defined with ODRX_DEFINE_ABSTRACT_MEMBERS has none and yields a null pointer, not an
    // error.
    OdPseudoConstructorType make = constructor();
    return make ? make() : OdRxObjectPtr();
}

OdString OdRxClass::appName() const
{
    return m_description.appName;
}

OdString OdRxClass::dxfName() const
{
    return m_description.dxfName;
}

int OdRxClass::getClassVersion(int* maintenanceVersion) const
{
    // The out argument is written only when the caller passed one; the format version is returned
    // either way.
    if (maintenanceVersion)
        *maintenanceVersion = m_description.maintVersion;
    return m_description.dwgVersion;
}

OdUInt32 OdRxClass::proxyFlags() const
{
    return m_description.proxyFlags;
}

OdUInt32 OdRxClass::customFlags() const
{
    return m_description.customFlags;
}

OdRxModule* OdRxClass::module() const
{
    return m_description.module;
}

OdPseudoConstructorType OdRxClass::constructor() const
{
    return m_description.constructor;
}

bool OdRxClass::isDerivedFrom(const OdRxClass* other) const
{
    if (!other)
        return false;
    // A cycle of parents would be a registration fault; the bound keeps a walk finite.
    int depth = 0;
    // The walk starts at this class itself, so a class counts as derived from itself. At most 1024
    // classes are compared, this one included; a match further up would be reported as false.
    for (const OdRxClass* c = this; c && depth < 1024; c = c->myParent(), ++depth) {
        if (c == other)
            return true;
    }
    return false;
}

OdRxObjectPtr OdRxClass::addX(const OdRxClass* protocolClass, const OdRxObject* extension)
{
    if (!protocolClass)
        throw OdError(eInvalidInput);
    // A null extension means removal, and delX returns the removed entry, so the result still is
    // whatever was registered before the call.
    if (!extension)
        return delX(protocolClass);
    // Indexing creates a null entry when the protocol is new to this class, so the value returned
    // as replaced is then null.
    OdRxObjectPtr& slot = m_extensions->byProtocol[protocolClass];
    // The old extension is copied out before the slot is overwritten; otherwise the assignment
    // could release its last reference and there would be nothing to return.
    OdRxObjectPtr replaced = slot;
    slot = extension;
    return replaced;
}

OdRxObjectPtr OdRxClass::delX(const OdRxClass* protocolClass)
{
    // Looks only at this class, so an extension inherited from a parent is not removed. A null
    // protocol class finds nothing, since addX refuses it as a key.
    auto it = m_extensions->byProtocol.find(protocolClass);
    if (it == m_extensions->byProtocol.end())
        return OdRxObjectPtr();
    // Takes a reference before the erase destroys the one in the map.
    OdRxObjectPtr removed = it->second;
    m_extensions->byProtocol.erase(it);
    return removed;
}

OdRxObjectPtr OdRxClass::getX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return OdRxObjectPtr();
    int depth = 0;
    // The nearest class wins: with an extension for the same protocol on both a class and its
    // parent, the class's own is returned, and after delX on the class the parent's shows through
    // again.
    for (const OdRxClass* c = this; c && depth < 1024; c = c->myParent(), ++depth) {
        const auto& extensions = c->m_extensions->byProtocol;
        auto it = extensions.find(protocolClass);
        if (it != extensions.end())
            return it->second;
    }
    return OdRxObjectPtr();
}

// ---- the class dictionary ----------------------------------------------------

void odThrowNotInitialized()
{
    throw OdError(eNotInitializedYet);
}

OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent,
                        OdPseudoConstructorType pseudoConstructor, int dwgVersion, int maintVersion,
                        OdUInt32 proxyFlags, const OdString& dxfName, const OdString& appName,
                        OdUInt32 customFlags)
{
    OdRxDictionaryPtr classes = odrxClassDictionary();
    // The name is tested before the parent, so a name already taken gives 313 even when the parent
    // is null as well. Both tests come before anything is created, so a refused call leaves the
    // dictionary unchanged.
    if (classes->has(name))
        throw OdError(eExtendedError);
    // In the rxInit that the macros define, the parent comes from ParentName::desc(), which is
    // null until the parent's own rxInit has run. Calling the child's first ends here.
    if (!parent)
        throw OdError(eNotInitializedYet);

    OdRxClass::Description description;
    description.name = name;
    description.parent = parent;
    description.constructor = pseudoConstructor;
    description.dwgVersion = dwgVersion;
    description.maintVersion = maintVersion;
    description.proxyFlags = proxyFlags;
    description.dxfName = dxfName;
    description.appName = appName;
    description.customFlags = customFlags;
    OdSmartPtr<OdRxClass> rxClass = OdRxObjectImpl<OdRxClass>::createObject(description);
    // The local smart pointer lets go on return, so the class must be in the dictionary by then
    // for the returned raw pointer to stay valid.
    classes->putAt(name, rxClass.get());
    return rxClass.get();
}

void deleteOdRxClass(OdRxClass* rxClass)
{
    if (!rxClass)
        throw OdError(eNotInitializedYet);
    OdRxDictionaryPtr classes = odrxClassDictionary();
    // Copied by value while the class is certainly alive, because the removal below may release
    // the last reference to it.
    const OdString name = rxClass->name();
    // Compares the object and not just the name: a class whose name is now registered for a
    // different object is refused, and that other entry stays.
    if (classes->getAt(name).get() != rxClass)
        throw OdError(eNotInitializedYet);
    classes->remove(name);
}

OdRxClass* odrxFindClass(const OdString& name)
{
    OdRxObjectPtr entry = odrxClassDictionary()->getAt(name);
    // The smart pointers end with this statement, so the result is borrowed and lasts as long as
    // something else, normally the dictionary, holds the class.
    return OdRxClass::cast(entry.get()).get();
}

OdRxObjectPtr odrxCreateObject(const OdString& className)
{
    OdRxObjectPtr entry = odrxClassDictionary()->getAt(className);
    // An unknown name raises an error here, while a known class without a pseudo-constructor gets
    // as far as create() and returns null. Callers have to handle the two cases separately.
    if (entry.isNull())
        throw OdError(eNotInitializedYet);
    OdSmartPtr<OdRxClass> rxClass = entry; // not a class: OdError_NotThatKindOfClass
    return rxClass->create();
}
