#pragma once

// The selection sets a document keeps while a drawing is attached: the main
// (pick-first) set, which is highlighted, and the working set beside it.
// Both hold entity ids in the order they were added; a selection in progress
// brackets additions made by one selection step.

#include "drawing/OdDbObjectId.h"

#include <vector>

class CHmDocument;

class CHmDocumentSelectionSet
{
public:
    CHmDocumentSelectionSet(CHmDocument* document, bool highlight);
    virtual ~CHmDocumentSelectionSet();
    CHmDocumentSelectionSet(const CHmDocumentSelectionSet&) = delete;
    CHmDocumentSelectionSet& operator=(const CHmDocumentSelectionSet&) = delete;

    CHmDocument* GetDocument() const { return m_document; }
    bool IsHighlighted() const { return m_highlight; }

    // Adds the entity once; true when it was added.
    virtual bool Append(const OdDbObjectId& id, bool flag);
    bool IsMember(const OdDbObjectId& id) const;
    // The entity changed: refreshes its highlight.
    void Update(const OdDbObjectId& id);
    // A layer changed: members on it may have to be dropped or redrawn.
    void LayerModified(const OdDbObjectId& layerId);
    void Remove(const OdDbObjectId& id);
    void Clear();
    const std::vector<OdDbObjectId>& GetIds() const { return m_ids; }

    // A selection step: additions between start and end belong to it.
    void OnSelectionStarted();
    void OnSelectionEnded();
    bool IsSelectionInProgress() const { return m_selectionDepth > 0; }
    // How many selection steps were opened so far, and refresh counts.
    int GetSelectionsStarted() const { return m_selectionsStarted; }
    int GetUpdateCount() const { return m_updates; }
    int GetLayerModifiedCount() const { return m_layerChanges; }

protected:
    // Adds without a selection step; true when it was not a member.
    bool Merge(const OdDbObjectId& id);

private:
    CHmDocument* m_document;
    bool m_highlight;
    std::vector<OdDbObjectId> m_ids;
    int m_selectionDepth = 0;
    int m_selectionsStarted = 0;
    int m_updates = 0;
    int m_layerChanges = 0;
};

class CHmMainSelectionSet : public CHmDocumentSelectionSet
{
public:
    explicit CHmMainSelectionSet(CHmDocument* document) : CHmDocumentSelectionSet(document, true) {}
};

class CHmWorkingSelectionSet : public CHmDocumentSelectionSet
{
public:
    explicit CHmWorkingSelectionSet(CHmDocument* document) : CHmDocumentSelectionSet(document, false) {}
    ~CHmWorkingSelectionSet() override;

    // Adds one entity inside a selection step, opening one around it when
    // none is in progress; the flag is not used and the result is always true.
    bool Append(const OdDbObjectId& id, bool flag) override;
};
