/*
 * Describes object properties and answers questions about them: which type GUIDs belong to point
 * lists, how a value is read or written through stored callbacks, and what several objects have in
 * common. A description wraps a getter and an optional setter; a collection shares ownership of
 * descriptions and is searched linearly by untranslated category and name. For a selection of
 * objects, CommonClass finds the class they share, and HmCommonPropertyValues reduces their values
 * to one value or a mark per description. The point list table is built on first use and does not
 * change afterwards.
 */
#include "properties/CHmProperty.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <algorithm>
#include <exception>

// The GUIDs must stay distinct: the lookups below compare their text and return the first match,
// so a part sharing its text with another would be assigned to the wrong list.
const CHmString CHmPropertyType::kLayerGUID(u"{8F2B1C40-0001-4C6E-9A51-5A0E1D3C7001}");
const CHmString CHmPropertyType::kLinetypeGUID(u"{8F2B1C40-0002-4C6E-9A51-5A0E1D3C7002}");
const CHmString CHmPropertyType::kLineweightGUID(u"{8F2B1C40-0003-4C6E-9A51-5A0E1D3C7003}");
const CHmString CHmPropertyType::kColorGUID(u"{8F2B1C40-0004-4C6E-9A51-5A0E1D3C7004}");
const CHmString CHmPropertyType::kAngleGUID(u"{8F2B1C40-0005-4C6E-9A51-5A0E1D3C7005}");
const CHmString CHmPropertyType::kVertexGUID(u"{8F2B1C40-0006-4C6E-9A51-5A0E1D3C7006}");
const CHmString CHmPropertyType::kTransparencyGUID(u"{8F2B1C40-0007-4C6E-9A51-5A0E1D3C7007}");
const CHmString CHmPropertyType::kVertexXGUID(u"{8F2B1C40-0008-4C6E-9A51-5A0E1D3C7008}");
const CHmString CHmPropertyType::kVertexYGUID(u"{8F2B1C40-0009-4C6E-9A51-5A0E1D3C7009}");
const CHmString CHmPropertyType::kVertexZGUID(u"{8F2B1C40-000A-4C6E-9A51-5A0E1D3C700A}");
const CHmString CHmPropertyType::kVertexStartWidthGUID(u"{8F2B1C40-000B-4C6E-9A51-5A0E1D3C700B}");
const CHmString CHmPropertyType::kVertexEndWidthGUID(u"{8F2B1C40-000C-4C6E-9A51-5A0E1D3C700C}");
const CHmString CHmPropertyType::kSplineControlPointGUID(u"{8F2B1C40-000D-4C6E-9A51-5A0E1D3C700D}");
const CHmString CHmPropertyType::kSplineControlPointXGUID(u"{8F2B1C40-000E-4C6E-9A51-5A0E1D3C700E}");
const CHmString CHmPropertyType::kSplineControlPointYGUID(u"{8F2B1C40-000F-4C6E-9A51-5A0E1D3C700F}");
const CHmString CHmPropertyType::kSplineControlPointZGUID(u"{8F2B1C40-0010-4C6E-9A51-5A0E1D3C7010}");
const CHmString CHmPropertyType::kSplineFitPointGUID(u"{8F2B1C40-0011-4C6E-9A51-5A0E1D3C7011}");
const CHmString CHmPropertyType::kSplineFitPointXGUID(u"{8F2B1C40-0012-4C6E-9A51-5A0E1D3C7012}");
const CHmString CHmPropertyType::kSplineFitPointYGUID(u"{8F2B1C40-0013-4C6E-9A51-5A0E1D3C7013}");
const CHmString CHmPropertyType::kSplineFitPointZGUID(u"{8F2B1C40-0014-4C6E-9A51-5A0E1D3C7014}");
const CHmString CHmPropertyType::kWidthGUID(u"{8F2B1C40-0015-4C6E-9A51-5A0E1D3C7015}");
const CHmString CHmPropertyType::kHeightGUID(u"{8F2B1C40-0016-4C6E-9A51-5A0E1D3C7016}");
const CHmString CHmPropertyType::kCoordinateXGUID(u"{8F2B1C40-0017-4C6E-9A51-5A0E1D3C7017}");
const CHmString CHmPropertyType::kCoordinateYGUID(u"{8F2B1C40-0018-4C6E-9A51-5A0E1D3C7018}");
const CHmString CHmPropertyType::kCoordinateZGUID(u"{8F2B1C40-0019-4C6E-9A51-5A0E1D3C7019}");

