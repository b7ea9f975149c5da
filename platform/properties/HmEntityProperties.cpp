// The properties of the entity kinds of the drawing stand-in: the general
// ones every entity shows, and the geometry of lines, circles, arcs, texts,
// block references, polylines and splines; and the size and centre of the
// active viewport, shown when nothing is selected: the view on the screen.

#include "properties/CHmProperty.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using Desc = std::shared_ptr<const CHmPropertyDescription>;
using Descs = std::vector<Desc>;

// Translations are looked up under the CHmPropertyBase context and must be filed there; where none
// is installed, the source text comes back unchanged.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmPropertyBase", text);
}

// The last argument marks a type as a length, matching the mark that Length() puts on the values.
// Areas and linetype scales use kReal without it, so they are not treated as lengths.
const CHmPropertyType kLength(CHmString(), CHmVariant::kReal, true);
const CHmPropertyType kReal(CHmString(), CHmVariant::kReal);
const CHmPropertyType kText(CHmString(), CHmVariant::kString);
const CHmPropertyType kAngle(CHmPropertyType::kAngleGUID, CHmVariant::kReal);

// Values of lengths carry the units-conversion mark, so they are shown and
// read in the drawing's linear units.
CHmVariant Length(double value)
{
    return CHmVariant(value, true);
}

// The object as a T, or null. A value is set on or read from every object
// of a selection, a million of them: the class's own chain is asked, as
// T::cast asks it, rather than a dynamic_cast, which compares the classes'
// names; a class not registered is looked for by the dynamic_cast.
template <typename T>
T* As(OdDbObject* object)
{
    // The static_cast is reached only after isKindOf has confirmed the class. A null object gives
    // null on both paths.
    const OdRxClass* kind = T::desc();
    if (!kind)
        return dynamic_cast<T*>(object);
    return object && object->isKindOf(kind) ? static_cast<T*>(object) : nullptr;
}

template <typename T>
const T* As(const OdDbObject* object)
{
    // The constness is removed only to share the lookup above; the result goes back as a pointer
    // to const.
    return As<T>(const_cast<OdDbObject*>(object));
}

// A property of the objects of class T whose getter and setter take the
// argument (the index of a vertex).
template <typename T>
Desc MakeIndexed(const char* name, const char* category, const CHmPropertyType& type,
                 std::function<CHmVariant(const T*, const CHmVariant&)> get,
                 std::function<void(T*, const CHmVariant&, const CHmVariant&)> set = {})
{
    // An object of another class yields an empty value here and false from the setter below, not
    // an error. Errors thrown by get and set themselves pass through to the caller.
    CHmPropertyDescription::Getter getter = [get](const OdDbObject* object, const CHmVariant& argument) {
        const T* typed = As<T>(object);
        return typed ? get(typed, argument) : CHmVariant();
    };
    // The setter stays empty when no set function is given. That is how a read-only row, such as a
    // line's length, is described.
    CHmPropertyDescription::Setter setter;
    if (set)
        setter = [set](OdDbObject* object, const CHmVariant& value, const CHmVariant& argument) {
            T* typed = As<T>(object);
            if (!typed)
                return false;
            set(typed, value, argument);
            return true;
        };
    // The translated name and category are for display. The untranslated ones go along as well and
    // stay the same in every language.
    return std::make_shared<const CHmPropertyDescription>(CHmString(Tr(name)), CHmString(Tr(category)), type,
                                                          std::move(getter), std::move(setter),
                                                          CHmString(QString::fromLatin1(name)),
                                                          CHmString(QString::fromLatin1(category)));
}

template <typename T>
Desc Make(const char* name, const char* category, const CHmPropertyType& type, std::function<CHmVariant(const T*)> get,
          std::function<void(T*, const CHmVariant&)> set = {})
{
    // An empty set must remain empty. Wrapped in a lambda it would look like a working setter to
    // MakeIndexed and throw std::bad_function_call when used.
    std::function<void(T*, const CHmVariant&, const CHmVariant&)> indexedSet;
    if (set)
        indexedSet = [set](T* e, const CHmVariant& v, const CHmVariant&) { set(e, v); };
    return MakeIndexed<T>(
        name, category, type, [get](const T* e, const CHmVariant&) { return get(e); }, std::move(indexedSet));
}

// The property, marked as set on the entity's own groups alone (see
// CHmPropertyDescription::SetsOwnGroupsOnly).
Desc OwnGroupsOnly(const Desc& description)
{
    // A Desc points to a const description, so the mark is put on a copy and the copy takes the
    // original's place in the list.
    auto marked = std::make_shared<CHmPropertyDescription>(*description);
    marked->SetSetsOwnGroupsOnly(true);
    return marked;
}

double Real(const CHmVariant& value)
{
    // Text that is no number, NaN and infinities all end in eInvalidInput. The setters in this
    // namespace convert the value before they write to the object, so a refused value leaves the
    // object as it was.
    bool ok = false;
    const double result = value.GetDouble(&ok);
    if (!ok || !std::isfinite(result))
        throw OdError(eInvalidInput);
    return result;
}

