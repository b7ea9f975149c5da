/*
 * Implements the coordinate-system stacks and the in-place reference edit. The first picks a deque
 * by the space current at each call and clears a stale UCS link on its top before using it. The
 * second forwards a drawing's object events to its top entry, but only while a name is set and the
 * stack holds an entry.
 */
#include "document/CHmHistoryStacks.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObject.h"

// ---- user coordinate systems ----

std::deque<CHmCCSInfo>& CHmUCSHistory::Current()
{
    const bool model = !m_database || m_database->getTILEMODE();
    return model ? m_modelSpace : m_paperSpace;
}

// Cuts only the link: the entry keeps its place and the depth is unchanged. A deeper entry is
// checked once a Pop has made it the top.
void CHmUCSHistory::DropErasedTop()
{
    std::deque<CHmCCSInfo>& stack = Current();
    if (stack.empty())
        return;
    CHmCCSInfo& top = stack.back();
    const OdDbObjectId named = top.GetNamedCCS();
    if (named.isNull() || !named.isErased())
        return;
    top.Validate();
    const OdDbObjectId after = top.GetNamedCCS();
    if (!after.isNull() && after.isErased())
        top.SetNamedCCS(OdDbObjectId());
}

bool CHmUCSHistory::IsEmpty()
{
    DropErasedTop();
    return Current().empty();
}

// The current space's stack must not be empty, as back() on an empty deque is undefined; ask
// IsEmpty first.
CHmHistoryItem& CHmUCSHistory::Top()
{
    DropErasedTop();
    return Current().back();
}

void CHmUCSHistory::Pop()
{
    DropErasedTop();
    std::deque<CHmCCSInfo>& stack = Current();
    if (!stack.empty())
        stack.pop_back();
}

void CHmUCSHistory::Push(const CHmHistoryItem& item)
{
    // Comes before the comparison, so that a top whose UCS was erased equals an otherwise
    // identical copy with a null name, which is then not pushed.
    DropErasedTop();
    const CHmCCSInfo copy = dynamic_cast<const CHmCCSInfo&>(item);
    std::deque<CHmCCSInfo>& stack = Current();
    if (!stack.empty() && stack.back() == copy)
        return;
    stack.push_back(copy);
}

int CHmUCSHistory::GetStackDepth()
{
    DropErasedTop();
    return int(Current().size());
}

// ---- in-place reference edit ----

CHmRefEditHistory::CHmRefEditHistory(OdDbDatabase* database) : m_database(database)
{
    m_listener.owner = this;
    if (m_database)
        m_database->addReactor(&m_listener);
}

CHmRefEditHistory::~CHmRefEditHistory()
{
    // The listener is a member and dies with this object, so the drawing must let go of it first.
    if (m_database)
        m_database->removeReactor(&m_listener);
}

void CHmRefEditHistory::Pop()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

void CHmRefEditHistory::Push(const CHmHistoryItem& item)
{
    m_stack.push_back(dynamic_cast<const CHmRefEditSettings&>(item));
}

void CHmRefEditHistory::SetString(const OdString& name)
{
    m_name = name;
    // Only the entry on top now is locked; one pushed later keeps the lock flag it was copied
    // with.
    if (!m_stack.empty())
        m_stack.back().LockXRef(!name.isEmpty());
}

CHmRefEditSettings* CHmRefEditHistory::Active()
{
    if (m_name.isEmpty() || m_stack.empty())
        return nullptr;
    return &m_stack.back();
}

void CHmRefEditHistory::Listener::objectAppended(const OdDbDatabase*, const OdDbObject* object)
{
    if (CHmRefEditSettings* top = owner->Active())
        top->AppendObject(object->objectId(), true);
}

void CHmRefEditHistory::Listener::objectReAppended(const OdDbDatabase*, const OdDbObject* object)
{
    // Undoing the append took the id out of both lists, so a redo enters it as new again.
    if (CHmRefEditSettings* top = owner->Active())
        top->AppendObject(object->objectId(), true);
}

void CHmRefEditHistory::Listener::objectUnAppended(const OdDbDatabase*, const OdDbObject* object)
{
    if (CHmRefEditSettings* top = owner->Active())
        top->ObjectUnAppended(object->objectId());
}

void CHmRefEditHistory::Listener::objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased)
{
    if (CHmRefEditSettings* top = owner->Active())
        top->ObjectErased(object->objectId(), erased);
}

void CHmRefEditHistory::Listener::objectModified(const OdDbDatabase*, const OdDbObject* object)
{
    if (CHmRefEditSettings* top = owner->Active())
        top->ObjectModified(object->objectId());
}
