#pragma once

// What the variable dictionary holds, to compare before and after: per key,
// the object and, for a variable entry, its three functions.

#include "drawing/OdSysVarDictionary.h"

#include <QString>

#include <map>
#include <tuple>

namespace OrlixTest {

using SysVarEntryState = std::tuple<const OdRxObject*, OdSysVarInfo::GetFunc, OdSysVarInfo::SetFunc,
                                    OdSysVarInfo::MapFunc>;

inline std::map<QString, SysVarEntryState> SysVarDictionaryState()
{
    std::map<QString, SysVarEntryState> state;
    for (OdRxDictionaryIteratorPtr it = oddbSysVarDictionary()->newIterator(); !it->done(); it->next()) {
        const OdRxObjectPtr object = it->object();
        const OdSysVarInfoPtr info = OdSysVarInfo::cast(object.get());
        state[it->getKey().qString()] = info.isNull()
            ? SysVarEntryState(object.get(), nullptr, nullptr, nullptr)
            : SysVarEntryState(object.get(), info->m_getFunc, info->m_setFunc, info->m_mapFunc);
    }
    return state;
}

} // namespace OrlixTest
