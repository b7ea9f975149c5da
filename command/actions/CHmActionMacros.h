#pragma once

// The action-macro subsystem of a run, made by the command processing at
// the end of start-up and dropped at shutdown: it gives every document its
// action recorder, registers the record classes and the macro manager, loads
// the macros of the action-macro folder and writes them back at the end.

#include "command/actions/CHmActionMacroManagerImpl.h"
#include "kernel/CHmDocumentPartsFactory.h"

class CHmActionMacros : public CHmDocumentPartsFactory
{
public:
    CHmActionMacros();
    ~CHmActionMacros() override;
    CHmActionMacros(const CHmActionMacros&) = delete;
    CHmActionMacros& operator=(const CHmActionMacros&) = delete;

    std::unique_ptr<CHmActionRecorder> CreateActionRecorder(CHmDocument& document) override;
    CHmActionMacroManagerImpl& GetManager() { return m_manager; }

private:
    CHmActionMacroManagerImpl m_manager;
};
