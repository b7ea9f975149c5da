#pragma once

// Listeners of the customization model: the live menus and tool bars, the
// add-on interface and the automation server hear here of command
// definitions, menu items and tool-bar items as they are made and destroyed,
// and of the events of the built user interface.
//
// A reactor (kernel/CHmUIItems.h) registers with the manager (CHmUI::AddReactor) and must
// remove itself before it dies; CHmUIReactorRegistration does both.

#include "kernel/CHmUIItems.h"

#include <algorithm>
#include <memory>
#include <vector>

// The registered reactors, in registration order, each at most once. Shared
// with the deleters of the items the manager makes, so an item that outlives
// the manager is destroyed without a notification.
class CHmUIReactors
{
public:
    bool Add(CHmUIReactor* reactor)
    {
        if (!reactor || std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
            return false;
        m_reactors.push_back(reactor);
        return true;
    }
    bool Remove(CHmUIReactor* reactor)
    {
        const auto found = std::find(m_reactors.begin(), m_reactors.end(), reactor);
        if (found == m_reactors.end())
            return false;
        m_reactors.erase(found);
        return true;
    }
    // Calls `event` on every reactor; one removed by an earlier call is skipped.
    template <class Event>
    void Notify(Event event) const
    {
        const std::vector<CHmUIReactor*> snapshot = m_reactors;
        for (CHmUIReactor* reactor : snapshot)
            if (std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end())
                event(*reactor);
    }

private:
    std::vector<CHmUIReactor*> m_reactors;
};
