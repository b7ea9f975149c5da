#pragma once

// Readable failure messages for kernel types in GoogleTest assertions.

#include "kernel/CHmString.h"

#include <ostream>

inline void PrintTo(const CHmString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
