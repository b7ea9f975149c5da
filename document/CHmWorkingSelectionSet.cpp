/*
 * Keeps membership in a hash set and order in a vector, and reports changes along one path. Merge,
 * Remove and Clear end in Changed, which counts the revision and either leaves a mark for the end
 * of the selection step or calls MembersChanged and Tell at once. The main set's MembersChanged
 * passes the news to watchers shared by all main sets.
 */
#include "document/CHmWorkingSelectionSet.h"

#include <algorithm>
#include <map>

CHmDocumentSelectionSet::CHmDocumentSelectionSet(CHmDocument* document, bool highlight)
    : m_document(document), m_highlight(highlight)
{
}

CHmDocumentSelectionSet::~CHmDocumentSelectionSet() = default;

bool CHmDocumentSelectionSet::Append(const OdDbObjectId& id, bool)
{
    return Merge(id);
}

bool CHmDocumentSelectionSet::Merge(const OdDbObjectId& id)
{
    if (id.isNull() || IsMember(id))
        return false;
    // A gap may still hold the id: close the gaps first so that it is listed once.
    if (m_gaps)
        GetIds();
    m_members.insert(id);
    m_ids.push_back(id);
    Changed();
    return true;
}

bool CHmDocumentSelectionSet::IsMember(const OdDbObjectId& id) const
{
    return m_members.count(id) != 0;
}

// Remove leaves the vector alone, so stale ids are filtered out here: with A, B, C listed and B
// removed, m_gaps is 1 and the next call leaves A, C. The reference is to the live vector, which
// later changes alter.
const std::vector<OdDbObjectId>& CHmDocumentSelectionSet::GetIds() const
{
    if (m_gaps) {
        m_ids.erase(std::remove_if(m_ids.begin(), m_ids.end(),
                                   [this](const OdDbObjectId& id) { return !IsMember(id); }),
                    m_ids.end());
        m_gaps = 0;
    }
    return m_ids;
}

void CHmDocumentSelectionSet::Changed()
{
    ++m_revision;
    if (m_selectionDepth > 0) {
        m_changedInStep = true;
        return;
    }
    MembersChanged();
    Tell();
}

void CHmDocumentSelectionSet::Tell()
{
    if (m_told || !m_changed)
        return;
    // Set before the call, so a change made inside the callback does not call it again unless
    // MarkShown came first.
    m_told = true;
    m_changed();
}

void CHmDocumentSelectionSet::Update(const OdDbObjectId& id)
{
    if (IsMember(id))
        ++m_updates;
}

void CHmDocumentSelectionSet::LayerModified(const OdDbObjectId&)
{
    ++m_layerChanges;
}

void CHmDocumentSelectionSet::Remove(const OdDbObjectId& id)
{
    if (!m_members.erase(id))
        return;
    ++m_gaps;
    Changed();
}

void CHmDocumentSelectionSet::Clear()
{
    if (m_members.empty() && m_ids.empty())
        return;
    m_ids.clear();
    m_members.clear();
    m_gaps = 0;
    Changed();
}

void CHmDocumentSelectionSet::OnSelectionStarted()
{
    ++m_selectionDepth;
    ++m_selectionsStarted;
}

void CHmDocumentSelectionSet::OnSelectionEnded()
{
    if (m_selectionDepth > 0)
        --m_selectionDepth;
    if (m_selectionDepth == 0 && m_changedInStep) {
        // Reset first, so a step that a callback opens and closes does not report this change
        // again.
        m_changedInStep = false;
        MembersChanged();
        Tell();
    }
}

namespace {

std::map<int, CHmMainSelectionSet::Watcher>& Watchers()
{
    static std::map<int, CHmMainSelectionSet::Watcher> watchers;
    return watchers;
}

} // namespace

int CHmMainSelectionSet::AddWatcher(Watcher watcher)
{
    static int next = 0;
    Watchers().emplace(++next, std::move(watcher));
    return next;
}

void CHmMainSelectionSet::RemoveWatcher(int token)
{
    Watchers().erase(token);
}

void CHmMainSelectionSet::MembersChanged()
{
    // A watcher may add or remove watchers while it is told.
    const std::map<int, Watcher> watchers = Watchers();
    // The lookup skips watchers removed meanwhile; added ones wait for the next change.
    for (const auto& entry : watchers)
        if (Watchers().count(entry.first))
            entry.second(*this);
}

CHmWorkingSelectionSet::~CHmWorkingSelectionSet() = default;

bool CHmWorkingSelectionSet::Append(const OdDbObjectId& id, bool)
{
    // Inside a running step the report waits for that step's end.
    const bool opened = !IsSelectionInProgress();
    if (opened)
        OnSelectionStarted();
    Merge(id);
    if (opened)
        OnSelectionEnded();
    return true;
}
