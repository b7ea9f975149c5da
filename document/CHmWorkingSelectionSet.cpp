#include "document/CHmWorkingSelectionSet.h"

#include <algorithm>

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
    m_ids.push_back(id);
    return true;
}

bool CHmDocumentSelectionSet::IsMember(const OdDbObjectId& id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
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
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
}

void CHmDocumentSelectionSet::Clear()
{
    m_ids.clear();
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
}

CHmWorkingSelectionSet::~CHmWorkingSelectionSet() = default;

bool CHmWorkingSelectionSet::Append(const OdDbObjectId& id, bool)
{
    const bool opened = !IsSelectionInProgress();
    if (opened)
        OnSelectionStarted();
    Merge(id);
    if (opened)
        OnSelectionEnded();
    return true;
}
