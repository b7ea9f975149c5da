// The property library over the drawing stand-in's entities, and lengths
// and angles in a drawing's units.

#include "properties/CHmProperty.h"
#include "properties/CHmPropertyUnits.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A new database per test, with helpers that add entities to its model space and return their ids.
struct Drawing
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    // The caller's pointer stays open after the append, so the entity can still be changed through
    // it.
    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(entity);
    }
    // The layer is set only after the append, when the circle belongs to a database in whose layer
    // table the name can be looked up.
    OdDbObjectId circle(double radius, const char* layer = "0")
    {
        OdDbCirclePtr c = OdDbCircle::createObject();
        c->setRadius(radius);
        const OdDbObjectId id = append(c.get());
        c->setLayer(OdString(QString::fromLatin1(layer)));
        return id;
    }
};

// Searches by displayed name and gives the first match, or null, which the tests also use to show
// that a property is not offered. Callers keep the collection alive while they use the result.
const CHmPropertyDescription* Find(const CHmPropertyCollection& collection, const char* name)
{
    for (int i = 0; i < collection.GetCount(); ++i)
        if (collection.GetAt(i)->GetName().qstring() == QLatin1String(name))
            return collection.GetAt(i);
    return nullptr;
}

// The object is open only while the collection is built; callers open it again and pass it in when
// they read or set a value. The class decides which properties are listed and may be a base class
// of the object's own.
std::unique_ptr<CHmPropertyCollection> CollectionOf(const OdDbObjectId& id, const OdRxClass* cls)
{
    OdDbObjectPtr object = id.openObject();
    return CHmPropertyBase::CreatePropertyCollection(object.get(), cls);
}

TEST(PropertyLibrary, CirclesShareValuesAndVaryWhereTheyDiffer)
{
    Drawing d;
    // Radius 2 against 3, with both circles on layer 0: one property that varies and one that is
    // shared.
    const OdDbObjectIdArray ids{d.circle(2.0), d.circle(3.0)};
    auto collection = CollectionOf(ids[0], OdDbCircle::desc());
    ASSERT_TRUE(collection);
    const CHmPropertyDescription* radius = Find(*collection, "Radius");
    const CHmPropertyDescription* layer = Find(*collection, "Layer");
    ASSERT_TRUE(radius && layer);
    std::vector<CHmVariant> values;
    std::vector<bool> varies;
    // The results run parallel to the descriptions passed in, so index 0 is the radius and index 1
    // the layer. Where values differ, the entry is left empty instead of showing the first
    // circle's value.
    HmCommonPropertyValues({radius, layer}, ids, values, varies);
    EXPECT_TRUE(varies[0]);
    EXPECT_TRUE(values[0].IsEmpty());
    EXPECT_FALSE(varies[1]);
    EXPECT_EQ(values[1].GetString().qstring(), QStringLiteral("0"));

    std::vector<std::pair<QString, int>> categories;
    collection->GetCategories(categories);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].first, QStringLiteral("General"));
    EXPECT_EQ(categories[1].first, QStringLiteral("Geometry"));
}

TEST(PropertyLibrary, MixedKindsShareOnlyTheGeneralProperties)
{
    Drawing d;
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbTextPtr text = OdDbText::createObject();
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    const OdDbObjectId ids[] = {d.append(line.get()), d.append(text.get()), d.append(insert.get())};
    std::vector<const OdRxClass*> classes;
    // isA gives the actual class of the opened object, which CommonClass then reduces to a shared
    // base.
    for (const OdDbObjectId& id : ids)
        classes.push_back(id.openObject()->isA());
    const OdRxClass* common = CHmPropertyBase::CommonClass(classes);
    ASSERT_TRUE(common);
    // The object is the text, but the class passed is the common one, so Contents must be missing
    // even though a text is at hand.
    auto collection = CollectionOf(ids[1], common);
    std::vector<std::pair<QString, int>> categories;
    collection->GetCategories(categories);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].first, QStringLiteral("General"));
    EXPECT_TRUE(Find(*collection, "Layer"));
    EXPECT_FALSE(Find(*collection, "Contents"));
    EXPECT_EQ(CHmPropertyBase::GetClassName(OdDbBlockReference::desc()).qstring(), QStringLiteral("Block Reference"));
    EXPECT_EQ(CHmPropertyBase::GetClassName(OdDbLine::desc()).qstring(), QStringLiteral("Line"));
}

