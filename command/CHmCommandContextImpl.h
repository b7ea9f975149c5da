#pragma once

// The command state of one document: the stack of the commands and LISP
// expressions active in it (inner over outer), the group name, the repeat
// flag, the counter and the follow-up request that a command leaves behind;
// and the user-input object through which its commands take their answers.

#include "command/CHmTokenUserIO.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocumentParts.h"

#include <vector>

class CHmCommandContextImpl : public CHmDocumentCommandContext
{
public:
    explicit CHmCommandContextImpl(CHmDocument* document);
    ~CHmCommandContextImpl() override;

    // ---- CHmCommandContext ----
    void SetArbitraryObject(OdRxObject* object) override;
    OdRxObjectPtr GetArbitraryObject() const override { return m_followUp; }
    CHmString GetCurrentCommandName() const override;
    bool IsIdle() const override { return m_commands.empty(); }
    bool IsCommandOutputSuppressed() const override;
    CHmString GetActiveCommandNames() const override;
    bool GetRepeatFlag() const override { return m_repeat; }
    void SetRepeatFlag(bool repeat) override { m_repeat = repeat; }
    bool IsTransparentActive() const override;
    bool IsLISPActive() const override;

    CHmString GetGroupName() const { return m_groupName; }
    void SetGroupName(const CHmString& name) { m_groupName = name; }
    bool IsSetVarActive() const;
    bool IsScriptRunning() const;
    int GetCommandDepth() const override { return int(m_commands.size()); }
    // The innermost token; null when idle.
    const CHmCommandToken* GetCurrentCommand() const;
    // Counted from the outermost; null when the index is not below the depth.
    const CHmCommandToken* GetCommandAt(int index) const override;
    // Puts the token on the stack; the entry's number, for PopCommand.
    int PushCommand(const CHmCommandToken& token);
    // Takes that entry off, wherever it is: a command that waits in an
    // execution context of its own (left at a prompt by a command request)
    // stays active while the expression that started it ends over it.
    void PopCommand(int entry);
    int GetCounter() const { return m_counter; }
    void SetCounter(int counter) { m_counter = counter; }

    // True while one of the document's commands waits inside a prompt.
    bool IsInputPending() const;
    CHmTokenUserIO* GetUserIO() const { return m_userIO.get(); }
    // The user-input object the document's commands ask: the document's own
    // when it is one (the interactive input), else the token one.
    OdDbUserIO* GetCommandUserIO() const;
    // Answers taken by the document's prompts so far.
    int GetAnswerCount() const;
    CHmDocument* GetDocument() const { return m_document; }

    // Set while a repetition runs, so that the repeated command does not
    // start another one of its own.
    bool IsRepeating() const { return m_repeating; }
    void SetRepeating(bool repeating) { m_repeating = repeating; }

    // The document's context when it is one of these; null otherwise.
    static CHmCommandContextImpl* Of(CHmDocument* document);

private:
    CHmDocument* m_document;
    std::vector<CHmCommandToken> m_commands;
    // The entry number of each token of m_commands, in the same order.
    std::vector<int> m_entries;
    int m_lastEntry = 0;
    CHmString m_groupName;
    bool m_repeat = false;
    bool m_repeating = false;
    int m_counter = 0;
    OdRxObjectPtr m_followUp;
    OdSmartPtr<CHmTokenUserIO> m_userIO;
};
