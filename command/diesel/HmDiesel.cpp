#include "command/diesel/HmDiesel.h"

#include "command/diesel/CHmDIESELParser.h"

bool HmEvaluateDiesel(CHmDocument* document, const CHmString& in, CHmString& out, bool quiet)
{
    CHmDIESELParser parser(document, quiet);
    out = parser.EvaluateDiesel(in);
    return parser.Succeeded();
}
