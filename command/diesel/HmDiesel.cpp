/*
 * Gives each evaluation a parser of its own, so the success flag and any default drawing last for
 * one text only, and connects the quiet form to the kernel's hook.
 */
#include "command/diesel/HmDiesel.h"

#include "command/diesel/CHmDIESELParser.h"

#include "kernel/HmDieselHook.h"

bool EvaluateDieselText(CHmDocument* document, const CHmString& in, CHmString& out, bool quiet)
{
    CHmDIESELParser parser(document, quiet);
    out = parser.EvaluateDiesel(in);
    return parser.Succeeded();
}

void RegisterHmDieselEvaluator()
{
    SetHmDieselEvaluator([](CHmDocument* document, const CHmString& text, CHmString& result) {
        EvaluateDieselText(document, text, result, true);
        return true;
    });
}