TEST(PropertyLibrary, RefusedValuesLeaveTheObjectAlone)
{
    Drawing d;
    const OdDbObjectId id = d.circle(2.0);
    auto collection = CollectionOf(id, OdDbCircle::desc());
    // NaN has a row of its own because it compares false with every number, so a check such as
    // "radius <= 0" would let it through. The Layer, Color and Lineweight rows hold well-formed
    // strings that name nothing the property accepts.
    struct Case
    {
        const char* property;
        CHmVariant value;
    } cases[] = {
        {"Radius", CHmVariant(-1.0, true)},
        {"Radius", CHmVariant(std::nan(""), true)},
        {"Layer", CHmVariant("no such layer")},
        {"Color", CHmVariant("256")},
        {"Lineweight", CHmVariant("0.33 mm")},
        {"Area", CHmVariant(1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const CHmPropertyDescription* description = Find(*collection, c.property);
        ASSERT_TRUE(description);
        // Opened for writing, so that a refusal comes from the value or the property and not from
        // the way the object was opened.
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        EXPECT_NE(description->SetValue(object.get(), c.value), kHmPropertyOk);
    }
    // Read back only after the whole table, so a refused value that was stored anyway would show
    // up here.
    OdDbCirclePtr circle = OdDbCircle::cast(id.openObject().get());
    EXPECT_EQ(circle->radius(), 2.0);
    EXPECT_EQ(circle->layer().qString(), QStringLiteral("0"));

    // The same kinds of property do accept proper values, which shows that the rows above failed
    // because of their values. A diameter of 10 is stored as radius 5.
    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    EXPECT_EQ(Find(*collection, "Lineweight")->SetValue(object.get(), CHmVariant("0.35 mm")), kHmPropertyOk);
    EXPECT_EQ(Find(*collection, "Color")->SetValue(object.get(), CHmVariant("bylayer")), kHmPropertyOk);
    EXPECT_EQ(Find(*collection, "Diameter")->SetValue(object.get(), CHmVariant(10.0, true)), kHmPropertyOk);
    EXPECT_EQ(OdDbCircle::cast(object.get())->radius(), 5.0);
}

TEST(PropertyUnits, LengthsInEachLinearUnit)
{
    // 30.5 is 2 feet (24) plus 6.5, written 2'-6.50" or 2'-6 1/2" depending on the unit, and 2.375
    // is 2 3/8. The row with -0.001 rounds to zero at two places and must lose its minus sign too.
    struct Case
    {
        int lunits, luprec;
        double value;
        const char* text;
    } cases[] = {
        {2, 4, 2.5, "2.5000"},  {2, 0, 2.4, "2"},          {2, 2, -0.001, "0.00"},
        {1, 2, 1500.0, "1.50E+03"}, {3, 2, 30.5, "2'-6.50\""}, {4, 4, 30.5, "2'-6 1/2\""},
        {5, 3, 2.375, "2 3/8"},
    };
    for (const Case& c : cases) {
        // The last two arguments are the angle unit and precision, which play no part in lengths.
        const CHmPropertyUnits units(c.lunits, c.luprec, 0, 0);
        EXPECT_EQ(units.FormatLength(c.value), QString::fromLatin1(c.text)) << c.lunits << " " << c.value;
    }
}

TEST(PropertyUnits, ReadingLengthsAndAngles)
{
    // Set to decimal units, yet the rows below show that feet, inches and fractions are read as
    // well.
    const CHmPropertyUnits decimal(2, 4, 0, 0);
    // A foot counts as 12, so 2'6 1/2" is 24 + 6 + 0.5 = 30.5, and -1' is -12. In 3-1/2 the hyphen
    // joins the whole number to the fraction and does not subtract. Division by zero, "nan" and a
    // decimal comma are refused like plain words.
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } lengths[] = {
        {"2.5", true, 2.5}, {"1e3", true, 1000.0}, {"2'", true, 24.0}, {"2'-6\"", true, 30.0},
        {"2'6 1/2\"", true, 30.5}, {"3-1/2", true, 3.5}, {"-1'", true, -12.0}, {"abc", false, 0},
        {"", false, 0}, {"1/0", false, 0}, {"nan", false, 0}, {"2,5", false, 0},
    };
    for (const Case& c : lengths) {
        // -99 is a marker: after a refused text it must still be there, since ParseLength may not
        // touch the result when it fails.
        double value = -99.0;
        EXPECT_EQ(decimal.ParseLength(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -99.0) << c.text;
        }
    }
    // The suffix decides the unit whatever the drawing uses: 45d30' is 45.5 degrees, 1r one
    // radian, and 100g a quarter turn, as a circle has 400 grads.
    const Case angles[] = {
        {"90", true, M_PI / 2}, {"45d30'", true, 45.5 * M_PI / 180}, {"1r", true, 1.0},
        {"100g", true, M_PI / 2}, {"north", false, 0},
    };
    for (const Case& c : angles) {
        double value = 0.0;
        EXPECT_EQ(decimal.ParseAngle(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        }
    }
    // A bare number is in the drawing's angle unit.
    double grads = 0.0;
    // The third argument, 2, selects grads, so a bare 100 is a quarter turn here, where the
    // decimal units above would read it as 100 degrees.
    ASSERT_TRUE(CHmPropertyUnits(2, 4, 2, 0).ParseAngle(QStringLiteral("100"), grads));
    EXPECT_NEAR(grads, M_PI / 2, 1e-12);
    // Surveyor's units take bearings, and numbers in degrees.
    const Case bearings[] = {
        {"N45dE", true, M_PI / 4}, {"S30dW", true, 240 * M_PI / 180}, {"W", true, M_PI}, {"N45dX", false, 0},
        {"30", true, M_PI / 6},
    };
    // Bearings start at north or south and turn toward east or west, while the result counts
    // counterclockwise from east. N45dE is 90 - 45 = 45 degrees and S30dW is 270 - 30 = 240.
    for (const Case& c : bearings) {
        double value = 0.0;
        EXPECT_EQ(CHmPropertyUnits(2, 4, 4, 0).ParseAngle(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        }
    }
    // Precision 4 adds one decimal to the seconds, and zero seconds are still written.
    EXPECT_EQ(CHmPropertyUnits(2, 4, 1, 4).FormatAngle(45.5 * M_PI / 180), QStringLiteral("45d30'0.0\""));
    // Degrees, minutes and seconds round in the last field shown and carry.
    const struct { double degrees; int precision; const char* text; } dms[] = {
        {45.0, 3, "45d0'0\""},          {45.0, 4, "45d0'0.0\""},     {29.9999999, 1, "30d0'"},
        {59.99999, 0, "60d"},             {12.5083333333, 3, "12d30'30\""}, {-45.0, 3, "-45d0'0\""},
        {-0.00000001, 3, "0d0'0\""},
    };
    // 29.9999999 at precision 1 would be 29 degrees and 60 minutes after rounding, so the minute
    // carries and gives 30d0'. 12.5083333333 leaves 30.5 minutes, hence 30'30". A tiny negative
    // angle that rounds to zero is written without a minus sign.
    for (const auto& c : dms)
        EXPECT_EQ(CHmPropertyUnits(2, 4, 1, c.precision).FormatAngle(c.degrees * M_PI / 180), QString::fromLatin1(c.text))
            << c.degrees << " at " << c.precision;
    EXPECT_EQ(CHmPropertyUnits(2, 4, 0, 2).FormatAngle(M_PI / 2), QStringLiteral("90.00"));
    EXPECT_EQ(CHmPropertyUnits(2, 4, 3, 3).FormatAngle(1.0), QStringLiteral("1.000r"));
}

// An angle given as text comes back as a text in the same units that reads
// as the very same value: no rounding to AUPREC, the display's fields for
// degrees/minutes/seconds, and no more places than the value needs.
TEST(PropertyUnits, AnglesWrittenExactlyReadBackAsTheSameValue)
{
    // Rows with precision 0 still get their minutes and seconds written, as 12d34'56" does,
    // because dropping them would change the value. Precision only adds fields: 45 at precision 2
    // becomes 45d0', while 0.1 at precision 8 stays 0.1.
    const struct
    {
        int aunits;
        int auprec;
        const char* typed;
        const char* written;
    } cases[] = {
        {0, 2, "12.345", "12.345"},         {0, 0, "30", "30"},
        {0, 8, "0.1", "0.1"},               {4, 2, "12.345", "12.345"},
        {1, 4, "12d34'56\"", "12d34'56\""}, {1, 8, "12d34'56.789\"", "12d34'56.789\""},
        {1, 0, "12d34'56\"", "12d34'56\""}, {1, 0, "12.5", "12d30'"},
        {1, 2, "45", "45d0'"},              {2, 2, "33.3333", "33.3333g"},
        {3, 2, "0.12345", "0.12345r"},      {0, 2, "359.99999999", "359.99999999"},
    };
    for (const auto& c : cases) {
        const CHmPropertyUnits units(2, 4, c.aunits, c.auprec);
        double typed = 0.0;
        ASSERT_TRUE(units.ParseAngle(QString::fromUtf8(c.typed), typed)) << c.typed;
        const QString written = units.FormatAngleExactly(typed);
        EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.typed << " in " << c.aunits;
        double back = 0.0;
        ASSERT_TRUE(units.ParseAngle(written, back)) << written.toStdString();
        // Compared with EXPECT_EQ on purpose: the two doubles have to be identical, not merely
        // close.
        EXPECT_EQ(back, typed) << c.typed << " in " << c.aunits;
    }
    // An angle given in other units, or by two points, reads back as near as
    // these units can write it, in them.
    for (int aunits = 0; aunits <= 4; ++aunits)
        for (const double angle : {M_PI / 6, 0.3, std::atan2(2.0, 3.0), 2 * M_PI - 1e-9}) {
            // Precision 0 would round hard in normal display, so a result this close shows that
            // FormatAngleExactly does not apply it. The last angle, just short of a full turn,
            // must not come back as 0.
            const CHmPropertyUnits units(2, 4, aunits, 0);
            const QString written = units.FormatAngleExactly(angle);
            double back = 0.0;
            ASSERT_TRUE(units.ParseAngle(written, back)) << written.toStdString();
            // The tolerance is about 2.5e-15, less than three steps between neighbouring doubles
            // near 2 pi.
            EXPECT_NEAR(back, angle, 4e-16 * 2 * M_PI) << written.toStdString();
            // Comparing both sides as booleans checks two things: radians (unit 3) carry the r,
            // and the other units do not.
            EXPECT_EQ(aunits == 3, written.endsWith(QLatin1Char('r'))) << written.toStdString();
        }
}

TEST(PropertyUnits, TakenFromTheDrawing)
{
    Drawing d;
    // One buffer serves both variables; its value is changed between the two calls.
    OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16);
    value->setInt16(4);
    d.db->setHeaderVar(OdString(QStringLiteral("LUNITS")), value.get());
    value->setInt16(2);
    d.db->setHeaderVar(OdString(QStringLiteral("LUPREC")), value.get());
    // LUNITS 4 with LUPREC 2 gives feet, inches and quarters: 13.25 is 12 + 1 1/4. Without a
    // database the default is decimal with four places.
    EXPECT_EQ(CHmPropertyUnits::FromDatabase(d.db.get()).FormatLength(13.25), QStringLiteral("1'-1 1/4\""));
    EXPECT_EQ(CHmPropertyUnits::FromDatabase(nullptr).FormatLength(1.0), QStringLiteral("1.0000"));
}

// Builds a degree 3 spline through four points whose Y values are 0, 2, 2 and 0. Without fit, the
// fit data is purged after the curve has been made, so that only control points remain.
OdDbObjectId AddSpline(Drawing& d, bool fit)
{
    OdDbSplinePtr spline = OdDbSpline::createObject();
    OdGePoint3dArray points;
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0), OdGePoint3d(3, 2, 0), OdGePoint3d(4, 0, 0)})
        points.append(p);
    spline->setFitData(points, 3, 0.0, OdGeVector3d(), OdGeVector3d());
    if (!fit)
        spline->purgeFitData();
    return d.append(spline.get());
}

