/*
 * Turns typed command text into a command of the global stack, and keeps track of which commands
 * are switched off. A token strips the prefixes from its text, then tries the name as a command,
 * as an alias of the active profile and last as a system variable, which it hands to the SETVAR
 * command. The switched-off state lives in the CHmCommand object itself or, for other commands, in
 * a process-wide set of keys.
 */
#include "kernel/CHmCommandToken.h"

#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemServices.h"

namespace {

// The command that the active profile's alias table gives the name; empty
// when the name is no alias.
QString AliasedCommand(const QString& name)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmProfileManager* profiles = services ? services->GetProfileManager() : nullptr;
    CHmProfile* profile = profiles ? profiles->GetActiveProfile() : nullptr;
    if (!profile)
        return QString();
    CHmString command;
    profile->FindCommandAlias(command, CHmString(name));
    // An entry that maps a name to itself counts as no alias.
    return command.qstring() == name ? QString() : command.qstring().trimmed();
}

} // namespace

#include <QSet>

void CHmCommand::execute(OdEdCommandContext* context)
{
    // Run reports by status code, while callers of execute expect exceptions: -5002 becomes a
    // cancel, -5001 an error, and any other code ends normally.
    switch (Run(context)) {
    case -5002:
        throw OdEdCancel();
    case -5001:
        throw OdError(eInvalidInput);
    default:
        break;
    }
}

CHmString CHmCommand::GetBuiltInGroupName()
{
    return CHmString(u"HM_BUILTIN");
}

CHmString CHmCommand::GetLISPGroupName(const CHmDocument* document)
{
    // Each document gets its own group, such as "HM_LISP_3" for number 3; a null document gives
    // "HM_LISP_0".
    return CHmString(QStringLiteral("HM_LISP_%1").arg(document ? document->GetHmNumber() : 0));
}

namespace {

// Commands of the stack that are not CHmCommand objects, switched off: by
// group and global name, upper case.
QSet<QString>& UndefinedCommands()
{
    static QSet<QString> names;
    return names;
}

QString KeyOf(const OdEdCommand* command)
{
    // Upper case on both parts makes the key independent of how the names are written.
    return command->groupName().qString().toUpper() + QLatin1Char('|') + command->globalName().qString().toUpper();
}

} // namespace

void HmSetCommandUndefined(OdEdCommand* command, bool undefined)
{
    if (!command)
        return;
    // Own commands carry the flag themselves and must not enter the set, since
    // HmIsCommandUndefined asks the object first.
    if (CHmCommand* own = dynamic_cast<CHmCommand*>(command)) {
        own->undefine(undefined);
        return;
    }
    if (undefined)
        UndefinedCommands().insert(KeyOf(command));
    else
        UndefinedCommands().remove(KeyOf(command));
}

bool HmIsCommandUndefined(const OdEdCommand* command)
{
    if (!command)
        return false;
    if (const CHmCommand* own = dynamic_cast<const CHmCommand*>(command))
        return own->IsUndefined();
    return UndefinedCommands().contains(KeyOf(command));
}

OdEdCommandPtr HmFindCommandByName(const QString& given)
{
    OdEdCommandStackPtr stack = odedRegCmds();
    QString name = given.trimmed();
    // Strips any mix of leading dots and underscores, so "_.LINE" is looked up as "LINE" and, if
    // that fails, as "_LINE".
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    if (stack.isNull() || name.isEmpty())
        return OdEdCommandPtr();
    OdEdCommandPtr command = stack->lookupCmd(OdString(name));
    if (command.isNull())
        command = stack->lookupCmd(OdString(QLatin1Char('_') + name));
    return command;
}

const OdChar* CHmCommandToken::SetVarCommandName()
{
    return u"_SETVAR";
}

CHmCommandToken::CHmCommandToken(const CHmString& text, CHmExpressionParser*) : m_text(text)
{
    QString name = text.qstring();
    // Only trailing blanks and line ends go; a leading space stays part of the name.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('\n'))
                               || name.endsWith(QLatin1Char('\r'))))
        name.chop(1);
    // A LISP expression or a "!" variable query keeps its whole text as the name and is never
    // looked up.
    if (name.startsWith(QLatin1Char('(')) || name.startsWith(QLatin1Char('!'))) {
        m_lisp = true;
        m_name = CHmString(name);
        return;
    }
    bool dotted = false;
    for (;;) {
        if (name.startsWith(QLatin1Char('\''))) {
            m_quoted = true;
            name.remove(0, 1);
        } else if (name.startsWith(QLatin1Char('.'))) {
            dotted = true;
            name.remove(0, 1);
        } else if (name.startsWith(QLatin1Char('+'))) {
            name.remove(0, 1);
        } else if (name.startsWith(QLatin1String("_.")) || name.startsWith(QLatin1String("_+"))) {
            // "_.NAME", "_+NAME": the global name, with the prefix after it.
            dotted = dotted || name[1] == QLatin1Char('.');
            // Removes just the character after the underscore: "'_.LINE" loses its quote in the
            // first pass, becomes "_LINE" with dotted set in the second, and ends the loop in the
            // third.
            name.remove(1, 1);
        } else {
            break;
        }
    }
    m_name = CHmString(name);
    OdEdCommandStackPtr stack = odedRegCmds();
    if (stack.isNull() || name.isEmpty())
        return;
    OdEdCommandPtr command = stack->lookupCmd(OdString(name));
    if (command.isNull() && name.startsWith(QLatin1Char('_')))
        command = stack->lookupCmd(OdString(name.mid(1)));
    if (!command.isNull()) {
        // A leading dot reaches a command even when it is switched off. Without it the token keeps
        // a null command and returns, so neither an alias nor a variable of that name is tried.
        if (HmIsCommandUndefined(command.get()) && !dotted)
            command = nullptr;
        m_command = command;
        return;
    }
    // A name that is no command may be a short name of one.
    if (!dotted) {
        const QString aliased = AliasedCommand(name);
        if (!aliased.isEmpty())
            if (OdEdCommandPtr found = stack->lookupCmd(OdString(aliased)); !found.isNull()) {
                const CHmCommand* own = dynamic_cast<const CHmCommand*>(found.get());
                if (!own || !own->IsUndefined()) {
                    m_command = found;
                    // The token takes the aliased command's name, not the short one typed.
                    m_name = CHmString(aliased);
                    return;
                }
            }
    }
    // Variables are looked up without the underscore, so "_OSMODE" is tried as "OSMODE". On a
    // match the command is SETVAR and the name is the variable's, but only when SETVAR itself is
    // on the stack.
    const QString variable = name.startsWith(QLatin1Char('_')) ? name.mid(1) : name;
    if (!variable.isEmpty() && !oddbSysVarInfo(OdString(variable)).isNull()) {
        m_command = stack->lookupCmd(OdString(SetVarCommandName()));
        m_setVar = !m_command.isNull();
        if (m_setVar)
            m_name = CHmString(variable);
    }
}

bool CHmCommandToken::IsLISPRegisteredCommand() const
{
    // Recognises the groups that GetLISPGroupName makes by the "LISP" in their name; the test is
    // case-sensitive.
    return m_command && CHmString(m_command->groupName()).qstring().contains(QLatin1String("LISP"));
}
