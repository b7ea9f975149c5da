#pragma once

// The list of open documents that the document manager keeps, and the
// iterator over it. The list holds one reference to each document in the
// order they were added. Entries of documents removed while an iterator
// stands on them stay behind as blanks until no iterator stands there any
// more, so an iterator never loses its place.

#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentIterator.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class CHmDocumentList
{
public:
    CHmDocumentList();
    ~CHmDocumentList();
    CHmDocumentList(const CHmDocumentList&) = delete;
    CHmDocumentList& operator=(const CHmDocumentList&) = delete;

    // Adds a reference at the end; a document may be added twice.
    void Append(CHmDocument* document);
    // Drops the first entry of the document and its reference; false when
    // it is not in the list.
    bool Remove(const CHmDocument* document);
    bool Contains(const CHmDocument* document) const;
    // Open documents only, blanks not counted.
    uint16_t GetCount() const;
    // Null outside 0..count-1.
    CHmDocument* GetAt(uint16_t index) const;
    CHmDocument* GetLast() const;
    // The first document the test accepts, or null.
    CHmDocument* Find(const std::function<bool(CHmDocument*)>& test) const;
    // The smallest number from 0 up that no listed document holds.
    uint16_t SmallestFreeNumber() const;

    // A new iterator at the first entry.
    CHmDocumentIteratorPtr NewIterator() const;

    struct Entry
    {
        CHmDocumentPtr document; // null once removed
        int iterators = 0;       // iterators standing on the entry
    };
    // Shared with the iterators, which may outlive the list.
    struct Entries
    {
        std::list<Entry> entries;
    };

private:
    std::shared_ptr<Entries> m_entries;
};

class CHmDocumentIteratorImpl : public CHmDocumentIterator
{
public:
    CHmDocumentIteratorImpl();
    ~CHmDocumentIteratorImpl() override;

    // Binds to the list and moves to its first entry.
    void SetList(const std::shared_ptr<CHmDocumentList::Entries>& list);

    bool Done() override;
    void Next() override;
    CHmDocument* GetHmDocument() override;
    void Seek(const CHmDocument* document) override;
    void Start() override;

private:
    typedef std::list<CHmDocumentList::Entry>::iterator Position;
    // Stands on the position, leaving the old one (and dropping it when it
    // is a blank no iterator needs any more).
    void MoveTo(Position position);
    // Past blanks to the next open document or the end.
    void SkipBlanks();

    std::shared_ptr<CHmDocumentList::Entries> m_list;
    Position m_position;
};
