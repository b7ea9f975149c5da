#include "command/actions/CHmActionMacros.h"

#include "command/actions/CHmActionRecorderImpl.h"

#include <cstdio>

namespace {

// Nothing of the start-up or shutdown has a command window to show these:
// they go where the program's other start-up troubles go.
void Report(const std::vector<CHmString>& problems)
{
    for (const CHmString& problem : problems)
        std::fprintf(stderr, "Orlix: %s\n", problem.qstring().toUtf8().constData());
}

} // namespace

CHmActionMacros::CHmActionMacros()
{
    HmRegisterActionRecordClasses();
    AddHmDocumentPartsFactory(this);
    SetHmActionMacroManager(&m_manager);
    std::vector<CHmString> problems;
    m_manager.LoadActionMacros(&problems);
    Report(problems);
}

CHmActionMacros::~CHmActionMacros()
{
    std::vector<CHmString> problems;
    m_manager.SaveActionMacros(&problems);
    Report(problems);
    if (GetHmActionMacroManager() == &m_manager)
        SetHmActionMacroManager(nullptr);
    RemoveHmDocumentPartsFactory(this);
    // Shutdown takes away what start-up added.
    HmUnregisterActionRecordClasses();
}

std::unique_ptr<CHmActionRecorder> CHmActionMacros::CreateActionRecorder(CHmDocument&)
{
    return std::make_unique<CHmActionRecorderImpl>();
}
