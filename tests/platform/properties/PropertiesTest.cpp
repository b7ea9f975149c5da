// The property library over the drawing stand-in's entities, and lengths
// and angles in a drawing's units.

#include "properties/CHmProperty.h"
#include "properties/CHmPropertyUnits.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Drawing
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(entity);
    }
    OdDbObjectId circle(double radius, const char* layer = "0")
    {
        OdDbCirclePtr c = OdDbCircle::createObject();
        c->setRadius(radius);
        const OdDbObjectId id = append(c.get());
        c->setLayer(OdString(QString::fromLatin1(layer)));
        return id;
    }
};

const CHmPropertyDescription* Find(const CHmPropertyCollection& collection, const char* name)
{
    for (int i = 0; i < collection.GetCount(); ++i)
        if (collection.GetAt(i)->GetName().qstring() == QLatin1String(name))
            return collection.GetAt(i);
    return nullptr;
}

std::unique_ptr<CHmPropertyCollection> CollectionOf(const OdDbObjectId& id, const OdRxClass* cls)
{
    OdDbObjectPtr object = id.openObject();
    return CHmPropertyBase::CreatePropertyCollection(object.get(), cls);
}

TEST(PropertyLibrary, CirclesShareValuesAndVaryWhereTheyDiffer)
{
    Drawing d;
    const OdDbObjectIdArray ids{d.circle(2.0), d.circle(3.0)};
    auto collection = CollectionOf(ids[0], OdDbCircle::desc());
    ASSERT_TRUE(collection);
    const CHmPropertyDescription* radius = Find(*collection, "Radius");
    const CHmPropertyDescription* layer = Find(*collection, "Layer");
    ASSERT_TRUE(radius && layer);
    std::vector<CHmVariant> values;
    std::vector<bool> varies;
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
    for (const OdDbObjectId& id : ids)
        classes.push_back(id.openObject()->isA());
    const OdRxClass* common = CHmPropertyBase::CommonClass(classes);
    ASSERT_TRUE(common);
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
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        EXPECT_NE(description->SetValue(object.get(), c.value), kHmPropertyOk);
    }
    OdDbCirclePtr circle = OdDbCircle::cast(id.openObject().get());
    EXPECT_EQ(circle->radius(), 2.0);
    EXPECT_EQ(circle->layer().qString(), QStringLiteral("0"));

    OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
    EXPECT_EQ(Find(*collection, "Lineweight")->SetValue(object.get(), CHmVariant("0.35 mm")), kHmPropertyOk);
    EXPECT_EQ(Find(*collection, "Color")->SetValue(object.get(), CHmVariant("bylayer")), kHmPropertyOk);
    EXPECT_EQ(Find(*collection, "Diameter")->SetValue(object.get(), CHmVariant(10.0, true)), kHmPropertyOk);
    EXPECT_EQ(OdDbCircle::cast(object.get())->radius(), 5.0);
}

TEST(PropertyUnits, LengthsInEachLinearUnit)
{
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
        const CHmPropertyUnits units(c.lunits, c.luprec, 0, 0);
        EXPECT_EQ(units.FormatLength(c.value), QString::fromLatin1(c.text)) << c.lunits << " " << c.value;
    }
}

TEST(PropertyUnits, ReadingLengthsAndAngles)
{
    const CHmPropertyUnits decimal(2, 4, 0, 0);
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
        double value = -99.0;
        EXPECT_EQ(decimal.ParseLength(QString::fromLatin1(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, -99.0) << c.text;
        }
    }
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
    ASSERT_TRUE(CHmPropertyUnits(2, 4, 2, 0).ParseAngle(QStringLiteral("100"), grads));
    EXPECT_NEAR(grads, M_PI / 2, 1e-12);
    EXPECT_EQ(CHmPropertyUnits(2, 4, 1, 4).FormatAngle(45.5 * M_PI / 180), QStringLiteral("45d30'0.0\""));
    EXPECT_EQ(CHmPropertyUnits(2, 4, 0, 2).FormatAngle(M_PI / 2), QStringLiteral("90.00"));
    EXPECT_EQ(CHmPropertyUnits(2, 4, 3, 3).FormatAngle(1.0), QStringLiteral("1.000r"));
}

TEST(PropertyUnits, TakenFromTheDrawing)
{
    Drawing d;
    OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16);
    value->setInt16(4);
    d.db->setHeaderVar(OdString(QStringLiteral("LUNITS")), value.get());
    value->setInt16(2);
    d.db->setHeaderVar(OdString(QStringLiteral("LUPREC")), value.get());
    EXPECT_EQ(CHmPropertyUnits::FromDatabase(d.db.get()).FormatLength(13.25), QStringLiteral("1'-1 1/4\""));
    EXPECT_EQ(CHmPropertyUnits::FromDatabase(nullptr).FormatLength(1.0), QStringLiteral("1.0000"));
}

} // namespace
