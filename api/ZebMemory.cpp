/*
 * Hands out zeroed heap blocks and records each address with its kind in one mutex-guarded table.
 * Release and IsLive look an address up there without reading the memory behind it, so a pointer
 * that is not in the table is answered with false.
 */
#include "api/ZebMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace ZebMemory {

namespace {

struct Registry
{
    std::mutex lock;
    std::unordered_map<const void*, Kind> live;
};

Registry& Blocks()
{
    static Registry registry;
    return registry;
}

} // namespace

void* Allocate(std::size_t size, Kind kind)
{
    if (size == 0)
        return nullptr;
    void* block = std::calloc(1, size);
    if (!block)
        return nullptr;
    Registry& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.live[block] = kind;
    return block;
}

bool Release(void* block, Kind kind)
{
    if (!block)
        return false;
    {
        Registry& registry = Blocks();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.live.find(block);
        if (found == registry.live.end() || found->second != kind)
            return false;
        // The entry goes before the block is freed: afterwards another thread's Allocate could get
        // the same address, and its new entry would be the one erased.
        registry.live.erase(found);
    }
    std::free(block);
    return true;
}

bool IsLive(const void* block, Kind kind)
{
    Registry& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.live.find(block);
    return found != registry.live.end() && found->second == kind;
}

std::size_t LiveCount()
{
    Registry& registry = Blocks();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.live.size();
}

std::size_t Length(const char16_t* text)
{
    std::size_t length = 0;
    while (text && text[length])
        ++length;
    return length;
}

char16_t* NewString(const char16_t* text, std::size_t length)
{
    // The extra unit stays zero from calloc and ends the string: two units of text take (2 + 1) *
    // 2 = 6 bytes. An empty text still gets a block of its own.
    auto* copy = static_cast<char16_t*>(Allocate((length + 1) * sizeof(char16_t), Kind::String));
    if (copy && text && length)
        std::memcpy(copy, text, length * sizeof(char16_t));
    return copy;
}

char* NewString(const char* text, std::size_t length)
{
    auto* copy = static_cast<char*>(Allocate(length + 1, Kind::String));
    if (copy && text && length)
        std::memcpy(copy, text, length);
    return copy;
}

} // namespace ZebMemory
