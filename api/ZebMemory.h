#pragma once

// Every block the add-on interface hands to a module (records, their strings
// and binary chunks, strings and blocks asked for) is registered here while
// it lives. A free operation looks a pointer up before it touches it, so a
// record a module made with malloc, or one already freed, is refused rather
// than corrupting the heap; and a record block carries a magic value besides.

#include <cstddef>
#include <cstdint>

namespace ZebMemory {

enum class Kind { RecordW, RecordA, String, Block };

// A new zeroed block of that many bytes, or null.
void* Allocate(std::size_t size, Kind kind);
// Frees a live block of that kind; false (nothing freed) for any other pointer.
bool Release(void* block, Kind kind);
bool IsLive(const void* block, Kind kind);
// Live blocks of every kind: what a test sees leak.
std::size_t LiveCount();

// Strings owned by records and handed out: UTF-16 with a zero unit, UTF-8 with a zero byte.
char16_t* NewString(const char16_t* text, std::size_t length);
char* NewString(const char* text, std::size_t length);
std::size_t Length(const char16_t* text);

} // namespace ZebMemory
