#pragma once

// The application's pending command requests, in the order they were queued.
// The first request that finds the list empty is the one that must wake the
// main window; the rest wait their turn behind it.

#include "drawing/OdResBuf.h"

#include <deque>

class CHmPendingRequests
{
public:
    // Keeps a reference; true when the list was empty before.
    bool Append(OdResBuf* request)
    {
        const bool wasEmpty = m_requests.empty();
        m_requests.emplace_back(request);
        return wasEmpty;
    }
    // The first request, removed from the list; null when there is none.
    OdResBufPtr Take()
    {
        if (m_requests.empty())
            return OdResBufPtr();
        OdResBufPtr first = m_requests.front();
        m_requests.pop_front();
        return first;
    }
    bool IsEmpty() const { return m_requests.empty(); }
    size_t Size() const { return m_requests.size(); }
    void Clear() { m_requests.clear(); }

private:
    std::deque<OdResBufPtr> m_requests;
};
