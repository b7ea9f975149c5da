#include "command/CHmCommandsHistoryImpl.h"

#include "command/CHmCommandContextImpl.h"
#include "kernel/CHmCommandToken.h"

void CHmCommandsHistoryImpl::Append(std::vector<CHmString>& list, const CHmString& text)
{
    if (list.empty() || list.back().qstring() != text.qstring())
        list.push_back(text);
}

void CHmCommandsHistoryImpl::AddCommand(const CHmString& command)
{
    Append(m_commands, command);
    Append(m_entered, command);
    m_recall = m_commands.size();
}

CHmString CHmCommandsHistoryImpl::GetLastCommand() const
{
    m_recall = m_commands.size();
    return m_commands.empty() ? CHmString() : m_commands.back();
}

void CHmCommandsHistoryImpl::Clear()
{
    m_commands.clear();
    m_entered.clear();
    m_recall = 0;
}

bool CHmCommandsHistoryImpl::SaveHistory(const CHmString& path) const
{
    return WriteHistoryFile(m_commands, path);
}

void CHmCommandsHistoryImpl::AddCommand(const CHmCommandToken& token, const CHmCommandContextImpl* context)
{
    const bool idle = !context || context->IsIdle();
    const bool quiet = context && (context->IsLISPActive() || context->IsScriptRunning());
    QString text = token.GetToken().qstring();
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const OdEdCommand* command = token.GetCommand();
    if (token.IsLISP()) {
        if (!quiet)
            Append(m_entered, CHmString(text));
        return;
    }
    if (!command) {
        if (idle)
            Append(m_entered, CHmString(text));
        return;
    }
    if ((command->flags() & OdEdCommand::kNoHistory) || quiet)
        return;
    if (!token.IsSetVarCommand() && !token.IsLISPRegisteredCommand()) {
        text = command->localName().qString();
        if (text.startsWith(QLatin1Char('+')))
            text.remove(0, 1);
    }
    if (idle) {
        Append(m_commands, CHmString(text));
        m_recall = m_commands.size();
    }
    Append(m_entered, CHmString(text));
}

CHmString CHmCommandsHistoryImpl::RecallPrevious()
{
    if (m_commands.empty())
        return CHmString();
    if (m_recall > 0)
        --m_recall;
    return m_commands[m_recall];
}

CHmString CHmCommandsHistoryImpl::RecallNext()
{
    if (m_commands.empty() || m_recall >= m_commands.size())
        return CHmString();
    ++m_recall;
    if (m_recall >= m_commands.size()) {
        m_recall = m_commands.size();
        return CHmString();
    }
    return m_commands[m_recall];
}
