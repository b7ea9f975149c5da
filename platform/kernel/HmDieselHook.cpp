#include "kernel/HmDieselHook.h"

#include <utility>

namespace {

CHmDieselEvaluator& Evaluator()
{
    static CHmDieselEvaluator evaluator;
    return evaluator;
}

} // namespace

void SetHmDieselEvaluator(CHmDieselEvaluator evaluator)
{
    Evaluator() = std::move(evaluator);
}

bool HasHmDieselEvaluator()
{
    return bool(Evaluator());
}

bool HmEvaluateDiesel(CHmDocument* document, const CHmString& text, CHmString& result)
{
    // A copy, so that an evaluator that replaces itself while it runs stays alive.
    const CHmDieselEvaluator evaluator = Evaluator();
    return evaluator ? evaluator(document, text, result) : false;
}
