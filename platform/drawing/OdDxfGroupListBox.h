#pragma once

// An object's own group list, kept on the heap behind one pointer. Most
// objects of a large drawing have no list of their own for most of their
// life (their groups stay packed, see OdDxfGroupPack), so the object keeps
// a pointer (8 bytes) rather than an empty vector (24 bytes).
//
// It reads as the list it holds, empty when it holds none; reading never
// allocates. Changing it makes the list on first need; a list given back
// empty and without capacity (swap, assignment) frees it again.

#include "drawing/OdDxfGroup.h"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

class OdDxfGroupListBox
{
public:
    using List = std::vector<OdDxfGroup>;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    OdDxfGroupListBox() noexcept = default;
    ~OdDxfGroupListBox() { delete m_list; }
    OdDxfGroupListBox(const OdDxfGroupListBox& other) : m_list(other.empty() ? nullptr : new List(*other.m_list)) {}
    OdDxfGroupListBox(OdDxfGroupListBox&& other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    OdDxfGroupListBox& operator=(const OdDxfGroupListBox& other)
    {
        if (this != &other)
            *this = List(other.view());
        return *this;
    }
    OdDxfGroupListBox& operator=(OdDxfGroupListBox&& other) noexcept
    {
        std::swap(m_list, other.m_list);
        return *this;
    }
    OdDxfGroupListBox& operator=(List&& list)
    {
        if (list.capacity() == 0)
            reset();
        else if (m_list)
            *m_list = std::move(list);
        else
            m_list = new List(std::move(list));
        return *this;
    }

    // Whether a list is kept (even an empty one).
    bool holdsList() const { return m_list != nullptr; }
    // The list, empty when none is kept.
    const List& view() const { return m_list ? *m_list : emptyForIterators(); }
    operator const List&() const { return view(); }
    // The list for changing: made when none is kept.
    List& list()
    {
        if (!m_list)
            m_list = new List;
        return *m_list;
    }
    // Frees the list.
    void reset() noexcept
    {
        delete m_list;
        m_list = nullptr;
    }
    // Exchanges the lists; an empty list without capacity is not kept.
    void swap(List& other)
    {
        if (!m_list) {
            if (other.capacity() == 0)
                return;
            m_list = new List;
        }
        m_list->swap(other);
        if (m_list->capacity() == 0)
            reset();
    }

    // Puts a list the box does not own in place of its own, which it hands
    // back; the caller puts that back before the box is used otherwise.
    List* exchangeList(List* other) noexcept { return std::exchange(m_list, other); }

    // ---- the vector's reading ----
    std::size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return !m_list || m_list->empty(); }
    const OdDxfGroup* data() const { return m_list ? m_list->data() : nullptr; }
    const OdDxfGroup& front() const { return m_list->front(); }
    const OdDxfGroup& back() const { return m_list->back(); }
    const OdDxfGroup& operator[](std::size_t i) const { return (*m_list)[i]; }
    OdDxfGroup& operator[](std::size_t i) { return (*m_list)[i]; }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    // Iterators of no list are those of an empty one: nothing can be
    // written through them.
    iterator begin() { return m_list ? m_list->begin() : emptyForIterators().begin(); }
    iterator end() { return m_list ? m_list->end() : emptyForIterators().end(); }

    // ---- the vector's changes ----
    void clear() noexcept
    {
        if (m_list)
            m_list->clear();
    }
    void push_back(OdDxfGroup group) { list().push_back(std::move(group)); }
    template <class... Args>
    iterator insert(const_iterator at, Args&&... args)
    {
        const std::ptrdiff_t index = at - view().begin();
        List& l = list();
        return l.insert(l.begin() + index, std::forward<Args>(args)...);
    }
    iterator erase(const_iterator at) { return m_list->erase(at); }
    iterator erase(const_iterator from, const_iterator to)
    {
        if (!m_list)
            return emptyForIterators().begin();
        return m_list->erase(from, to);
    }

private:
    // Stands for no list; never given out but as const or as iterators of
    // an empty list, so it stays empty.
    static List& emptyForIterators()
    {
        static List none;
        return none;
    }

    List* m_list = nullptr;
};
