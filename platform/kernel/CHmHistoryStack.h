#pragma once

// A per-drawing memory that commands keep between commands: a stack of
// entries of one kind, reached by name through the drawing's history
// (CHmDatabaseHistory). Each stack copies the entries it is given as its own
// entry type.

class CHmHistoryItem
{
public:
    virtual ~CHmHistoryItem() = default;
};

class CHmHistoryStack
{
public:
    virtual ~CHmHistoryStack() = default;
    virtual bool IsEmpty() = 0;
    // The newest entry; callers test IsEmpty first.
    virtual CHmHistoryItem& Top() = 0;
    // Removes the newest entry; nothing when the stack is empty.
    virtual void Pop() = 0;
    // Stores a copy of the entry as the newest one.
    virtual void Push(const CHmHistoryItem& item) = 0;
    virtual int GetStackDepth() = 0;
};
