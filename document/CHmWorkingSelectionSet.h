#pragma once

// The selection sets a document keeps while a drawing is attached: the main
// (pick-first) set, which is highlighted, and the working set beside it.
// Both hold entity ids in the order they were added; a selection in progress
// brackets additions made by one selection step.
//
// Whoever shows the members is told when they change: once, until it has
// shown them (MarkShown), so that adding or removing many objects one by one
// asks for one repaint. A selection step tells at its end.

#include "drawing/OdDbObjectId.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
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
    const std::vector<OdDbObjectId>& GetIds() const;

    // Counts every change of the members.
    uint64_t GetRevision() const { return m_revision; }
    void SetChangedCallback(std::function<void()> callback) { m_changed = std::move(callback); }
    // The members as they are now are shown: the next change tells again.
    void MarkShown() { m_told = false; }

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
    // After every change of the members, or at the end of the selection step
    // that made changes; unlike the changed callback, never held back.
    virtual void MembersChanged() {}

private:
    void Changed();
    void Tell();

    CHmDocument* m_document;
    bool m_highlight;
    // The members in order; removed ones leave a gap until the order is
    // next asked for, so that removing many members one by one stays cheap.
    mutable std::vector<OdDbObjectId> m_ids;
    mutable size_t m_gaps = 0;
    std::unordered_set<OdDbObjectId> m_members;
    uint64_t m_revision = 0;
    std::function<void()> m_changed;
    bool m_told = false;
    bool m_changedInStep = false;
    int m_selectionDepth = 0;
    int m_selectionsStarted = 0;
    int m_updates = 0;
    int m_layerChanges = 0;
};

class CHmMainSelectionSet : public CHmDocumentSelectionSet
{
public:
    explicit CHmMainSelectionSet(CHmDocument* document) : CHmDocumentSelectionSet(document, true) {}

    // Whoever shows what the user selected in any drawing (the properties
    // palette) hears of every change of any pick-first set; the set passed
    // is the one that changed. The token removes the watcher again.
    using Watcher = std::function<void(const CHmMainSelectionSet&)>;
    static int AddWatcher(Watcher watcher);
    static void RemoveWatcher(int token);

    // In remove mode what a selection step picks comes out of the set
    // instead of going in (a pick with Shift held on a member). Every
    // command's end puts the set back into add mode.
    bool IsRemoveMode() const { return m_removeMode; }
    void SetRemoveMode(bool remove) { m_removeMode = remove; }

protected:
    void MembersChanged() override;

private:
    bool m_removeMode = false;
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
