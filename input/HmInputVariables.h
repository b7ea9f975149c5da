#pragma once

// The program's variables as the input code reads and sets them: a value
// that cannot be read gives the fallback, a refused setting is reported on
// the error stream and changes nothing.

#include <cstdint>

class OdDbDatabase;

int HmInputAppInt(const char16_t* name, int fallback);
double HmInputAppReal(const char16_t* name, double fallback);
void HmInputSetAppInt(const char16_t* name, int value);
// An integer or switch variable of the drawing; 0 without a drawing or when
// it cannot be read.
int HmInputDrawingInt(const OdDbDatabase* db, const char16_t* name);
