#include "kernel/CHmDocument.h"

#include "drawing/OdRxClass.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmScriptEngine.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmDocument, OdRxObject)

CHmScriptEngine::~CHmScriptEngine() = default;
CHmCommandContext::~CHmCommandContext() = default;
