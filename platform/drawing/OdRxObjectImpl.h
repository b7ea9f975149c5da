#pragma once

// The two ways of counting references of an OdRxObject.
//
// OdRxObjectImpl<T, I>: an object on the heap. The counter starts at 1 (the
// reference that createObject hands out), changes atomically and deletes the
// object when it reaches 0. I is the interface the smart pointer returned by
// createObject is typed with (T by default).
//
// OdStaticRxObject<T>: an object whose lifetime is not governed by references
// (a static singleton, a member of another object). addRef and release do
// nothing and numRefs is always 1.

#include "drawing/OdRxObject.h"

#include <atomic>
#include <utility>

template <class T, class TInterface = T>
class OdRxObjectImpl : public T
{
public:
    template <class... Args>
    explicit OdRxObjectImpl(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    OdRxObjectImpl(const OdRxObjectImpl&) = delete;
    OdRxObjectImpl& operator=(const OdRxObjectImpl&) = delete;

    void addRef() override { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() override
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    OdUInt32 numRefs() const override { return m_refs.load(std::memory_order_acquire); }

    // A new object holding its first reference, which the smart pointer owns.
    template <class... Args>
    static OdSmartPtr<TInterface> createObject(Args&&... args)
    {
        TInterface* object = new OdRxObjectImpl<T, TInterface>(std::forward<Args>(args)...);
        return OdSmartPtr<TInterface>(object, kOdRxObjAttach);
    }

private:
    std::atomic<OdUInt32> m_refs{1};
};

template <class T>
class OdStaticRxObject : public T
{
public:
    template <class... Args>
    explicit OdStaticRxObject(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }

    void addRef() override {}
    void release() override {}
    OdUInt32 numRefs() const override { return 1; }
};

// A pseudo-constructor for a run-time class: makes a new counted T.
template <class T>
OdRxObjectPtr odrxPseudoConstructor()
{
    return OdRxObjectImpl<T>::createObject();
}