TEST(PropertyLibrary, SplinePointRowsTakeTheChosenIndexAndRefuseOthers)
{
    Drawing d;
    const OdDbObjectId id = AddSpline(d, true);
    auto collection = CollectionOf(id, OdDbSpline::desc());
    ASSERT_TRUE(collection);
    const CHmPropertyDescription* fitList = Find(*collection, "Fit point");
    const CHmPropertyDescription* fitY = Find(*collection, "Fit point Y");
    const CHmPropertyDescription* controlX = Find(*collection, "Control point X");
    ASSERT_TRUE(fitList && fitY && controlX);
    OdDbObjectPtr object = id.openObject();
    const CHmVariant list = fitList->GetValue(object.get());
    ASSERT_EQ(list.GetType(), CHmVariant::kCollection);
    ASSERT_EQ(list.GetCollection().elements.size(), 4u);
    // The list labels points from 1, so the element at index 3 reads "4"; the indexes passed to
    // GetValue below count from 0.
    EXPECT_EQ(list.GetCollection().elements[3].GetValue().GetString().qstring(), QStringLiteral("4"));

    // No argument means the first point, with Y = 0. Index 3 is the last of four, so 4 and -1 are
    // out of range, and the real 1.0 is refused because only an integer counts as an index.
    struct Case
    {
        CHmVariant argument;
        bool ok;
        double y;
    } cases[] = {
        {CHmVariant(), true, 0.0},          {CHmVariant(int32_t(1)), true, 2.0}, {CHmVariant(int32_t(3)), true, 0.0},
        {CHmVariant(int32_t(4)), false, 0}, {CHmVariant(int32_t(-1)), false, 0}, {CHmVariant(1.0), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.GetString().qstring().toStdString());
        // GetValue returns the value itself and has no status for a bad index, so it throws
        // OdError; SetValue reports the same mistake through its return code.
        if (c.ok)
            EXPECT_EQ(fitY->GetValue(object.get(), c.argument).GetDouble(), c.y);
        else
            EXPECT_THROW(fitY->GetValue(object.get(), c.argument), OdError);
    }
    // The read access has to end before the same spline is opened for writing.
    object.release();

    // A moved fit point refits the curve through it; a moved control point
    // leaves the fit points behind.
    OdDbSplinePtr spline = OdDbSpline::cast(id.openObject(OdDb::kForWrite).get());
    // Reading fit point 1 back gives exactly 5.0, so the refitted curve keeps the moved point
    // where it was put.
    EXPECT_EQ(fitY->SetValue(spline.get(), CHmVariant(5.0, true), CHmVariant(int32_t(1))), kHmPropertyOk);
    OdGePoint3d point;
    ASSERT_EQ(spline->getFitPointAt(1, point), eOk);
    EXPECT_EQ(point.y, 5.0);
    EXPECT_NE(fitY->SetValue(spline.get(), CHmVariant(5.0, true), CHmVariant(int32_t(9))), kHmPropertyOk);
    EXPECT_EQ(controlX->SetValue(spline.get(), CHmVariant(7.0, true), CHmVariant(int32_t(0))), kHmPropertyOk);
    ASSERT_EQ(spline->getControlPointAt(0, point), eOk);
    EXPECT_EQ(point.x, 7.0);
    EXPECT_EQ(spline->numFitPoints(), 0);
    // The empty argument that meant the first point above now throws, because moving the control
    // point removed the fit points.
    EXPECT_THROW(fitY->GetValue(spline.get(), CHmVariant()), OdError) << "no fit point left to show";
}

