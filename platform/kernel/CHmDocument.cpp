#include "kernel/CHmDocument.h"

#include "drawing/OdRxClass.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmScriptEngine.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDocument, OdRxObject)

CHmScriptEngine::~CHmScriptEngine() = default;

namespace {
// Scripts run on the main thread only.
int g_scriptNesting = 0;
} // namespace

int CHmScriptNesting::Depth()
{
    return g_scriptNesting;
}

void CHmScriptNesting::Enter()
{
    ++g_scriptNesting;
}

void CHmScriptNesting::Leave()
{
    if (g_scriptNesting > 0)
        --g_scriptNesting;
}
CHmCommandContext::~CHmCommandContext() = default;
