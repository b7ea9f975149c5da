// A test add-on module written in C++ against the header as it is shipped,
// with no extern "C" of its own: (ZEBCXX-HELLO) answers 73.
#include <orlix_addon.h>

ZEB_ADDON_MODULE_VERSION

namespace {

const ZebAddOnTable* g_table = nullptr;

const zeb_wchar kHello[] = {'z', 'e', 'b', 'c', 'x', 'x', '-', 'h', 'e', 'l', 'l', 'o', 0};

} // namespace

ZEB_ADDON_EXPORT int zeb_addon_entry(int message, const ZebAddOnTable* table, ZebApi api, long)
{
    if (!table || table->size < sizeof(ZebAddOnTable))
        return ZEB_RTERROR;
    g_table = table;
    switch (message) {
    case ZEB_MSG_LOAD: return g_table->DefunW(api, kHello, 1);
    case ZEB_MSG_INVOKE: return g_table->RetInt(api, 73);
    default: return ZEB_RTNORM;
    }
}
