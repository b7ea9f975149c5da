/*
 * Keeps the line numbers of script items and a main-thread count of nested script runs.
 */
#include "kernel/CHmDocument.h"

#include "drawing/OdRxClass.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmScriptEngine.h"

#include <algorithm>

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDocument, OdRxObject)

CHmScriptEngine::~CHmScriptEngine() = default;

int CHmScriptSource::LineOf(int item) const
{
    // An index outside the table gives 0, the value that From also pads with.
    return item >= 0 && item < int(lines.size()) ? lines[size_t(item)] : 0;
}

std::shared_ptr<const CHmScriptSource> CHmScriptSource::From(int item, int before) const
{
    auto rest = std::make_shared<CHmScriptSource>();
    rest->file = file;
    // Items placed before the rest have no line of their own: lines {3, 5, 9} with item 1 and
    // before 2 become {0, 0, 5, 9}.
    rest->lines.assign(size_t(std::max(before, 0)), 0);
    if (item >= 0 && item < int(lines.size()))
        rest->lines.insert(rest->lines.end(), lines.begin() + item, lines.end());
    return rest;
}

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
    // An unmatched Leave keeps the depth at 0, so it cannot go negative.
    if (g_scriptNesting > 0)
        --g_scriptNesting;
}
CHmCommandContext::~CHmCommandContext() = default;