// A value of a list that also takes typed text: a choice (or a typed value)
// arrives as a collection element carrying the value.
double ChosenReal(const CHmVariant& value)
{
    // The angle is taken from the element's value, not from its key, so the own-rotation entry
    // with key -1 works like the common ones.
    if (value.GetType() == CHmVariant::kCollectionElement)
        return Real(value.GetCollectionElement().GetValue());
    return Real(value);
}

double Positive(const CHmVariant& value)
{
    // Zero is refused along with negatives. This guards radii, diameters, text heights, linetype
    // scales and viewport sizes.
    const double result = Real(value);
    if (result <= 0.0)
        throw OdError(eInvalidInput);
    return result;
}

// Three rows, X, Y and Z, of one point.
template <typename T>
void AddPoint(Descs& list, const char* x, const char* y, const char* z, const char* category,
              OdGePoint3d (T::*get)() const, void (T::*set)(const OdGePoint3d&))
{
    // The array is needed only while the rows are built. The closures copy the accessor pointers
    // and the axis, so they hold no reference to this function's variables.
    const char* names[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis)
        list.push_back(Make<T>(
            names[axis], category, kLength,
            [get, axis](const T* e) {
                const OdGePoint3d p = (e->*get)();
                return Length(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
            },
            [get, set, axis](T* e, const CHmVariant& v) {
                // The whole point is read, one coordinate replaced and the point written back:
                // setting Y to 9 on (1, 2, 3) stores (1, 9, 3). The other two coordinates come
                // from the object itself, so objects set together keep their own.
                OdGePoint3d p = (e->*get)();
                (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = Real(v);
                (e->*set)(p);
            }));
}

QString ColorText(const OdCmColor& color)
{
    // The two named cases come first, so a number is shown only for a colour set explicitly.
    if (color.isByLayer())
        return QStringLiteral("ByLayer");
    if (color.isByBlock())
        return QStringLiteral("ByBlock");
    return QString::number(color.colorIndex());
}

OdCmColor ParseColor(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        return OdCmColor(OdCmEntityColor::kByLayer);
    if (t.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        return OdCmColor(OdCmEntityColor::kByBlock);
    bool ok = false;
    const int index = t.toInt(&ok);
    // 0 and 256 are refused, unlike in HmParseColor. By block and by layer have to be spelled out
    // here, which is also how ColorText writes them.
    if (!ok || index < 1 || index > 255)
        throw OdError(eInvalidInput);
    OdCmColor color;
    color.setColorIndex(OdInt16(index));
    return color;
}

// Widths in hundredths of a millimetre, so 25 is 0.25 mm. The list of choices and ParseLineWeight
// both use this table: a width added here becomes selectable and typeable at once.
const int kWeights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60,
                        70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

QString LineWeightText(OdDb::LineWeight weight)
{
    // The three named weights are markers, not widths, so they must be caught before the division
    // by 100 below.
    if (weight == OdDb::kLnWtByLayer)
        return QStringLiteral("ByLayer");
    if (weight == OdDb::kLnWtByBlock)
        return QStringLiteral("ByBlock");
    if (weight == OdDb::kLnWtByLwDefault)
        return QStringLiteral("Default");
    return QStringLiteral("%1 mm").arg(int(weight) / 100.0, 0, 'f', 2);
}

OdDb::LineWeight ParseLineWeight(const QString& text)
{
    QString t = text.trimmed();
    if (t.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        return OdDb::kLnWtByLayer;
    if (t.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        return OdDb::kLnWtByBlock;
    if (t.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        return OdDb::kLnWtByLwDefault;
    // The unit is optional: "0.25 mm", "0.25mm" and "0.25" all mean 25.
    if (t.endsWith(QLatin1String("mm"), Qt::CaseInsensitive))
        t.chop(2);
    bool ok = false;
    // Neighbouring entries of kWeights are at least 2 apart, so a tolerance of 0.5 can match no
    // more than one. 0.254 gives 25.4 and is taken as 25; 0.24 gives 24, matches nothing and is
    // refused.
    const double mm = t.trimmed().toDouble(&ok);
    if (ok)
        for (int weight : kWeights)
            if (std::abs(mm * 100.0 - weight) < 0.5)
                return OdDb::LineWeight(weight);
    throw OdError(eInvalidInput);
}

QString TransparencyText(const OdCmTransparency& transparency)
{
    if (transparency.isByBlock())
        return QStringLiteral("ByBlock");
    // What is neither by block nor an explicit alpha counts as by layer.
    if (!transparency.isByAlpha())
        return QStringLiteral("ByLayer");
    // The stored figure is opacity and the shown one is transparency: 0.7 reads "30". Rounding
    // removes the floating-point remainder of the subtraction.
    return QString::number(qRound((1.0 - transparency.alphaPercent()) * 100.0));
}

// "ByLayer", "ByBlock", or how transparent in per cent, 0 to 90.
OdCmTransparency ParseTransparency(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("ByLayer"), Qt::CaseInsensitive) == 0)
        return OdCmTransparency(OdCmTransparency::kByLayer);
    if (t.compare(QLatin1String("ByBlock"), Qt::CaseInsensitive) == 0)
        return OdCmTransparency(OdCmTransparency::kByBlock);
    bool ok = false;
    const int percent = t.toInt(&ok);
    if (!ok || percent < 0 || percent > 90)
        throw OdError(eInvalidInput);
    OdCmTransparency transparency;
    // The inverse of TransparencyText: 30 per cent transparent is stored as an opacity of 0.7.
    transparency.setAlphaPercent(1.0 - percent / 100.0);
    return transparency;
}

QString Text(const CHmVariant& value)
{
    return value.GetString().qstring();
}

const Descs& General()
{
    // The list is built on the first call and shared from then on, like the other lists below. The
    // names are translated at that moment, so a translator installed later does not change them.
    static const Descs list = [] {
        const char* general = "General";
        Descs l;
        // Colour, linetype scale, lineweight and transparency are the
        // entity's own groups; a layer or a linetype is looked up by name.
        l.push_back(OwnGroupsOnly(Make<OdDbEntity>(
            "Color", general, CHmPropertyType(CHmPropertyType::kColorGUID, CHmVariant::kString),
            [](const OdDbEntity* e) { return CHmVariant(ColorText(e->color())); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setColor(ParseColor(Text(v))); })));
        l.push_back(Make<OdDbEntity>(
            "Layer", general, CHmPropertyType(CHmPropertyType::kLayerGUID, CHmVariant::kString),
            [](const OdDbEntity* e) { return CHmVariant(e->layer().qString()); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setLayer(OdString(Text(v))); }));
        l.push_back(Make<OdDbEntity>(
            "Linetype", general, CHmPropertyType(CHmPropertyType::kLinetypeGUID, CHmVariant::kString),
            [](const OdDbEntity* e) { return CHmVariant(e->linetype().qString()); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setLinetype(OdString(Text(v))); }));
        // Positive refuses a scale of zero or less before the entity is touched.
        l.push_back(OwnGroupsOnly(Make<OdDbEntity>(
            "Linetype scale", general, kReal, [](const OdDbEntity* e) { return CHmVariant(e->linetypeScale()); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setLinetypeScale(Positive(v)); })));
        l.push_back(OwnGroupsOnly(Make<OdDbEntity>(
            "Lineweight", general, CHmPropertyType(CHmPropertyType::kLineweightGUID, CHmVariant::kString),
            [](const OdDbEntity* e) { return CHmVariant(LineWeightText(e->lineWeight())); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setLineWeight(ParseLineWeight(Text(v))); })));
        l.push_back(OwnGroupsOnly(Make<OdDbEntity>(
            "Transparency", general, CHmPropertyType(CHmPropertyType::kTransparencyGUID, CHmVariant::kString),
            [](const OdDbEntity* e) { return CHmVariant(TransparencyText(e->transparency())); },
            [](OdDbEntity* e, const CHmVariant& v) { e->setTransparency(ParseTransparency(Text(v))); })));
        return l;
    }();
    return list;
}

const Descs& LineProperties()
{
    static const Descs list = [] {
        Descs l;
        AddPoint<OdDbLine>(l, "Start X", "Start Y", "Start Z", "Geometry", &OdDbLine::startPoint,
                           &OdDbLine::setStartPoint);
        AddPoint<OdDbLine>(l, "End X", "End Y", "End Z", "Geometry", &OdDbLine::endPoint, &OdDbLine::setEndPoint);
        // The length follows from the two end points and has no setter, since a new length would
        // not say which end should move.
        l.push_back(Make<OdDbLine>("Length", "Geometry", kLength, [](const OdDbLine* e) {
            return Length(e->startPoint().distanceTo(e->endPoint()));
        }));
        return l;
    }();
    return list;
}

// Rows that circles and arcs have in common. T needs center, setCenter, radius and setRadius with
// the signatures AddPoint and the lambdas expect.
template <typename T>
void AddCircular(Descs& l)
{
    AddPoint<T>(l, "Center X", "Center Y", "Center Z", "Geometry", &T::center, &T::setCenter);
    l.push_back(Make<T>(
        "Radius", "Geometry", kLength, [](const T* e) { return Length(e->radius()); },
        [](T* e, const CHmVariant& v) { e->setRadius(Positive(v)); }));
}

const Descs& CircleProperties()
{
    static const Descs list = [] {
        Descs l;
        AddCircular<OdDbCircle>(l);
        // Only the radius is stored, so a diameter of 10 sets a radius of 5, and the Radius row
        // then shows the change as well.
        l.push_back(Make<OdDbCircle>(
            "Diameter", "Geometry", kLength, [](const OdDbCircle* e) { return Length(2.0 * e->radius()); },
            [](OdDbCircle* e, const CHmVariant& v) { e->setRadius(Positive(v) / 2.0); }));
        // The value goes out as a plain real, not through Length, because an area must not be
        // formatted as feet and inches.
        l.push_back(Make<OdDbCircle>("Area", "Geometry", kReal,
                                     [](const OdDbCircle* e) { return CHmVariant(M_PI * e->radius() * e->radius()); }));
        return l;
    }();
    return list;
}

const Descs& ArcProperties()
{
    static const Descs list = [] {
        Descs l;
        AddCircular<OdDbArc>(l);
        // Angles are in radians at this level. Real lets any finite number through, including
        // negative ones and those beyond a full turn.
        l.push_back(Make<OdDbArc>(
            "Start angle", "Geometry", kAngle, [](const OdDbArc* e) { return CHmVariant(e->startAngle()); },
            [](OdDbArc* e, const CHmVariant& v) { e->setStartAngle(Real(v)); }));
        l.push_back(Make<OdDbArc>(
            "End angle", "Geometry", kAngle, [](const OdDbArc* e) { return CHmVariant(e->endAngle()); },
            [](OdDbArc* e, const CHmVariant& v) { e->setEndAngle(Real(v)); }));
        // Derived from the start and end angles, so it is shown without a setter.
        l.push_back(Make<OdDbArc>("Total angle", "Geometry", kAngle,
                                  [](const OdDbArc* e) { return CHmVariant(e->totalAngle()); }));
        return l;
    }();
    return list;
}

// The common rotations to choose from, the object's own first when it is
// none of them; a typed angle is taken as well.
CHmVariant RotationChoices(double rotation)
{
    CHmVariantCollection choices;
    choices.allowFreeText = true;
    const double common[] = {0.0, M_PI / 2.0, M_PI, 3.0 * M_PI / 2.0};
    for (int i = 0; i < 4; ++i) {
        choices.elements.emplace_back(CHmVariant(int32_t(i)), CHmVariant(common[i]));
        // The comparison is exact on purpose of keeping the stored value: a rotation that differs
        // from pi/2 in its last bit is not presented as pi/2 but gets an entry of its own below.
        if (common[i] == rotation)
            choices.currentIndex = i;
    }
    // A negative index means that no common rotation matched. A rotation of 1.0 then heads the
    // list with key -1, followed by the four common ones, and the selection moves to position 0.
    if (choices.currentIndex < 0) {
        choices.elements.insert(choices.elements.begin(),
                                CHmVariantCollectionElement(CHmVariant(int32_t(-1)), CHmVariant(rotation)));
        choices.currentIndex = 0;
    }
    return CHmVariant(choices);
}

// The type carries the angle GUID, like kAngle, but its values are collections, as RotationChoices
// builds them.
const CHmPropertyType kRotationChoices(CHmPropertyType::kAngleGUID, CHmVariant::kCollection);

const Descs& TextProperties()
{
    static const Descs list = [] {
        Descs l;
        l.push_back(Make<OdDbText>(
            "Contents", "Text", kText, [](const OdDbText* e) { return CHmVariant(e->textString().qString()); },
            [](OdDbText* e, const CHmVariant& v) { e->setTextString(OdString(Text(v))); }));
        l.push_back(Make<OdDbText>(
            "Height", "Text", kLength, [](const OdDbText* e) { return Length(e->height()); },
            [](OdDbText* e, const CHmVariant& v) { e->setHeight(Positive(v)); }));
        // Reading and writing differ in shape: the getter returns the whole list of choices, while
        // the setter takes one chosen element or a plain number through ChosenReal.
        l.push_back(Make<OdDbText>(
            "Rotation", "Text", kRotationChoices, [](const OdDbText* e) { return RotationChoices(e->rotation()); },
            [](OdDbText* e, const CHmVariant& v) { e->setRotation(ChosenReal(v)); }));
        AddPoint<OdDbText>(l, "Position X", "Position Y", "Position Z", "Geometry", &OdDbText::position,
                           &OdDbText::setPosition);
        return l;
    }();
    return list;
}

const Descs& BlockReferenceProperties()
{
    static const Descs list = [] {
        Descs l;
        // The name belongs to the block definition, which is opened on each read. If it cannot be
        // opened or is of another class, the name is empty. There is no setter, so the row cannot
        // rename or exchange the block.
        l.push_back(Make<OdDbBlockReference>("Name", "Misc", kText, [](const OdDbBlockReference* e) {
            OdDbObjectPtr block = e->blockTableRecord().openObject();
            auto* record = dynamic_cast<const OdDbBlockTableRecord*>(block.get());
            return CHmVariant(record ? record->getName().qString() : QString());
        }));
        l.push_back(Make<OdDbBlockReference>(
            "Rotation", "Misc", kRotationChoices,
            [](const OdDbBlockReference* e) { return RotationChoices(e->rotation()); },
            [](OdDbBlockReference* e, const CHmVariant& v) { e->setRotation(ChosenReal(v)); }));
        AddPoint<OdDbBlockReference>(l, "Position X", "Position Y", "Position Z", "Geometry",
                                     &OdDbBlockReference::position, &OdDbBlockReference::setPosition);
        return l;
    }();
    return list;
}


// The list "1", "2", ... of a point list row; choosing in it shows the
// point's parts, and the list itself is never set. An object without such
// points has no list to show.
CHmVariant NumberedList(int count)
{
    // A spline without fit points ends here, so its getter throws instead of returning an empty
    // list.
    if (count <= 0)
        throw OdError(eNotApplicable);
    CHmVariantCollection list;
    // Keys count from 0, as PointIndex does, and labels from 1: the third point has key 2 and the
    // label "3".
    for (int i = 0; i < count; ++i)
        list.elements.emplace_back(CHmVariant(int32_t(i)), CHmVariant(QString::number(i + 1)));
    list.currentIndex = 0;
    return CHmVariant(list);
}

template <typename T>
Desc MakePointList(const char* name, const CHmString& guid, int (*count)(const T*))
{
    // The setter exists but refuses each call with eNotApplicable, which differs from a row that
    // has no setter at all.
    return MakeIndexed<T>(
        name, "Geometry", CHmPropertyType(guid, CHmVariant::kCollection),
        [count](const T* e, const CHmVariant&) { return NumberedList(count(e)); },
        [](T*, const CHmVariant&, const CHmVariant&) { throw OdError(eNotApplicable); });
}

// The point of `count` an argument names: none means the first; an index
// outside them is refused.
int PointIndex(int count, const CHmVariant& argument)
{
    // An empty argument leaves the index at 0. If there are no points, the range check below still
    // refuses it, because 0 is not less than a count of 0.
    int index = 0;
    if (!argument.IsEmpty()) {
        // Only an integer variant counts as an index. A real or a text becomes -1 and is refused
        // below instead of being rounded or parsed.
        bool ok = argument.GetType() == CHmVariant::kInteger;
        index = ok ? argument.GetInt(&ok) : -1;
        if (!ok)
            index = -1;
    }
    if (index < 0 || index >= count)
        throw OdError(eInvalidIndex);
    return index;
}

// X, Y and Z of the point of a spline's control points or fit points that
// the argument names.
void AddSplinePoints(Descs& l, const char* list, const CHmString& listGuid, const char* const parts[3],
                     const CHmString* const partGuids[3], bool fit)
{
    // The count is passed as a plain function pointer, so these lambdas cannot capture fit. That
    // is why each kind of point has its own.
    if (fit)
        l.push_back(MakePointList<OdDbSpline>(list, listGuid, [](const OdDbSpline* e) { return e->numFitPoints(); }));
    else
        l.push_back(
            MakePointList<OdDbSpline>(list, listGuid, [](const OdDbSpline* e) { return e->numControlPoints(); }));
    // Both kinds of point share these closures; the captured fit picks the accessors each time a
    // row is read or set.
    for (int axis = 0; axis < 3; ++axis)
        l.push_back(MakeIndexed<OdDbSpline>(
            parts[axis], "Geometry", CHmPropertyType(*partGuids[axis], CHmVariant::kReal, true),
            [axis, fit](const OdDbSpline* e, const CHmVariant& argument) {
                // The count is asked for again on each call, since the same row serves splines
                // with different numbers of points.
                const int i = PointIndex(fit ? e->numFitPoints() : e->numControlPoints(), argument);
                OdGePoint3d point;
                if ((fit ? e->getFitPointAt(i, point) : e->getControlPointAt(i, point)) != eOk)
                    throw OdError(eInvalidIndex);
                return Length(axis == 0 ? point.x : axis == 1 ? point.y : point.z);
            },
            [axis, fit](OdDbSpline* e, const CHmVariant& v, const CHmVariant& argument) {
                // The index and the value are both checked before the spline is read or changed.
                // The point is then fetched whole, so that only the coordinate of this axis
                // differs when it is written back.
                const int i = PointIndex(fit ? e->numFitPoints() : e->numControlPoints(), argument);
                const double value = Real(v);
                OdGePoint3d point;
                if ((fit ? e->getFitPointAt(i, point) : e->getControlPointAt(i, point)) != eOk)
                    throw OdError(eInvalidIndex);
                (axis == 0 ? point.x : axis == 1 ? point.y : point.z) = value;
                // The spline reports failure by a status, which is turned into an exception here;
                // otherwise the caller would take a refused change for a successful one.
                if ((fit ? e->setFitPointAt(i, point) : e->setControlPointAt(i, point)) != eOk)
                    throw OdError(eInvalidIndex);
            }));
}

const Descs& SplineProperties()
{
    static const Descs list = [] {
        using T = CHmPropertyType;
        Descs l;
        // The names and GUID pointers are matched by position: entry 0 is X, 1 is Y and 2 is Z,
        // the same numbering as the axis in AddSplinePoints.
        const char* const control[3] = {"Control point X", "Control point Y", "Control point Z"};
        const CHmString* const controlGuids[3] = {&T::kSplineControlPointXGUID, &T::kSplineControlPointYGUID,
                                                  &T::kSplineControlPointZGUID};
        AddSplinePoints(l, "Control point", T::kSplineControlPointGUID, control, controlGuids, false);
        const char* const fit[3] = {"Fit point X", "Fit point Y", "Fit point Z"};
        const CHmString* const fitGuids[3] = {&T::kSplineFitPointXGUID, &T::kSplineFitPointYGUID,
                                              &T::kSplineFitPointZGUID};
        AddSplinePoints(l, "Fit point", T::kSplineFitPointGUID, fit, fitGuids, true);
        // The degree and the two counts describe the spline's structure and are shown without
        // setters.
        l.push_back(Make<OdDbSpline>("Degree", "Data", CHmPropertyType(CHmString(), CHmVariant::kInteger),
                                     [](const OdDbSpline* e) { return CHmVariant(int32_t(e->degree())); }));
        l.push_back(Make<OdDbSpline>("Number of control points", "Data",
                                     CHmPropertyType(CHmString(), CHmVariant::kInteger),
                                     [](const OdDbSpline* e) { return CHmVariant(int32_t(e->numControlPoints())); }));
        l.push_back(Make<OdDbSpline>("Number of fit points", "Data",
                                     CHmPropertyType(CHmString(), CHmVariant::kInteger),
                                     [](const OdDbSpline* e) { return CHmVariant(int32_t(e->numFitPoints())); }));
        return l;
    }();
    return list;
}

// The view a viewport shows: what the window that shows the drawing through
// it shows on the screen, else what the viewport keeps; its own centre,
// height and width where it keeps no usable view.
template <typename T>
OdDbViewState ShownView(const T* viewport, const OdGePoint2d& centre, double height, double width)
{
    OdDbViewState state;
    // The order matters: the window's view is asked first and the kept one only if that fails,
    // because || stops at the first success.
    if (odDbGetWindowViewState(viewport, state) || odDbGetViewState(viewport, state))
        return state;
    // Only these three fields are filled in, and they are the only ones the viewport rows read.
    state.center = centre;
    state.height = height;
    state.width = width;
    return state;
}

OdDbViewState ShownView(const OdDbViewportTableRecord* record)
{
    return ShownView(record, record->centerPoint(), record->height(), record->width());
}

OdDbViewState ShownView(const OdDbViewport* viewport)
{
    return ShownView(viewport, viewport->viewCenter(), viewport->viewHeight(), viewport->width());
}

// A sheet's own viewport stands for the view of the paper: its rows show
// that view and cannot be set.
bool IsSheetView(const OdDbObject* object)
{
    // An object that is no viewport, or null, gives false, so this can serve as a test on any
    // object. ViewportProperties uses it both to choose what is shown and to refuse changes, which
    // keeps the two in step.
    const OdDbViewport* viewport = As<OdDbViewport>(object);
    return viewport && odDbIsOverallViewport(*viewport);
}

// The size and centre of a viewport: of the "*Active" record of model
// space and of a sheet's own viewport the view on the screen (its centre in
// the view's plane, at Z 0), of another viewport of a sheet its place on the
// sheet. Read-only without setCenter.
template <typename T>
void AddViewportRows(Descs& l, std::function<OdGePoint3d(const T*)> center, std::function<double(const T*)> height,
                     std::function<double(const T*)> width, void (*setCenter)(T*, int axis, double value),
                     std::function<bool(const OdDbObject*)> readOnlyFor = {})
{
    using PT = CHmPropertyType;
    // Without a test the description passes through unchanged. With one, a copy is made, since the
    // shared description is const. The reference capture is sound only because this lambda is used
    // within the function and not stored.
    const auto marked = [&readOnlyFor](Desc description) {
        if (!readOnlyFor)
            return description;
        auto copy = std::make_shared<CHmPropertyDescription>(*description);
        copy->SetReadOnlyFor(readOnlyFor);
        return Desc(copy);
    };
    const CHmString* guids[3] = {&PT::kCoordinateXGUID, &PT::kCoordinateYGUID, &PT::kCoordinateZGUID};
    const char* names[3] = {"Center X", "Center Y", "Center Z"};
    for (int axis = 0; axis < 3; ++axis) {
        // This stays empty when there is no setCenter, and Make then describes a row without a
        // setter.
        std::function<void(T*, const CHmVariant&)> set;
        if (setCenter)
            set = [setCenter, axis](T* e, const CHmVariant& v) { setCenter(e, axis, Real(v)); };
        l.push_back(marked(Make<T>(
            names[axis], "Geometry", CHmPropertyType(*guids[axis], CHmVariant::kReal, true),
            [center, axis](const T* e) {
                const OdGePoint3d p = center(e);
                return Length(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
            },
            std::move(set))));
    }
    std::function<void(T*, const CHmVariant&)> setHeight;
    std::function<void(T*, const CHmVariant&)> setWidth;
    // setCenter decides for the sizes as well: passing null leaves all five rows, the three
    // coordinates, height and width, without setters.
    if (setCenter) {
        setHeight = [](T* e, const CHmVariant& v) { e->setHeight(Positive(v)); };
        setWidth = [](T* e, const CHmVariant& v) { e->setWidth(Positive(v)); };
    }
    l.push_back(marked(Make<T>(
        "Height", "Geometry", CHmPropertyType(PT::kHeightGUID, CHmVariant::kReal, true),
        [height](const T* e) { return Length(height(e)); }, std::move(setHeight))));
    l.push_back(marked(Make<T>(
        "Width", "Geometry", CHmPropertyType(PT::kWidthGUID, CHmVariant::kReal, true),
        [width](const T* e) { return Length(width(e)); }, std::move(setWidth))));
}

const Descs& ViewportRecordProperties()
{
    static const Descs list = [] {
        Descs l;
        // The final null makes these rows read-only; they show the view on the screen as it stands
        // when they are read. Each getter asks ShownView anew, so nothing is cached between
        // centre, height and width.
        AddViewportRows<OdDbViewportTableRecord>(
            l,
            [](const OdDbViewportTableRecord* e) {
                const OdGePoint2d c = ShownView(e).center;
                return OdGePoint3d(c.x, c.y, 0.0);
            },
            [](const OdDbViewportTableRecord* e) { return ShownView(e).height; },
            [](const OdDbViewportTableRecord* e) { return ShownView(e).width; }, nullptr);
        return l;
    }();
    return list;
}

const Descs& ViewportProperties()
{
    static const Descs list = [] {
        Descs l;
        // The getters show a sheet's own viewport by its view, but the setters write the place on
        // the sheet. IsSheetView is therefore passed as the read-only test, so that a number taken
        // from the view is not stored as a paper position.
        AddViewportRows<OdDbViewport>(
            l,
            [](const OdDbViewport* e) {
                if (!IsSheetView(e))
                    return e->centerPoint();
                // A view's centre has two coordinates, so Z is filled in as 0 for the Center Z
                // row.
                const OdGePoint2d c = ShownView(e).center;
                return OdGePoint3d(c.x, c.y, 0.0);
            },
            [](const OdDbViewport* e) { return IsSheetView(e) ? ShownView(e).height : e->height(); },
            [](const OdDbViewport* e) { return IsSheetView(e) ? ShownView(e).width : e->width(); },
            [](OdDbViewport* e, int axis, double value) {
                // The other two coordinates are kept. This lambda must stay without captures,
                // because it is passed as a plain function pointer.
                OdGePoint3d p = e->centerPoint();
                (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
                e->setCenterPoint(p);
            },
            &IsSheetView);
        return l;
    }();
    return list;
}

unsigned int VertexIndex(const OdDbPolyline* polyline, const CHmVariant& argument)
{
    // PointIndex has already refused negative numbers, so the cast to unsigned cannot wrap. A
    // polyline without vertices is refused there too.
    return unsigned(PointIndex(int(polyline->numVerts()), argument));
}

const Descs& PolylineProperties()
{
    static const Descs list = [] {
        const char* geometry = "Geometry";
        Descs l;
        l.push_back(MakePointList<OdDbPolyline>("Vertex", CHmPropertyType::kVertexGUID,
                                                [](const OdDbPolyline* e) { return int(e->numVerts()); }));
        // The part number doubles as the position in the values array of the getter: 0 and 1 are
        // the coordinates, 2 and 3 the widths. The setter branches on the same numbers, so the
        // three have to change together.
        const struct
        {
            const char* name;
            const CHmString* guid;
            int part;
        } parts[] = {{"Vertex X", &CHmPropertyType::kVertexXGUID, 0},
                     {"Vertex Y", &CHmPropertyType::kVertexYGUID, 1},
                     {"Start segment width", &CHmPropertyType::kVertexStartWidthGUID, 2},
                     {"End segment width", &CHmPropertyType::kVertexEndWidthGUID, 3}};
        for (const auto& part : parts) {
            // Copied out so that the closures own the number; the parts table is gone once the
            // list has been built.
            const int which = part.part;
            l.push_back(MakeIndexed<OdDbPolyline>(
                part.name, geometry, CHmPropertyType(*part.guid, CHmVariant::kReal, true),
                [which](const OdDbPolyline* e, const CHmVariant& argument) {
                    const unsigned int i = VertexIndex(e, argument);
                    OdGePoint2d point;
                    e->getPointAt(i, point);
                    double start = 0.0;
                    double end = 0.0;
                    e->getWidthsAt(i, start, end);
                    // Point and widths are both fetched for each row, and the part number then
                    // picks one of the four.
                    const double values[] = {point.x, point.y, start, end};
                    return Length(values[which]);
                },
                [which](OdDbPolyline* e, const CHmVariant& v, const CHmVariant& argument) {
                    const unsigned int i = VertexIndex(e, argument);
                    const double value = Real(v);
                    // Coordinates may take any finite value, so they are written and finished
                    // here, before the check that applies to widths alone.
                    if (which < 2) {
                        OdGePoint2d point;
                        e->getPointAt(i, point);
                        (which == 0 ? point.x : point.y) = value;
                        e->setPointAt(i, point);
                        return;
                    }
                    // Zero is allowed, unlike in Positive, because a segment may have no width.
                    if (value < 0.0)
                        throw OdError(eInvalidInput);
                    double start = 0.0;
                    double end = 0.0;
                    // Both widths are written together, so the other one is read first: with
                    // widths 0.5 and 1, setting the end to 2 stores 0.5 and 2.
                    e->getWidthsAt(i, start, end);
                    (which == 2 ? start : end) = value;
                    e->setWidthsAt(i, start, end);
                }));
        }
        // The elevation belongs to the whole polyline and needs no vertex argument. The vertices
        // themselves are two-dimensional, hence no Z row for them.
        l.push_back(Make<OdDbPolyline>(
            "Elevation", geometry, kLength, [](const OdDbPolyline* e) { return Length(e->elevation()); },
            [](OdDbPolyline* e, const CHmVariant& v) { e->setElevation(Real(v)); }));
        return l;
    }();
    return list;
}

// The first match wins, so a class that derives from another one tested here must stand above it.
// The result points to a shared static list that the caller must not free; null means that the
// kind has no rows of its own.
const Descs* OwnProperties(const OdDbObject* object)
{
    if (dynamic_cast<const OdDbSpline*>(object))
        return &SplineProperties();
    if (dynamic_cast<const OdDbViewport*>(object))
        return &ViewportProperties();
    if (dynamic_cast<const OdDbViewportTableRecord*>(object))
        return &ViewportRecordProperties();
    if (dynamic_cast<const OdDbPolyline*>(object))
        return &PolylineProperties();
    if (dynamic_cast<const OdDbArc*>(object))
        return &ArcProperties();
    if (dynamic_cast<const OdDbCircle*>(object))
        return &CircleProperties();
    if (dynamic_cast<const OdDbLine*>(object))
        return &LineProperties();
    if (dynamic_cast<const OdDbText*>(object))
        return &TextProperties();
    if (dynamic_cast<const OdDbBlockReference*>(object))
        return &BlockReferenceProperties();
    return nullptr;
}

} // namespace

QString HmColorText(const OdCmColor& color)
{
    // This overload writes "ByLayer" and "ByBlock", while the one that takes an index writes them
    // in capitals. Code that compares the texts should ignore case.
    return ColorText(color);
}

QString HmLineWeightText(int weight)
{
    // The number is not checked against kWeights: 33 would read "0.33 mm", although
    // ParseLineWeight does not accept that text.
    return LineWeightText(OdDb::LineWeight(weight));
}

bool HmParseLineWeight(const QString& text, int& weight)
{
    try {
        // The assignment happens after parsing has succeeded, so weight keeps its old value when
        // false is returned. Errors of other types than OdError pass through.
        weight = int(ParseLineWeight(text));
        return true;
    } catch (const OdError&) {
        return false;
    }
}

QStringList HmTableRecordNames(const OdDbObjectId& tableId)
{
    QStringList names;
    OdDbObjectPtr object = tableId.openObject();
    auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
    // An id that opens nothing, or something other than a symbol table, gives an empty list and no
    // error.
    if (!table)
        return names;
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbObjectPtr record = it->getRecordId().openObject();
        // A record that cannot be opened is left out, so the list can be shorter than the table.
        // The names keep the iterator's order and are not sorted.
        if (auto* r = dynamic_cast<OdDbSymbolTableRecord*>(record.get()))
            names << r->getName().qString();
    }
    return names;
}

QStringList HmLineWeightTexts()
{
    // The named weights come first and then the widths in the ascending order of kWeights.
    // ParseLineWeight reads each of these texts back to the weight it was made from.
    QStringList texts;
    for (OdDb::LineWeight weight : {OdDb::kLnWtByLayer, OdDb::kLnWtByBlock, OdDb::kLnWtByLwDefault})
        texts << LineWeightText(weight);
    for (int weight : kWeights)
        texts << LineWeightText(OdDb::LineWeight(weight));
    return texts;
}

bool CHmPropertyBase::HasProperties(const OdDbObject* object)
{
    // A null object gives false, because dynamic_cast of null is null. CreatePropertyCollection
    // depends on this check before it uses the object.
    return dynamic_cast<const OdDbEntity*>(object) || dynamic_cast<const OdDbViewportTableRecord*>(object);
}

std::unique_ptr<CHmPropertyCollection> CHmPropertyBase::CreatePropertyCollection(const OdDbObject* object,
                                                                                 const OdRxClass* cls)
{
    if (!HasProperties(object))
        return nullptr;
    // General rows come first and the object's own after them. The own rows need cls to be exactly
    // the object's class; a null cls leaves them out too, so a model-space viewport then yields an
    // empty collection, not a null one.
    auto collection = std::make_unique<CHmPropertyCollection>();
    // A model-space viewport is no entity: it has no general properties.
    if (dynamic_cast<const OdDbEntity*>(object))
        for (const Desc& d : General())
            collection->Add(d);
    // A mixed selection shows a base class: its objects share only the
    // general properties.
    if (cls && object->isA() == cls)
        if (const Descs* own = OwnProperties(object))
            for (const Desc& d : *own)
                collection->Add(d);
    return collection;
}

CHmString CHmPropertyBase::GetClassName(const OdRxClass* cls)
{
    if (!cls)
        return CHmString();
    // Names come from the DXF name, with two exceptions. INSERT would not tell the user what it
    // is, and MTEXT would otherwise come out as "Mtext" by the rule at the end.
    const QString dxf = cls->dxfName().qString();
    if (dxf == QLatin1String("INSERT"))
        return CHmString(Tr("Block Reference"));
    if (dxf == QLatin1String("MTEXT"))
        return CHmString(Tr("MText"));
    // A class without a DXF name is shown by its class name, unchanged.
    if (dxf.isEmpty())
        return CHmString(cls->name().qString());
    // Only the first letter keeps its case: "LINE" becomes "Line". This text is not translated,
    // unlike the two special names above.
    return CHmString(dxf.left(1) + dxf.mid(1).toLower());
}

CHmString CHmPropertyBase::GetClassName(const OdDbObject* object)
{
    // Both branches have the class pointer type, so the call goes to the overload for classes and
    // not back to this one. A null object ends as an empty name.
    return GetClassName(object ? object->isA() : nullptr);
}
