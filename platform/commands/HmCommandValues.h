#pragma once

// Variable values as the commands show, read and set them.

#include "commands/HmCommandSite.h"

#include "drawing/OdResBuf.h"

#include <QString>

// The value as the command line shows it ("0.5,0.5" for a point).
QString HmShownValue(const OdResBuf* value);
// The typed text as a value of the current value's kind; null when it is not one.
OdResBufPtr HmValueLike(const OdResBuf& current, const QString& text);
// The number as a value of the current value's kind (integer, flag or real).
OdResBufPtr HmNumberLike(const OdResBuf& current, double number);

// A variable of the application (those the program keeps) or else of the
// site's drawing; null for a name that is neither.
OdResBufPtr HmGetVariable(const CHmCommandSite& site, const char16_t* name);
double HmGetNumber(const CHmCommandSite& site, const char16_t* name);
// Sets it through the variable's own set path; a refused value is reported
// ("Invalid value for NAME.") and false returned.
bool HmSetVariable(const CHmCommandSite& site, const char16_t* name, const OdResBuf* value);
bool HmSetNumber(const CHmCommandSite& site, const char16_t* name, double number);
