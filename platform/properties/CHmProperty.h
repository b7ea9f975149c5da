#pragma once

// The property library: what a property is (name, category, type, value
// getter and setter), the collection of properties one class of object shows,
// and the values common to a set of objects.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"
#include "kernel/CHmVariant.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class OdCmColor;
class OdDbObject;
class OdRxClass;

// Result codes of CHmPropertyDescription::SetValue.
enum : int { kHmPropertyOk = 5100, kHmPropertyFailed = 5101 };

// A property's type: a GUID that names editors and special handling, and the
// value type (CHmVariant::Type) its values have.
class CHmPropertyType
{
public:
    static const CHmString kLayerGUID;
    static const CHmString kLinetypeGUID;
    static const CHmString kLineweightGUID;
    static const CHmString kColorGUID;
    static const CHmString kAngleGUID;
    static const CHmString kTransparencyGUID;
    // A polyline's vertex list (a collection of "1", "2", ...) and the parts
    // of the vertex chosen in it; the parts take the vertex's index as the
    // argument of GetValue and SetValue.
    static const CHmString kVertexGUID;
    static const CHmString kVertexXGUID;
    static const CHmString kVertexYGUID;
    static const CHmString kVertexZGUID;
    static const CHmString kVertexStartWidthGUID;
    static const CHmString kVertexEndWidthGUID;
    // A spline's control points and fit points, listed and split into parts
    // as a polyline's vertices are.
    static const CHmString kSplineControlPointGUID;
    static const CHmString kSplineControlPointXGUID;
    static const CHmString kSplineControlPointYGUID;
    static const CHmString kSplineControlPointZGUID;
    static const CHmString kSplineFitPointGUID;
    static const CHmString kSplineFitPointXGUID;
    static const CHmString kSplineFitPointYGUID;
    static const CHmString kSplineFitPointZGUID;
    // A viewport's size and the position of its centre.
    static const CHmString kWidthGUID;
    static const CHmString kHeightGUID;
    static const CHmString kCoordinateXGUID;
    static const CHmString kCoordinateYGUID;
    static const CHmString kCoordinateZGUID;

    // Whether the type is a point list or a part of the point chosen in one:
    // such rows are shown for one object only.
    static bool IsVertexType(const CHmString& guid);
    // The list whose chosen point a part row shows (kVertexGUID for
    // kVertexXGUID), null for a type that is no part.
    static const CHmString* PointListOf(const CHmString& partGuid);
    // The part rows of a point list, in the order they are refreshed; empty
    // for a type that is no list.
    static std::vector<const CHmString*> PartsOf(const CHmString& listGuid);

    CHmPropertyType() = default;
    // length: a real that is a distance in drawing units.
    CHmPropertyType(CHmString guid, int valueType, bool length = false)
        : m_guid(std::move(guid)), m_valueType(valueType), m_length(length)
    {
    }
    const CHmString& GetGUID() const { return m_guid; }
    int GetValueType() const { return m_valueType; }
    bool IsLength() const { return m_length; }

private:
    CHmString m_guid;
    int m_valueType = CHmVariant::kEmpty;
    bool m_length = false;
};

class CHmPropertyDescription
{
public:
    // The argument is empty, or the index of the part a row shows (a vertex).
    // Both may raise OdError; the setter returns false when it refuses.
    using Getter = std::function<CHmVariant(const OdDbObject*, const CHmVariant& argument)>;
    using Setter = std::function<bool(OdDbObject*, const CHmVariant& value, const CHmVariant& argument)>;

    // globalName and globalCategory: the untranslated names, which recorded
    // macros keep; the shown ones when empty.
    CHmPropertyDescription(CHmString name, CHmString category, CHmPropertyType type, Getter getter,
                           Setter setter = {}, CHmString globalName = CHmString(),
                           CHmString globalCategory = CHmString());

