/*
 * Keeps the count inside the object itself, so holders built separately from one raw pointer still
 * share it. Copying a CHmRefPtr adds a reference, moving hands one over with the count untouched,
 * and destruction gives it back through reset.
 */
#pragma once

// Reference counting of the automation objects: the count starts at zero, the
// first holder adds the first reference, and the last release deletes the
// object. CHmRefPtr holds one reference.

#include <atomic>
#include <cstdint>
#include <utility>

class CHmRefCounted
{
public:
    CHmRefCounted() = default;
    CHmRefCounted(const CHmRefCounted&) = delete;
    CHmRefCounted& operator=(const CHmRefCounted&) = delete;

    uint32_t AddRef() { return ++m_count; }
    uint32_t Release()
    {
        // The result is kept in a local because the members are gone after delete this; when two
        // threads release the last two references, just one of them gets 0.
        const uint32_t left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    uint32_t RefCount() const { return m_count; }

protected:
    virtual ~CHmRefCounted() = default;

private:
    std::atomic<uint32_t> m_count{0};
};

template <class T>
class CHmRefPtr
{
public:
    CHmRefPtr() = default;
    CHmRefPtr(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    CHmRefPtr(const CHmRefPtr& other) : CHmRefPtr(other.m_object) {}
    CHmRefPtr(CHmRefPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U>
    CHmRefPtr(const CHmRefPtr<U>& other) : CHmRefPtr(static_cast<T*>(other.get()))
    {
    }
    ~CHmRefPtr() { reset(); }
    // Taking the argument by value adds the new reference before the old one goes, which keeps p =
    // p from deleting the object.
    CHmRefPtr& operator=(CHmRefPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void reset()
    {
        // Cleared before Release, so a destructor that leads back to this pointer finds it null.
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator==(const CHmRefPtr& other) const { return m_object == other.m_object; }
    bool operator!=(const CHmRefPtr& other) const { return m_object != other.m_object; }

private:
    T* m_object = nullptr;
};
