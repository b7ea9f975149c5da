/*
 * Walks the open documents without holding a position: the current entry is worked out on each
 * call as the first document in the manager's list whose key is not in m_passed. Next adds that
 * document's key, Start empties the keys, and Seek fills them with the documents listed before its
 * target. The number search at the end is independent of the walk and reads only the manager's
 * list.
 */
#include "document/CHmDocumentIteratorImpl.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDocumentManager.h"

#include <algorithm>
#include <limits>
#include <vector>

CHmDocumentIteratorPtr CHmDocumentIteratorImpl::Create(CHmDocumentManager& manager)
{
    OdSmartPtr<CHmDocumentIteratorImpl> iterator = OdRxObjectImpl<CHmDocumentIteratorImpl>::createObject();
    iterator->SetList(&manager);
    return CHmDocumentIteratorPtr(iterator.get());
}

CHmDocumentIteratorImpl::CHmDocumentIteratorImpl() = default;
CHmDocumentIteratorImpl::~CHmDocumentIteratorImpl() = default;

void CHmDocumentIteratorImpl::SetList(CHmDocumentManager* manager)
{
    m_manager = manager;
    Start();
}

CHmDocumentIteratorImpl::Key CHmDocumentIteratorImpl::KeyOf(const CHmDocument* document)
{
    // The cast gives null for another kind of document, whose key then carries serial 0 and rests
    // on the address alone.
    const auto* system = dynamic_cast<const CHmDocumentImpl*>(document);
    return Key(document, system ? system->GetSerial() : 0);
}

bool CHmDocumentIteratorImpl::IsPassed(const CHmDocument* document) const
{
    return std::find(m_passed.begin(), m_passed.end(), KeyOf(document)) != m_passed.end();
}

CHmDocument* CHmDocumentIteratorImpl::GetHmDocument()
{
    if (!m_manager)
        return nullptr;
    // The current entry is the first open document the walk has not passed;
    // the count is asked again at every step because documents may come and go.
    for (uint16_t i = 0; i < m_manager->GetDocumentCount(); ++i) {
        CHmDocument* document = m_manager->GetDocumentAt(i);
        if (document && !IsPassed(document))
            return document;
    }
    return nullptr;
}

bool CHmDocumentIteratorImpl::Done()
{
    return GetHmDocument() == nullptr;
}

void CHmDocumentIteratorImpl::Next()
{
    // At the end of the walk there is no current document, so further calls add nothing.
    if (CHmDocument* document = GetHmDocument())
        m_passed.push_back(KeyOf(document));
}

void CHmDocumentIteratorImpl::Start()
{
    m_passed.clear();
}

void CHmDocumentIteratorImpl::Seek(const CHmDocument* document)
{
    Start();
    if (!m_manager)
        return;
    // With A, B and C open, seeking B leaves only A passed, so B is current. A null target matches
    // nothing and ends the walk.
    std::vector<Key> before;
    for (uint16_t i = 0; i < m_manager->GetDocumentCount(); ++i) {
        CHmDocument* open = m_manager->GetDocumentAt(i);
        if (open == document && document) {
            m_passed = std::move(before);
            return;
        }
        if (open)
            before.push_back(KeyOf(open));
    }
    // Not open: the walk is done.
    m_passed = std::move(before);
}

uint16_t HmSmallestFreeDocumentNumber(CHmDocumentManager& manager)
{
    std::vector<int> taken;
    for (uint16_t i = 0; i < manager.GetDocumentCount(); ++i)
        if (CHmDocument* document = manager.GetDocumentAt(i))
            taken.push_back(document->GetHmNumber());
    // Sorting lets one pass find the first gap: for 0, 0, 1, 3 the candidate rises to 1, skips the
    // second 0, rises to 2 and stops at 3.
    std::sort(taken.begin(), taken.end());
    uint16_t number = 0;
    for (int held : taken) {
        if (held < number)
            continue;
        if (held > number)
            break;
        // Stops the increment from wrapping round to 0.
        if (number == std::numeric_limits<uint16_t>::max())
            break;
        ++number;
    }
    return number;
}
