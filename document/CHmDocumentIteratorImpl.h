#pragma once

// The walk over the open documents that the document manager hands out. It
// reads the manager's list afresh at every step and remembers which
// documents it has passed, so documents closed during the walk are skipped
// (the walk goes on with the next open one when the current one closes) and
// documents opened during the walk are met at the end. The manager must
// outlive its iterators.

#include "kernel/CHmDocumentIterator.h"

#include <cstdint>
#include <utility>
#include <vector>

class CHmDocumentManager;

class CHmDocumentIteratorImpl : public CHmDocumentIterator
{
public:
    // A new iterator over the manager's open documents, at the first one.
    static CHmDocumentIteratorPtr Create(CHmDocumentManager& manager);

    CHmDocumentIteratorImpl();
    ~CHmDocumentIteratorImpl() override;

    // Binds to the manager's list and moves to the first entry.
    void SetList(CHmDocumentManager* manager);

    bool Done() override;
    void Next() override;
    CHmDocument* GetHmDocument() override;
    void Seek(const CHmDocument* document) override;
    void Start() override;

private:
    // A document as the walk tells it apart: its address and, for the
    // system's documents, its creation serial, so a new document at the
    // address of a closed one is not taken for it.
    typedef std::pair<const CHmDocument*, uint64_t> Key;
    static Key KeyOf(const CHmDocument* document);
    bool IsPassed(const CHmDocument* document) const;

    CHmDocumentManager* m_manager = nullptr;
    std::vector<Key> m_passed;
};

// The smallest document number from 0 up that no open document of the
// manager holds.
uint16_t HmSmallestFreeDocumentNumber(CHmDocumentManager& manager);
