#include "app/CHmBatchRun.h"

#include "app/CHmStartupSwitches.h"
#include "kernel/CHmScriptEngine.h"

namespace {

CHmBatchRun* g_current = nullptr;

} // namespace

CHmBatchRun::CHmBatchRun(bool batch, std::function<void(int)> exit) : m_batch(batch), m_exit(std::move(exit))
{
    g_current = this;
}

CHmBatchRun::~CHmBatchRun()
{
    if (g_current == this)
        g_current = nullptr;
}

CHmBatchRun* CHmBatchRun::Current()
{
    return g_current;
}

CHmString CHmBatchRun::TakeStartupScript(CHmStartupSwitches& switches)
{
    const std::optional<CHmString> script = switches.TakeScriptFile();
    if (!script)
        return CHmString();
    if (CHmBatchRun* batch = Current())
        batch->ScriptTaken(*script);
    return *script;
}

void CHmBatchRun::ScriptTaken(const CHmString& script)
{
    if (!m_batch || m_state != State::Waiting)
        return;
    if (script.isEmpty())
        Fail();
    else
        m_state = State::Taken;
}

void CHmBatchRun::ScriptHandedOver(bool read)
{
    if (m_state != State::Taken)
        return;
    if (read)
        m_state = State::HandedOver;
    else
        Fail();
}

void CHmBatchRun::ScriptStarted()
{
    if (m_state != State::HandedOver)
        return;
    m_state = State::Running;
    m_depth = CHmScriptNesting::Depth();
}

void CHmBatchRun::ScriptEnded()
{
    if (m_state == State::Running && CHmScriptNesting::Depth() < m_depth)
        m_state = State::Finished;
}

void CHmBatchRun::ScriptStopped()
{
    if (m_state == State::Running)
        Fail();
}

void CHmBatchRun::Fail()
{
    m_state = State::Failed;
    if (m_exit)
        m_exit(kExitScriptFailed);
}
