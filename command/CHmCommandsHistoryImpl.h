#pragma once

// The commands entered in one document: the command list that Enter on an
// empty line repeats from and the Up and Down keys recall, and the list of
// everything entered at the command prompt (commands, LISP expressions,
// unknown names). An entry equal to the newest one is not stored again.

#include "kernel/CHmDocumentParts.h"

class CHmCommandContextImpl;
class CHmCommandToken;

class CHmCommandsHistoryImpl : public CHmCommandsHistory
{
public:
    // A plain text entered at the command prompt: added to both lists.
    void AddCommand(const CHmString& command) override;
    std::vector<CHmString> GetCommands() const override { return m_commands; }
    // Also puts the recall position back at the end.
    CHmString GetLastCommand() const override;
    void Clear() override;
    bool SaveHistory(const CHmString& path) const override;

    // A token the parser starts in the document, recorded as the history's
    // rules say: registered commands by their local name (a variable name
    // and a LISP command as typed), not while a LISP expression or a script
    // runs, nor those that ask to stay out; unknown names only at the
    // command prompt, and only in the entered list.
    void AddCommand(const CHmCommandToken& token, const CHmCommandContextImpl* context);

    // The entry before the recall position, which moves onto it (the oldest
    // answers again at the start); empty when the list is empty.
    CHmString RecallPrevious();
    // The entry after the recall position; empty at the end, which it stays at.
    CHmString RecallNext();
    // Everything entered at the command prompt, oldest first.
    const std::vector<CHmString>& GetEntered() const { return m_entered; }

private:
    static void Append(std::vector<CHmString>& list, const CHmString& text);

    std::vector<CHmString> m_commands;
    std::vector<CHmString> m_entered;
    mutable size_t m_recall = 0;
};
