#pragma once

// The program's variables as the input code reads and sets them: a value
// that cannot be read gives the fallback, a refused setting is reported on
// the error stream and changes nothing.

#include <cstdint>

int HmInputAppInt(const char16_t* name, int fallback);
void HmInputSetAppInt(const char16_t* name, int value);
