/*
 * Turns the rows of HmSysVarTable.def into one constant array and answers questions about it: a
 * row by identifier, a row by name, whether a value suits a row, and the load order of the
 * application variables. The order of the array is checked at compile time because the search by
 * identifier depends on it. The name index and the saved list are built at first use and point
 * into the array, so their pointers stay valid for the whole run.
 */
#include "sysvars/HmSysVarTable.h"

#include <QHash>
#include <QString>

#include <algorithm>

namespace {

// A row stores this function's address, and the value is built at each call. Naming the
// alternative converts the default to the declared type, so a plain 0 for an OdInt16 variable
// cannot end up as another integer type.
template <HmSysVarId ID>
CHmSysVarValue MakeDefault()
{
    return CHmSysVarValue(std::in_place_type<HmSysVarType_t<ID>>, HmSysVarTraits<ID>::Default());
}

constexpr std::array<CHmSysVarInfo, kHmSysVarCount> kInfos = {{
#define HM_SYSVAR(STORAGE, NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                           \
    {HmSysVar_##NAME, #NAME, HmSysVarTypeOf_v<TYPE>, HmSysVarStorage::STORAGE,                     \
        HmSysVarSave::SAVE, FLAGS, RULE, &MakeDefault<HmSysVar_##NAME>},
#include "kernel/HmSysVarTable.def"
}};

// The >= refuses equal identifiers as well as descending ones; gaps between them are allowed.
constexpr bool InIdOrder()
{
    for (size_t i = 1; i < kInfos.size(); ++i)
        if (kInfos[i - 1].id >= kInfos[i].id)
            return false;
    return true;
}
static_assert(InIdOrder(), "the table's rows stand in identifier order");

HmSysVarSettingsForm FormOf(const CHmSysVarInfo& info)
{
    // The save treatment outranks the type: a Bool row marked Reset has no settings form.
    if (info.save == HmSysVarSave::NotSaved || info.save == HmSysVarSave::Reset)
        return HmSysVarSettingsForm::None;
    switch (info.type) {
    case HmSysVarType::Bool: return HmSysVarSettingsForm::Bool;
    case HmSysVarType::Int16: return HmSysVarSettingsForm::Short;
    case HmSysVarType::Int32: return HmSysVarSettingsForm::Long;
    case HmSysVarType::UInt32: return HmSysVarSettingsForm::ULong;
    case HmSysVarType::Double: return HmSysVarSettingsForm::Double;
    case HmSysVarType::String: return HmSysVarSettingsForm::String;
    case HmSysVarType::Int8:
    case HmSysVarType::LineWeight:
    case HmSysVarType::ProxyImage: return HmSysVarSettingsForm::Int;
    // Points, vectors, object ids, dates and code pages have no form here, whatever their save
    // treatment.
    default: return HmSysVarSettingsForm::None;
    }
}

// Position of a row in the load order: treatment first, then the type group
// the saved list names, then the identifier.
int SaveRank(HmSysVarSave save)
{
    switch (save) {
    case HmSysVarSave::Saved: return 0;
    case HmSysVarSave::LoadOnly: return 1;
    case HmSysVarSave::Reset: return 2;
    case HmSysVarSave::Registry: return 3;
    case HmSysVarSave::NotSaved: break;
    }
    return 4;
}

int TypeRank(const CHmSysVarInfo& info)
{
    // Registry rows all rank alike, which leaves them in plain identifier order.
    if (info.save == HmSysVarSave::Registry)
        return 0;
    switch (info.type) {
    case HmSysVarType::Int16: return 0;
    case HmSysVarType::Bool: return 1;
    case HmSysVarType::Int32: return 2;
    case HmSysVarType::Double: return 3;
    case HmSysVarType::String: return 4;
    default: return 5;
    }
}

} // namespace

const std::array<CHmSysVarInfo, kHmSysVarCount>& HmSysVarInfos()
{
    return kInfos;
}

const CHmSysVarInfo* HmFindSysVarById(OdUInt16 id)
{
    const auto found = std::lower_bound(kInfos.begin(), kInfos.end(), id,
        [](const CHmSysVarInfo& info, OdUInt16 wanted) { return info.id < wanted; });
    // lower_bound stops at the first identifier not below the wanted one, so the equality test is
    // needed: with rows 10 and 20, asking for 15 lands on 20 and must give null.
    return found != kInfos.end() && found->id == id ? &*found : nullptr;
}

const CHmSysVarInfo* HmFindSysVarByName(const OdString& name)
{
    // Keys and the name asked for are both put in upper case, so "ctab" and "CTAB" find the same
    // row; an unknown name gives null.
    static const QHash<QString, const CHmSysVarInfo*> byName = [] {
        QHash<QString, const CHmSysVarInfo*> map;
        map.reserve(int(kInfos.size()));
        for (const CHmSysVarInfo& info : kInfos)
            map.insert(QString::fromLatin1(info.name).toUpper(), &info);
        return map;
    }();
    return byName.value(name.qString().toUpper(), nullptr);
}

bool HmSysVarAccepts(const CHmSysVarInfo& info, const CHmSysVarValue& value)
{
    // The type must match exactly and nothing is converted: an OdInt32 of 1 is refused for an
    // Int16 variable even if the rule allows 1.
    return HmSysVarTypeOfValue(value) == info.type && HmRuleAccepts(info.rule, value);
}

const std::vector<CHmSavedSysVar>& HmSavedSysVars()
{
    static const std::vector<CHmSavedSysVar> saved = [] {
        std::vector<const CHmSysVarInfo*> rows;
        for (const CHmSysVarInfo& info : kInfos)
            if (info.IsApplicationVariable())
                rows.push_back(&info);
        // The comparison never looks at the identifier; the stable sort keeps the array's
        // identifier order among equal ranks. A saved Int16 (0, 0) comes before a saved Bool (0,
        // 1), and both before a load-only Int16 (1, 0).
        std::stable_sort(rows.begin(), rows.end(), [](const CHmSysVarInfo* a, const CHmSysVarInfo* b) {
            if (SaveRank(a->save) != SaveRank(b->save))
                return SaveRank(a->save) < SaveRank(b->save);
            return TypeRank(*a) < TypeRank(*b);
        });
        std::vector<CHmSavedSysVar> list;
        list.reserve(rows.size());
        for (const CHmSysVarInfo* info : rows)
            list.push_back({info, info->name, FormOf(*info)});
        return list;
    }();
    return saved;
}
