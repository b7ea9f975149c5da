/*
 * Keeps the fallback parts' command names in vectors whose last element is the current or latest
 * one, and tells input-context reactors about quiescent states. The reactors are held as raw
 * pointers, so each must be removed before it is destroyed.
 */
#include "document/CHmDocumentDefaultParts.h"


#include <algorithm>

CHmString CHmDefaultCommandContext::GetCurrentCommandName() const
{
    return m_commands.empty() ? CHmString() : m_commands.back();
}

// Commands nest: after LINE and then ZOOM begin, one call makes LINE current again. A call with
// nothing running does nothing.
void CHmDefaultCommandContext::EndCommand()
{
    if (!m_commands.empty())
        m_commands.pop_back();
}

CHmString CHmDefaultCommandsHistory::GetLastCommand() const
{
    return m_commands.empty() ? CHmString() : m_commands.back();
}

bool CHmDefaultCommandsHistory::SaveHistory(const CHmString& path) const
{
    return WriteHistoryFile(m_commands, path);
}

void CHmDefaultUserIO::AddInputContextReactor(CHmInputContextReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmDefaultUserIO::RemoveInputContextReactor(CHmInputContextReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// Iterating over a copy lets a reactor add or remove others during the call. The second lookup
// skips one that was removed meanwhile and may be gone.
void CHmDefaultUserIO::FireBeginQuiescentState()
{
    const std::vector<CHmInputContextReactor*> copy = m_reactors;
    for (CHmInputContextReactor* reactor : copy)
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
            reactor->BeginQuiescentState();
}

void CHmDefaultUserIO::FireEndQuiescentState()
{
    const std::vector<CHmInputContextReactor*> copy = m_reactors;
    for (CHmInputContextReactor* reactor : copy)
        if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
            reactor->EndQuiescentState();
}
