#pragma once

// OdSmartPtr<T>: holds one reference to a reference-counted drawing-library
// object (anything derived from OdRxObject).
//
// - From a T* (or a pointer to a class derived from T) it adds a reference; with
//   kOdRxObjAttach it takes over a reference the caller already holds.
// - From a pointer or smart pointer of another class (a base class, or an
//   unrelated one) it asks the object for T with queryX(T::desc()); an object
//   that is not a T raises OdError_NotThatKindOfClass. A null pointer gives a
//   null smart pointer.
// - It converts implicitly to T*, so it can be passed where a borrowed pointer
//   is expected and compared with pointers and nullptr.

#include "drawing/OdTypes.h"

#include <cstddef>
#include <type_traits>
#include <utility>

class OdRxObject;
class OdRxClass;

// Raised by the smart pointers; defined with the error classes.
[[noreturn]] void odThrowNotThatKindOfClass(const OdRxClass* objectClass, const OdRxClass* expected);
[[noreturn]] void odThrowNullObjectPointer();

template <class T>
class OdSmartPtr
{
    template <class U>
    friend class OdSmartPtr;

    // True when a U* converts to a T* without asking the object.
    template <class U>
    static constexpr bool isUpcast = std::is_convertible<U*, T*>::value;

public:
    OdSmartPtr() = default;
    OdSmartPtr(std::nullptr_t) {}

    OdSmartPtr(const T* object) : m_object(const_cast<T*>(object)) { internalAddRef(); }
    OdSmartPtr(const T* object, OdRxObjMod) : m_object(const_cast<T*>(object)) {}

    // An object known only as some OdRxObject: asked for T.
    template <class B = T, typename = std::enable_if_t<!std::is_same<B, OdRxObject>::value>>
    OdSmartPtr(const OdRxObject* object)
    {
        assignQueried(object);
    }

    OdSmartPtr(const OdSmartPtr& other) : m_object(other.m_object) { internalAddRef(); }
    OdSmartPtr(OdSmartPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }

    template <class U>
    OdSmartPtr(const OdSmartPtr<U>& other)
    {
        if constexpr (isUpcast<U>) {
            m_object = other.m_object;
            internalAddRef();
        } else {
            assignQueried(other.m_object);
        }
    }

    template <class U, typename = std::enable_if_t<isUpcast<U>>>
    OdSmartPtr(OdSmartPtr<U>&& other) noexcept : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }

    ~OdSmartPtr() { internalRelease(); }

    OdSmartPtr& operator=(const OdSmartPtr& other)
    {
        reset(other.m_object);
        return *this;
    }
    OdSmartPtr& operator=(OdSmartPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }
    OdSmartPtr& operator=(const T* object)
    {
        reset(const_cast<T*>(object));
        return *this;
    }
    OdSmartPtr& operator=(std::nullptr_t)
    {
        release();
        return *this;
    }
    template <class B = T, typename = std::enable_if_t<!std::is_same<B, OdRxObject>::value>>
    OdSmartPtr& operator=(const OdRxObject* object)
    {
        OdSmartPtr queried(object);
        swap(queried);
        return *this;
    }
    template <class U>
    OdSmartPtr& operator=(const OdSmartPtr<U>& other)
    {
        OdSmartPtr converted(other);
        swap(converted);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const
    {
        if (!m_object)
            odThrowNullObjectPointer();
        return m_object;
    }
    T& operator*() const { return *operator->(); }
    operator T*() const { return m_object; }

    bool isNull() const { return m_object == nullptr; }

    // Gives up the reference held and becomes null.
    void release()
    {
        internalRelease();
        m_object = nullptr;
    }
    // Hands the reference held to the caller and becomes null.
    T* detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }
    // Takes over a reference the caller holds, giving up the one held before.
    void attach(const T* object)
    {
        internalRelease();
        m_object = const_cast<T*>(object);
    }
    void swap(OdSmartPtr& other) noexcept { std::swap(m_object, other.m_object); }

private:
    void internalAddRef()
    {
        if (m_object)
            m_object->addRef();
    }
    void internalRelease()
    {
        if (m_object)
            m_object->release();
    }
    void reset(T* object)
    {
        if (object)
            object->addRef();
        T* old = m_object;
        m_object = object;
        if (old)
            old->release();
    }
    void assignQueried(const OdRxObject* object);

    T* m_object = nullptr;
};

// Defined here, after OdRxObject is complete, by OdRxObject.h.