    const CHmString& GetName() const { return m_name; }
    const CHmString& GetCategory() const { return m_category; }
    const CHmString& GetGlobalName() const { return m_globalName; }
    const CHmString& GetGlobalCategory() const { return m_globalCategory; }
    const CHmPropertyType& GetType() const { return m_type; }
    bool IsReadOnly(const OdDbObject* object) const;
    // May raise OdError (eInvalidIndex for a part index out of range).
    CHmVariant GetValue(const OdDbObject* object, const CHmVariant& argument = CHmVariant()) const;
    // kHmPropertyOk on success; never throws.
    int SetValue(OdDbObject* object, const CHmVariant& value, const CHmVariant& argument = CHmVariant()) const;
    // Whether the setter writes only the entity's own groups and reads
    // nothing else (no table, no other object, no database variable): it may
    // then run on other threads for entities no one else touches meanwhile,
    // while a change of many entities is worked out at once.
    bool SetsOwnGroupsOnly() const { return m_ownGroupsOnly; }
    void SetSetsOwnGroupsOnly(bool only) { m_ownGroupsOnly = only; }
    // Objects of the class for which the property is read-only although it
    // has a setter (a sheet's own viewport among viewports); SetValue
    // refuses them.
    void SetReadOnlyFor(std::function<bool(const OdDbObject*)> test) { m_readOnlyFor = std::move(test); }

private:
    CHmString m_name;
    CHmString m_category;
    CHmString m_globalName;
    CHmString m_globalCategory;
    CHmPropertyType m_type;
    Getter m_getter;
    Setter m_setter;
    bool m_ownGroupsOnly = false;
    std::function<bool(const OdDbObject*)> m_readOnlyFor;
};

class CHmPropertyCollection
{
public:
    int GetCount() const { return int(m_descriptions.size()); }
    const CHmPropertyDescription* GetAt(int i) const;
    // (category, number of its properties) in the order they are shown.
    void GetCategories(std::vector<std::pair<QString, int>>& categories) const;
    void Add(std::shared_ptr<const CHmPropertyDescription> description);

private:
    std::vector<std::shared_ptr<const CHmPropertyDescription>> m_descriptions;
};

namespace CHmPropertyBase {

// Whether the object's class has properties here (every entity has).
bool HasProperties(const OdDbObject* object);
// The properties that cls shows for the object: the general ones for every
// entity, and the object's own geometry when cls is the object's own class.
// Null when the object has no properties.
std::unique_ptr<CHmPropertyCollection> CreatePropertyCollection(const OdDbObject* object, const OdRxClass* cls);
// The property of the object with these untranslated names, or null; the
// collection keeps it alive.
const CHmPropertyDescription* FindProperty(const CHmPropertyCollection& collection, const CHmString& globalCategory,
                                           const CHmString& globalName);
// The class's name as the palette shows it ("Line", "Circle").
CHmString GetClassName(const OdDbObject* object);
CHmString GetClassName(const OdRxClass* cls);
// The most derived class all objects share; null for no objects.
const OdRxClass* CommonClass(const std::vector<const OdRxClass*>& classes);

} // namespace CHmPropertyBase

// The texts a lineweight may be given as, in the order a list offers them
// ("ByLayer", "ByBlock", "Default", "0.00 mm", ...).
QStringList HmLineWeightTexts();

// The names of a symbol table's records, in the table's order; none when
// the id names no symbol table.
QStringList HmTableRecordNames(const OdDbObjectId& tableId);

// A colour as the "Color" property gives it ("ByLayer", "ByBlock", "1").
QString HmColorText(const OdCmColor& color);
// A lineweight (hundredths of a millimetre, or -1 by layer, -2 by block,
// -3 default) as the "Lineweight" property gives it, and back; false for a
// text that names no lineweight.
QString HmLineWeightText(int weight);
bool HmParseLineWeight(const QString& text, int& weight);

// The text shown where the objects disagree.
extern const char16_t* const kHmVariesText;

// Per description, the value all objects of ids share, or varies[i] set
// where they differ. Each object is opened once; objects that cannot be
// opened, and values that cannot be read, are skipped.
void HmCommonPropertyValues(const std::vector<const CHmPropertyDescription*>& descriptions,
                            const OdDbObjectIdArray& ids, std::vector<CHmVariant>& values, std::vector<bool>& varies);