TEST(PropertyLibrary, PointListsAndTheirParts)
{
    using T = CHmPropertyType;
    // The list is null for a type that is not part of a point: either a list itself, as
    // kVertexGUID, or unrelated, as kAngleGUID.
    struct Case
    {
        const CHmString* part;
        const CHmString* list;
    } cases[] = {
        {&T::kVertexXGUID, &T::kVertexGUID},
        {&T::kVertexEndWidthGUID, &T::kVertexGUID},
        {&T::kSplineControlPointZGUID, &T::kSplineControlPointGUID},
        {&T::kSplineFitPointXGUID, &T::kSplineFitPointGUID},
        {&T::kVertexGUID, nullptr},
        {&T::kAngleGUID, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part->qstring().toStdString());
        // Compares addresses, not texts: PointListOf has to return the constant itself, or null.
        EXPECT_EQ(T::PointListOf(*c.part), c.list);
        // Both a part and the list it belongs to count as vertex types. kVertexGUID has no list
        // above it but has parts, so it qualifies; kAngleGUID has neither.
        EXPECT_EQ(T::IsVertexType(*c.part), c.list != nullptr || !T::PartsOf(*c.part).empty());
    }
    EXPECT_EQ(T::PartsOf(T::kSplineFitPointGUID).size(), 3u);
    EXPECT_TRUE(T::PartsOf(T::kSplineFitPointXGUID).empty());
    EXPECT_FALSE(T::IsVertexType(CHmString()));
}

