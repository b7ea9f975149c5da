#pragma once

// The command-history recorder of the process: a tree of the commands that
// ran and the input each took. Opening an entry adds it below the entry that
// is open (or at the top when none is) and makes it the open one; closing
// goes back to its parent. Entries opened by name (LISP expressions,
// unknown names) have no names of their own, flags -1 and the name as their
// first argument. Only the open entry takes more (arguments, entries opened
// in it): once closed, an entry and all it holds stay as they are until
// every entry is deleted.

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class OdEdCommand;

// One input a command took.
class CHmHistoryArg
{
public:
    explicit CHmHistoryArg(OdResBufPtr value) : m_value(std::move(value)) {}
    const OdResBuf* GetValue() const { return m_value.get(); }

private:
    OdResBufPtr m_value;
};

class CHmHistoryCommand
{
public:
    CHmHistoryCommand(const CHmString& globalName, const CHmString& localName, int32_t flags,
                      CHmHistoryCommand* parent);

    const CHmString& GetGlobalName() const { return m_globalName; }
    const CHmString& GetLocalName() const { return m_localName; }
    int32_t GetFlags() const { return m_flags; }
    CHmHistoryCommand* GetParent() const { return m_parent; }
    const std::vector<CHmHistoryArg>& GetArgs() const { return m_args; }
    const std::vector<std::unique_ptr<CHmHistoryCommand>>& GetChildren() const { return m_children; }
    // How many of its parent's arguments came before it: where it was
    // opened among them.
    size_t GetPlace() const { return m_place; }

    void AddArg(const OdResBuf* value);
    CHmHistoryCommand* AddChild(std::unique_ptr<CHmHistoryCommand> child);

    // The text of one value; false for a value without one.
    typedef std::function<bool(CHmString& text, const OdResBuf* value)> ValueText;
    // The entry as lines of text: its name (its local name, else its global
    // one; an entry by name the name it holds), then its arguments and the
    // entries opened in it in the order they came, two blanks further in
    // than the entry. A value of several lines keeps its indent on each.
    // No line feed after the last line.
    CHmString Format(const ValueText& valueText) const;

private:
    void Format(QStringList& lines, const ValueText& valueText, const QString& indent) const;

    CHmString m_globalName;
    CHmString m_localName;
    int32_t m_flags;
    CHmHistoryCommand* m_parent;
    size_t m_place = 0;
    std::vector<CHmHistoryArg> m_args;
    std::vector<std::unique_ptr<CHmHistoryCommand>> m_children;
};

// Opens an entry for the command; null closes the open entry.
void AddHistoryCommand(const OdEdCommand* command);
// Opens an entry holding the name; an empty name closes the open entry.
void AddHistoryCommandByName(const CHmString& name);
// The open entry; null when none is open.
CHmHistoryCommand* GetCurrentHistoryRecorder();
// The top-level entries, oldest first: every document's input history.
const std::vector<std::unique_ptr<CHmHistoryCommand>>& GetHistoryRecorders();
// Deletes every entry (at shutdown).
void ClearHistoryRecorders();
// Grows with every change of the entries (one opened or closed, an
// argument added): a text made of them is current while it is what it was.
uint64_t GetHistoryRecorderChanges();
// Grows each time every entry is deleted: entries seen before are gone.
uint64_t GetHistoryRecorderClears();
