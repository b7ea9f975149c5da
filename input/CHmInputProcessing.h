#pragma once

// The interactive input of the application, made once by start-up after the
// command processing: every document made from then on gets a CHmUserIOImpl
// as its user-input object, and the application-wide event filter that
// serves the waits of all documents is installed.

#include "input/CHmModalEventLoop.h"
#include "kernel/CHmDocumentPartsFactory.h"

class CHmInputPartsFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmUserIO> CreateUserIO(CHmDocument& document) override;
};

class CHmInputProcessing
{
public:
    CHmInputProcessing();
    ~CHmInputProcessing();
    CHmInputProcessing(const CHmInputProcessing&) = delete;
    CHmInputProcessing& operator=(const CHmInputProcessing&) = delete;

    CHmEventFilter& GetEventFilter() { return m_filter; }

private:
    CHmEventFilter m_filter;
    CHmInputPartsFactory m_parts;
};
