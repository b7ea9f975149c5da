/*
 * Reads and sets application variables through the system services, and reads integer variables of
 * a drawing. The services are looked up again on each call, so a read made while they are absent
 * gives the fallback and a setting does nothing. An OdError raised by a variable access does not
 * leave these functions: the reads turn it into the fallback or 0, the setter prints it.
 */
#include "input/HmInputVariables.h"

#include "drawing/OdDbDatabase.h"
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

double HmInputAppReal(const char16_t* name, double fallback)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    try {
        // Stays null without the variables object, so that case and a variable without a value
        // share the fallback below.
        OdResBufPtr value = variables ? variables->GetValue(OdString(name)) : OdResBufPtr();
        return value ? value->getDouble() : fallback;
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

int HmInputDrawingInt(const OdDbDatabase* db, const char16_t* name)
{
    if (!db)
        return 0;
    try {
        OdResBufPtr value = db->getSysVar(OdString(name));
        if (value.isNull())
            return 0;
        switch (value->restype()) {
        // Integers are read at their own width; any other type is read as a switch and can give
        // only 1 or 0.
        case OdResBuf::kRtInt16:
            return value->getInt16();
        case OdResBuf::kRtInt32:
            return value->getInt32();
        default:
            return value->getBool() ? 1 : 0;
        }
    } catch (const OdError&) {
        return 0;
    }
}
