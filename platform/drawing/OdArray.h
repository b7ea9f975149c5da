#pragma once

// OdArray<T>: the drawing library's array, a value type whose copies share
// their storage until one of them is changed (copy on write).
//
// Element access by index (at, operator[], getAt, setAt, insertAt, removeAt)
// checks the index and raises OdError_InvalidIndex when it is out of range.
// Non-const access to the storage (begin, end, asArrayPtr, non-const
// operator[]) makes the array's storage its own first.
//
// Also here: OdList<T> and the common array types.

#include "drawing/OdTypes.h"

#include <QList>

#include <algorithm>
#include <initializer_list>
#include <list>

// Raised for an index out of range; defined with the error classes.
[[noreturn]] void odThrowInvalidIndex();

template <class T>
class OdArray
{
public:
    typedef unsigned int size_type;
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    OdArray() = default;
    // An empty array with room for physicalLength elements; the growth length of
    // the library's arrays is accepted and not needed here.
    explicit OdArray(size_type physicalLength, int growLength = 8)
    {
        (void)growLength;
        m_items.reserve(qsizetype(physicalLength));
    }
    OdArray(std::initializer_list<T> items) : m_items(items) {}

    size_type size() const { return size_type(m_items.size()); }
    size_type length() const { return size(); }
    size_type logicalLength() const { return size(); }
    size_type physicalLength() const { return size_type(m_items.capacity()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool empty() const { return m_items.isEmpty(); }

    // Each returns the index of the appended element.
    size_type append(const T& value)
    {
        m_items.append(value);
        return size() - 1;
    }
    size_type append()
    {
        m_items.append(T());
        return size() - 1;
    }
    OdArray& append(const OdArray& other)
    {
        m_items.append(other.m_items);
        return *this;
    }
    void push_back(const T& value) { m_items.append(value); }

    // index may equal size() (appends).
    OdArray& insertAt(size_type index, const T& value)
    {
        if (index > size())
            odThrowInvalidIndex();
        m_items.insert(qsizetype(index), value);
        return *this;
    }
    OdArray& removeAt(size_type index)
    {
        checkIndex(index);
        m_items.removeAt(qsizetype(index));
        return *this;
    }
    // Removes the elements from start to end, both included.
    OdArray& removeSubArray(size_type start, size_type end)
    {
        checkIndex(start);
        checkIndex(end);
        if (end >= start)
            m_items.remove(qsizetype(start), qsizetype(end - start + 1));
        return *this;
    }
    OdArray& removeFirst() { return removeAt(0); }
    OdArray& removeLast()
    {
        if (isEmpty())
            odThrowInvalidIndex();
        return removeAt(size() - 1);
    }
    // Removes the first element equal to value at or after start; false when none.
    bool remove(const T& value, size_type start = 0)
    {
        size_type index = 0;
        if (!find(value, index, start))
            return false;
        removeAt(index);
        return true;
    }

    bool contains(const T& value, size_type start = 0) const
    {
        size_type index = 0;
        return find(value, index, start);
    }
    bool find(const T& value, size_type& foundAt, size_type start = 0) const
    {
        for (size_type i = start; i < size(); ++i) {
            if (m_items.at(qsizetype(i)) == value) {
                foundAt = i;
                return true;
            }
        }
        return false;
    }

    const T& at(size_type index) const
    {
        checkIndex(index);
        return m_items.at(qsizetype(index));
    }
    T& at(size_type index)
    {
        checkIndex(index);
        return m_items[qsizetype(index)];
    }
    const T& operator[](size_type index) const { return at(index); }
    T& operator[](size_type index) { return at(index); }
    const T& getAt(size_type index) const { return at(index); }
    OdArray& setAt(size_type index, const T& value)
    {
        at(index) = value;
        return *this;
    }

    const T& first() const
    {
        if (isEmpty())
            odThrowInvalidIndex();
        return m_items.first();
    }
    T& first()
    {
        if (isEmpty())
            odThrowInvalidIndex();
        return m_items.first();
    }
    const T& last() const
    {
        if (isEmpty())
            odThrowInvalidIndex();
        return m_items.last();
    }
    T& last()
    {
        if (isEmpty())
            odThrowInvalidIndex();
        return m_items.last();
    }

    iterator begin() { return m_items.data(); }
    iterator end() { return m_items.data() + m_items.size(); }
    const_iterator begin() const { return m_items.constData(); }
    const_iterator end() const { return m_items.constData() + m_items.size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The elements as a C array (null when the array is empty).
    T* asArrayPtr() { return isEmpty() ? nullptr : m_items.data(); }
    const T* asArrayPtr() const { return isEmpty() ? nullptr : m_items.constData(); }
    const T* getPtr() const { return asArrayPtr(); }

    void clear() { m_items.clear(); }
    OdArray& erase(iterator first, iterator last)
    {
        const qsizetype from = first - begin();
        m_items.remove(from, last - first);
        return *this;
    }
    OdArray& resize(size_type newLength)
    {
        m_items.resize(qsizetype(newLength));
        return *this;
    }
    OdArray& resize(size_type newLength, const T& value)
    {
        const size_type old = size();
        m_items.resize(qsizetype(newLength));
        for (size_type i = old; i < newLength; ++i)
            m_items[qsizetype(i)] = value;
        return *this;
    }
    OdArray& setLogicalLength(size_type newLength) { return resize(newLength); }
    OdArray& setPhysicalLength(size_type newLength)
    {
        if (newLength < size())
            m_items.resize(qsizetype(newLength));
        m_items.reserve(qsizetype(newLength));
        return *this;
    }
    void reserve(size_type capacity) { m_items.reserve(qsizetype(capacity)); }
    OdArray& reverse()
    {
        std::reverse(begin(), end());
        return *this;
    }
    void swap(size_type first, size_type second)
    {
        checkIndex(first);
        checkIndex(second);
        std::swap(m_items[qsizetype(first)], m_items[qsizetype(second)]);
    }

    bool operator==(const OdArray& other) const { return m_items == other.m_items; }
    bool operator!=(const OdArray& other) const { return !(*this == other); }

    // Whether two arrays share their storage (for tests of the copy on write).
    bool sharesStorageWith(const OdArray& other) const
    {
        return !isEmpty() && m_items.constData() == other.m_items.constData();
    }

private:
    void checkIndex(size_type index) const
    {
        if (index >= size())
            odThrowInvalidIndex();
    }

    QList<T> m_items;
};

template <class T>
class OdList : public std::list<T>
{
public:
    using std::list<T>::list;
};

class OdString;
class OdDbObjectId;

typedef OdArray<OdUInt8> OdUInt8Array;
typedef OdArray<OdUInt8> OdBinaryData;
typedef OdArray<int> OdIntArray;
typedef OdArray<OdInt16> OdInt16Array;
typedef OdArray<OdInt32> OdInt32Array;
typedef OdArray<OdUInt32> OdUInt32Array;
typedef OdArray<OdInt64> OdInt64Array;
typedef OdArray<double> OdDoubleArray;
typedef OdArray<bool> OdBoolArray;
typedef OdArray<OdString> OdStringArray;
typedef OdArray<OdDbObjectId> OdDbObjectIdArray;
