#include "input/HmInputVariables.h"

#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"

#include <cstdio>

int HmInputAppInt(const char16_t* name, int fallback)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    try {
        return variables ? variables->GetInt(OdString(name)) : fallback;
    } catch (const OdError&) {
        return fallback;
    }
}

void HmInputSetAppInt(const char16_t* name, int value)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    if (!variables)
        return;
    try {
        variables->SetInt(OdString(name), value);
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    }
}
