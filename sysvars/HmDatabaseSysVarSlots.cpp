#include "sysvars/HmDatabaseSysVarSlots.h"

#include "sysvars/HmSysVarTable.h"

#include <array>

namespace {

constexpr size_t kShadowSlots = kHmSysVarLastShadow - kHmSysVarFirstShadow + 1;

std::array<CHmLibrarySysVarSlots, kShadowSlots>& Slots()
{
    static std::array<CHmLibrarySysVarSlots, kShadowSlots> table;
    return table;
}

} // namespace

CHmLibrarySysVarSlots& HmLibrarySysVarSlots(HmSysVarId id)
{
    if (id >= kHmSysVarFirstShadow && id <= kHmSysVarLastShadow)
        return Slots()[size_t(id - kHmSysVarFirstShadow)];
    // Callers may write to what they get; give them a pair nobody reads.
    static CHmLibrarySysVarSlots none;
    none = CHmLibrarySysVarSlots();
    return none;
}

void HmClearLibrarySysVarSlots()
{
    Slots().fill(CHmLibrarySysVarSlots());
}
