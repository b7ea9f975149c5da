#pragma once

// The root of the drawing library's reference-counted objects.
//
// An OdRxObject knows its run-time class (isA), answers queries for other
// classes and protocol extensions (queryX), and is counted by addRef and
// release. The counting itself comes from a wrapper: OdRxObjectImpl<T> for
// objects on the heap, OdStaticRxObject<T> for static and member objects whose
// counting does nothing (OdRxObjectImpl.h).
//
// A class takes part in the run-time type system with ODRX_DECLARE_MEMBERS in
// its body and one of the ODRX_DEFINE_... macros of OdRxClass.h in its source;
// its rxInit() registers the class and rxUninit() removes it.
//
// The virtual operations come in this order after the destructor: queryX, x,
// isA, addRef, release, numRefs, clone, copyFrom, comparedTo, isEqualTo.

#include "drawing/OdSmartPtr.h"
#include "drawing/OdTypes.h"

class OdRxClass;
class OdRxObject;
typedef OdSmartPtr<OdRxObject> OdRxObjectPtr;

#define ODRX_DECLARE_MEMBERS(ClassName)                                                            \
public:                                                                                            \
    static OdRxClass* desc();                                                                      \
    OdRxClass* isA() const override;                                                               \
    /* The object as a ClassName with a reference added, or null when it is none. */               \
    static OdSmartPtr<ClassName> cast(const OdRxObject* object);                                   \
    /* A new object made by the registered class's pseudo-constructor; error 254 when the      */  \
    /* class is not registered.                                                                 */ \
    static OdSmartPtr<ClassName> createObject();                                                   \
    /* Registers the run-time class (error 313 when it is registered already).                  */ \
    static void rxInit();                                                                          \
    /* Removes the run-time class (error 254 when it is not registered).                        */ \
    static void rxUninit()

class OdRxObject
{
public:
    OdRxObject() = default;
    OdRxObject(const OdRxObject&) = default;
    OdRxObject& operator=(const OdRxObject&) = default;
    virtual ~OdRxObject();

    // This object when it is of the given class, else the protocol extension that
    // the object's class (or a parent class) carries for it, else null.
    virtual OdRxObjectPtr queryX(const OdRxClass* protocolClass) const;
    // As queryX, but OdError_NotThatKindOfClass instead of null.
    virtual OdRxObjectPtr x(const OdRxClass* protocolClass) const;
    virtual OdRxClass* isA() const;
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual OdUInt32 numRefs() const = 0;
    // A new object of this class (through its pseudo-constructor) with copyFrom
    // this object; eNotApplicable when the class cannot create objects.
    virtual OdRxObjectPtr clone() const;
    // Takes over the content of another object; the root has nothing to copy and
    // raises eNotApplicable.
    virtual void copyFrom(const OdRxObject* source);
    // The root does not order objects: kNotOrderable.
    virtual OdRx::Ordering comparedTo(const OdRxObject* other) const;
    // The root compares identity.
    virtual bool isEqualTo(const OdRxObject* other) const;

    static OdRxClass* desc();
    static OdRxObjectPtr cast(const OdRxObject* object);

    // Whether the object's class is the given class or derives from it.
    bool isKindOf(const OdRxClass* rxClass) const;
};

template <class T>
void OdSmartPtr<T>::assignQueried(const OdRxObject* object)
{
    m_object = nullptr;
    if (!object)
        return;
    OdRxObjectPtr found = object->queryX(T::desc());
    if (found.isNull())
        odThrowNotThatKindOfClass(object->isA(), T::desc());
    m_object = static_cast<T*>(found.detach());
}

// The object as a T with a reference added, or null; used by the cast() that
// ODRX_DECLARE_MEMBERS declares.
template <class T>
OdSmartPtr<T> odrxCastTo(const OdRxObject* object)
{
    if (!object)
        return OdSmartPtr<T>();
    OdRxObjectPtr found = object->queryX(T::desc());
    return OdSmartPtr<T>(static_cast<T*>(found.detach()), kOdRxObjAttach);
}