namespace {

// Each point list with its part rows.
struct PointList
{
    // Both members point at the static constants of CHmPropertyType, so nothing here owns or frees
    // them.
    const CHmString* list;
    std::vector<const CHmString*> parts;
};

// The table holds addresses only; the strings are read when a lookup compares them, so they must
// be constructed before any lookup runs.
const std::vector<PointList>& PointLists()
{
    using T = CHmPropertyType;
    static const std::vector<PointList> lists = {
        {&T::kVertexGUID,
         {&T::kVertexXGUID, &T::kVertexYGUID, &T::kVertexZGUID, &T::kVertexStartWidthGUID, &T::kVertexEndWidthGUID}},
        {&T::kSplineControlPointGUID,
         {&T::kSplineControlPointXGUID, &T::kSplineControlPointYGUID, &T::kSplineControlPointZGUID}},
        {&T::kSplineFitPointGUID, {&T::kSplineFitPointXGUID, &T::kSplineFitPointYGUID, &T::kSplineFitPointZGUID}}};
    return lists;
}

} // namespace

bool CHmPropertyType::IsVertexType(const CHmString& guid)
{
    // A part is recognised by having a list, a list by having parts. A list entered in the table
    // without parts would therefore not count as a vertex type.
    return !guid.isEmpty() && (PointListOf(guid) || !PartsOf(guid).empty());
}

// Matches parts only: kVertexStartWidthGUID gives the address of kVertexGUID, while kVertexGUID
// itself gives null.
const CHmString* CHmPropertyType::PointListOf(const CHmString& partGuid)
{
    for (const PointList& list : PointLists())
        for (const CHmString* part : list.parts)
            if (*part == partGuid)
                return list.list;
    return nullptr;
}