TEST(PropertyLibrary, RotationIsAListOfCommonAnglesThatTakesATypedOne)
{
    Drawing d;
    OdDbTextPtr text = OdDbText::createObject();
    const OdDbObjectId id = d.append(text.get());
    // Closes the text so that the openObject calls below can open it again.
    text.release();
    auto collection = CollectionOf(id, OdDbText::desc());
    const CHmPropertyDescription* rotation = Find(*collection, "Rotation");
    ASSERT_TRUE(rotation);
    // Opens the text again on each call, so the list reflects the rotation at that moment, and
    // closes it before returning.
    const auto choices = [&] {
        OdDbObjectPtr object = id.openObject();
        return rotation->GetValue(object.get()).GetCollection();
    };
    CHmVariantCollection list = choices();
    EXPECT_TRUE(list.allowFreeText);
    ASSERT_EQ(list.elements.size(), 4u);
    // A new text has rotation 0, which is the first of the four common angles.
    EXPECT_EQ(list.currentIndex, 0);

    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    // A choice and a typed value both arrive as an element with the angle.
    EXPECT_EQ(rotation->SetValue(object.get(), CHmVariant(list.elements[2])), kHmPropertyOk);
    EXPECT_EQ(OdDbText::cast(object.get())->rotation(), M_PI);
    // A typed angle has no place in the list, so the element carries -1 first and the angle as its
    // value.
    const CHmVariantCollectionElement typed(CHmVariant(int32_t(-1)), CHmVariant(0.5));
    EXPECT_EQ(rotation->SetValue(object.get(), CHmVariant(typed)), kHmPropertyOk);
    // An element without a value must be refused and leave the 0.5 just set, which the list read
    // below confirms.
    const CHmVariantCollectionElement unparsed(CHmVariant(int32_t(-1)), CHmVariant());
    EXPECT_NE(rotation->SetValue(object.get(), CHmVariant(unparsed)), kHmPropertyOk);
    object.release();
    list = choices();
    // 0.5 is not one of the four common angles, so it is put in front as a fifth element and
    // becomes the current one.
    ASSERT_EQ(list.elements.size(), 5u) << "the own angle first, then the common ones";
    EXPECT_EQ(list.currentIndex, 0);
    EXPECT_EQ(list.elements[0].GetValue().GetDouble(), 0.5);
}

TEST(PropertyLibrary, TheModelViewportShowsItsSizeAndCentreOnly)
{
    Drawing d;
    const OdDbObjectId id = d.db->activeViewportId();
    OdDbObjectPtr viewport = id.openObject();
    // The model viewport is a symbol table record and not an entity, which is why it has no Layer
    // to show.
    ASSERT_TRUE(dynamic_cast<OdDbViewportTableRecord*>(viewport.get()));
    auto collection = CollectionOf(id, viewport->isA());
    ASSERT_TRUE(collection);
    EXPECT_FALSE(Find(*collection, "Layer"));
    for (const char* name : {"Center X", "Center Y", "Center Z", "Height", "Width"}) {
        // Each row has to be present and also read-only; a missing row stops the test before
        // IsReadOnly would be called on null.
        const CHmPropertyDescription* row = Find(*collection, name);
        ASSERT_TRUE(row) << name;
        EXPECT_TRUE(row->IsReadOnly(viewport.get())) << "the view is zoomed in the view, not here: " << name;
    }
}

} // namespace

