#pragma once

// A command as the command processing sees it (CHmCommand), and one token of
// a request read as a command (CHmCommandToken).

#include "drawing/OdEdCommand.h"
#include "kernel/CHmString.h"

class CHmDocument;
class CHmExpressionParser;

// Base of the command objects that the application itself defines (LISP
// commands, ...): flags that can be changed, a hidden state, help, and the
// work operation that execute calls.
class CHmCommand : public OdEdCommand
{
public:
    OdUInt32 flags() const override { return m_flags; }
    void SetFlags(OdUInt32 flags) { m_flags = flags; }
    // A hidden command is found only by a name written with a leading ".".
    void undefine(bool hidden) { m_undefined = hidden; }
    bool IsUndefined() const { return m_undefined; }
    virtual void Help() {}
    void execute(OdEdCommandContext* context) override;
    // The work; 5100 done, -5001 failed, -5002 cancelled.
    virtual int Run(OdEdCommandContext* context) = 0;

    // The group of the application's own commands.
    static CHmString GetBuiltInGroupName();
    // The group of the commands that the LISP applications of that document
    // define; it holds "LISP" and differs from one document to the other.
    static CHmString GetLISPGroupName(const CHmDocument* document);

private:
    OdUInt32 m_flags = 0;
    bool m_undefined = false;
};
typedef OdSmartPtr<CHmCommand> CHmCommandPtr;

// Any command of the stack switched off (UNDEFINE, an add-on's
// UndefineCommandW) or on again: switched off, it is found only by a name
// written with a leading ".".
void HmSetCommandUndefined(OdEdCommand* command, bool undefined);
bool HmIsCommandUndefined(const OdEdCommand* command);
// The command of that name (global or local, "_" and "." prefixes left out)
// in any group; null when none.
OdEdCommandPtr HmFindCommandByName(const QString& name);

// One token read as a command: its text, the command it names and how it was
// entered. Prefixes of a command name: "'" transparent (quoted), "." the
// built-in command even when hidden, "_" the global name, "+" none of ours.
class CHmCommandToken
{
public:
    CHmCommandToken() = default;
    CHmCommandToken(const CHmString& text, CHmExpressionParser* parser);

    // The text as received.
    const CHmString& GetToken() const { return m_text; }
    // The name without the prefixes and trailing blanks and line breaks.
    const CHmString& GetCommandName() const { return m_name; }
    // The registered command; null when none has that name.
    OdEdCommand* GetCommand() const { return m_command.get(); }
    bool IsQuoted() const { return m_quoted; }
    // A LISP expression: "(...)" or "!name".
    bool IsLISP() const { return m_lisp; }
    // A command that a LISP application defined.
    bool IsLISPRegisteredCommand() const;
    // A system variable's name typed as a command: it runs the variable
    // command, which asks for the new value.
    bool IsSetVarCommand() const { return m_setVar; }
    // Read by reactors; the kernel sets nothing in it here.
    OdUInt8 GetState() const { return m_state; }
    void SetState(OdUInt8 state) { m_state = state; }

    // The global name of the command that a typed variable name runs.
    static const OdChar* SetVarCommandName();

private:
    CHmString m_text;
    CHmString m_name;
    OdEdCommandPtr m_command;
    bool m_quoted = false;
    bool m_lisp = false;
    bool m_setVar = false;
    OdUInt8 m_state = 0;
};