std::vector<const CHmString*> CHmPropertyType::PartsOf(const CHmString& listGuid)
{
    for (const PointList& list : PointLists())
        if (*list.list == listGuid)
            return list.parts;
    return {};
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file.
const char16_t* const kHmVariesText = u"*VARIES*";

CHmPropertyDescription::CHmPropertyDescription(CHmString name, CHmString category, CHmPropertyType type,
                                               Getter getter, Setter setter, CHmString globalName,
                                               CHmString globalCategory)
    : m_name(std::move(name)), m_category(std::move(category)), m_globalName(std::move(globalName)),
      m_globalCategory(std::move(globalCategory)), m_type(std::move(type)), m_getter(std::move(getter)),
      m_setter(std::move(setter))
{
    // The members are tested, not the parameters, which have been moved from by now. After this,
    // FindProperty can match on the global names even when the caller gave only the shown ones.
    if (m_globalName.isEmpty())
        m_globalName = m_name;
    if (m_globalCategory.isEmpty())
        m_globalCategory = m_category;
}

bool CHmPropertyDescription::IsReadOnly(const OdDbObject* object) const
{
    // Without an object only the presence of a setter is judged, so false for null does not
    // promise that a particular object accepts a change.
    return !m_setter || (object && m_readOnlyFor && m_readOnlyFor(object));
}

CHmVariant CHmPropertyDescription::GetValue(const OdDbObject* object, const CHmVariant& argument) const
{
    if (!object || !m_getter)
        return CHmVariant();
    return m_getter(object, argument);
}

int CHmPropertyDescription::SetValue(OdDbObject* object, const CHmVariant& value, const CHmVariant& argument) const
{
    // An empty variant is refused before the setter sees it, so a property cannot be cleared by
    // passing one.
    if (!object || !m_setter || value.IsEmpty())
        return kHmPropertyFailed;
    try {
        // The read-only test runs inside the try block, so an OdError it raises also becomes a
        // failure code.
        if (m_readOnlyFor && m_readOnlyFor(object))
            return kHmPropertyFailed;
        return m_setter(object, value, argument) ? kHmPropertyOk : kHmPropertyFailed;
    } catch (const OdError&) {
        return kHmPropertyFailed;
    } catch (const std::exception&) {
        return kHmPropertyFailed;
    }
}

const CHmPropertyDescription* CHmPropertyCollection::GetAt(int i) const
{
    // The sign is checked first, which keeps a negative index from turning into a huge one in the
    // size_t cast.
    return i >= 0 && i < GetCount() ? m_descriptions[size_t(i)].get() : nullptr;
}

void CHmPropertyCollection::GetCategories(std::vector<std::pair<QString, int>>& categories) const
{
    categories.clear();
    for (const auto& description : m_descriptions) {
        const QString category = description->GetCategory().qstring();
        // The linear search keeps categories in order of first appearance and merges ones that are
        // not adjacent: A, B, A gives (A, 2), (B, 1).
        auto found = std::find_if(categories.begin(), categories.end(),
                                  [&](const std::pair<QString, int>& entry) { return entry.first == category; });
        if (found == categories.end())
            categories.emplace_back(category, 1);
        else
            ++found->second;
    }
}

void CHmPropertyCollection::Add(std::shared_ptr<const CHmPropertyDescription> description)
{
    // Dropping null here lets GetCategories and FindProperty dereference entries without a check.
    if (description)
        m_descriptions.push_back(std::move(description));
}

const CHmPropertyDescription* CHmPropertyBase::FindProperty(const CHmPropertyCollection& collection,
                                                           const CHmString& globalCategory,
                                                           const CHmString& globalName)
{
    for (int i = 0; i < collection.GetCount(); ++i) {
        const CHmPropertyDescription* description = collection.GetAt(i);
        // The name alone is not enough, since two categories may hold the same one; if both match
        // twice, the earlier entry wins.
        if (description->GetGlobalName() == globalName && description->GetGlobalCategory() == globalCategory)
            return description;
    }
    return nullptr;
}

const OdRxClass* CHmPropertyBase::CommonClass(const std::vector<const OdRxClass*>& classes)
{
    const OdRxClass* common = nullptr;
    for (const OdRxClass* cls : classes) {
        if (!cls)
            continue;
        if (!common) {
            common = cls;
            continue;
        }
        // Climbs from the candidate towards the root until the current class derives from it. For
        // two sibling classes, the first is the candidate and one step up reaches their shared
        // parent.
        while (common && !cls->isDerivedFrom(common))
            common = common->myParent();
    }
    return common;
}

void HmCommonPropertyValues(const std::vector<const CHmPropertyDescription*>& descriptions,
                            const OdDbObjectIdArray& ids, std::vector<CHmVariant>& values, std::vector<bool>& varies)
{
    const size_t count = descriptions.size();
    values.assign(count, CHmVariant());
    varies.assign(count, false);
    // Tells "no value read yet" from a first value that is itself empty.
    std::vector<bool> seen(count, false);
    // Reaching zero ends the loop early, so the remaining objects are not opened. A null
    // description is never counted down, so with one present every id is visited.
    size_t open = count; // descriptions whose values still agree
    for (const OdDbObjectId& id : ids) {
        if (open == 0)
            break;
        OdDbObjectPtr object = id.openObject();
        if (object.isNull())
            continue;
        for (size_t i = 0; i < count; ++i) {
            if (varies[i] || !descriptions[i])
                continue;
            CHmVariant value;
            try {
                value = descriptions[i]->GetValue(object.get());
            } catch (const OdError&) {
                // A failed read leaves seen untouched, so a later object can still supply the
                // first value.
                continue;
            }
            // For the values 5, 5, 7 the first is stored, the second agrees, and the third sets
            // varies and empties the stored value. If nothing could be read, the value stays empty
            // and varies stays false.
            if (!seen[i]) {
                values[i] = std::move(value);
                seen[i] = true;
            } else if (value != values[i]) {
                varies[i] = true;
                values[i].Clear();
                --open;
            }
        }
    }
}
