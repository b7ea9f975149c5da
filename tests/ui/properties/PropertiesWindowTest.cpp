// The properties palette over objects given to it directly: rows by
// category, "*VARIES*", edits over several objects as one undo group,
// refused texts, the drawing's units, and the tool buttons.

#include "ui/properties/CHmPropertiesWindow.h"
#include "ui/properties/HmApplyProperty.h"

#include "SampleEntities.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdCmTransparency.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdStreamBuf.h"
#include "properties/CHmProperty.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>

#include <memory>
#include <string>
#include <vector>

#include <sched.h>

namespace {

// Checks the properties palette, and the apply function beneath it, against small drawings built
// in memory. A test fills a Drawing, hands object ids to ShowObjects, finds a row's editor by name
// or GUID, changes it as a user would, and then reads the objects back from the database rather
// than trusting the row. Undo is part of nearly each check: the set-up is put in an undo record of
// its own, or cleared, so that what remains belongs to the edit. The later tests call
// HmApplyPropertyValue directly on large selections and compare whole saved drawings, between
// packed and changed entities and between one core and many.
struct Drawing
{
    // The second argument asks for a database that already has its model space and tables, which
    // append and addLayer use at once. Tests that read a file pass false and let readFile fill the
    // database.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    // Opens an undo record for the set-up. A test that calls startUndoRecord again after adding
    // its objects separates them from the edit, so that one undo takes back the edit and leaves
    // the objects in place.
    Drawing() { db->startUndoRecord(); }
    // Adds the entity to model space and returns its id. The space is closed on return, but the
    // entity stays open for as long as the caller holds a pointer to it, so release that before
    // something else has to open it for write.
    OdDbObjectId append(OdDbEntity* entity)
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(entity);
    }
    OdDbObjectId circle(double radius)
    {
        OdDbCirclePtr c = OdDbCircle::createObject();
        c->setRadius(radius);
        return append(c.get());
    }
    void addLayer(const char* name)
    {
        OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(QString::fromLatin1(name)));
        layers->add(layer);
    }
    // Passes the value as a 16-bit integer result buffer, so this suits header variables of that
    // type, such as LUNITS, and values that fit in 16 bits.
    void setHeader(const char* name, int value)
    {
        OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtInt16);
        rb->setInt16(OdInt16(value));
        db->setHeaderVar(OdString(QString::fromLatin1(name)), rb.get());
    }
    // Opens the circle afresh on each call, so it gives the stored radius and not what a row
    // displays. The id has to name a circle, since the cast result is used unchecked.
    double radius(const OdDbObjectId& id) const { return OdDbCircle::cast(id.openObject().get())->radius(); }
};

// The titles come in the order in which Qt lists the child widgets, and the tests compare that
// order too.
QStringList GroupTitles(const CHmPropertiesWindow& palette)
{
    QStringList titles;
    for (QGroupBox* group : palette.findChildren<QGroupBox*>())
        titles << group->title();
    return titles;
}

// Imitates typing followed by leaving the field. QLineEdit emits editingFinished for user actions
// but not for setText, so without the emit the palette would see no finished edit.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

TEST(PropertiesWindow, TwoCirclesVaryAndOneEditSetsBothAsOneUndoGroup)
{
    Drawing d;
    const OdDbObjectId a = d.circle(2.0);
    const OdDbObjectId b = d.circle(3.0);
    // Without this second record the undo at the end would also take back the creation of the
    // circles.
    d.db->startUndoRecord();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a, b});
    EXPECT_EQ(GroupTitles(palette), (QStringList{QStringLiteral("General"), QStringLiteral("Geometry")}));
    auto* combo = palette.findChild<QComboBox*>(QStringLiteral("comboBox"));
    // Objects of a single kind give one entry with their count. The "All" entry appears when kinds
    // are mixed, as in the test with a line, a text and a block reference.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Circle (2)"));

    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("*VARIES*"));
    auto* layer = qobject_cast<QComboBox*>(palette.FindEditor(CHmPropertyType::kLayerGUID.qstring()));
    ASSERT_TRUE(layer);
    // Both circles lie on layer 0, so this row shows the common value while the radius row, with 2
    // and 3, shows that they differ.
    EXPECT_EQ(layer->currentText(), QStringLiteral("0"));

    Type(radius, QStringLiteral("7"));
    EXPECT_EQ(d.radius(a), 7.0);
    EXPECT_EQ(d.radius(b), 7.0);
    // The row is read back after the edit and formatted with four decimals, so the typed "7"
    // becomes "7.0000".
    EXPECT_EQ(radius->text(), QStringLiteral("7.0000"));

    const QString path = OrlixTest::MakeFolder(QStringLiteral("props")) + QStringLiteral("/circles.dxf");
    d.db->writeFile(OdString(path), OdDb::kDxf);
    const QString python = OrlixTest::PythonWithEzdxf();
    // An independent reader confirms that the new radii reach the saved file. This part is skipped
    // where Python with ezdxf is not available.
    if (!python.isEmpty()) {
        const char* read = "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "print(' '.join('%g' % c.dxf.radius for c in doc.modelspace().query('CIRCLE')))\n";
        EXPECT_EQ(OrlixTest::RunPython(python, read, {path}).trimmed(), QStringLiteral("7 7"))
            << "the saved circles carry the new radius";
    }

    // One undo has to restore both circles. If the palette opened a group for each object, one of
    // them would still have radius 7 here.
    d.db->undo();
    EXPECT_EQ(d.radius(a), 2.0);
    EXPECT_EQ(d.radius(b), 3.0);
}

TEST(PropertiesWindow, RefusedTextRestoresTheShownValueAndUnchangedTextWritesNothing)
{
    Drawing d;
    // One third cannot be written in four decimals. Had the shown text been applied, the radius
    // would become 0.3333 and the exact comparison below would notice.
    const OdDbObjectId a = d.circle(1.0 / 3.0);
    d.db->startUndoRecord();
    // Empties the undo history left by the set-up, so that hasUndo afterwards tells whether the
    // palette wrote something.
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    const QString shown = radius->text();
    EXPECT_EQ(shown, QStringLiteral("0.3333"));
    // The rounded text typed back unchanged leaves the exact value alone.
    Type(radius, shown);
    EXPECT_EQ(d.radius(a), 1.0 / 3.0);
    EXPECT_FALSE(d.db->hasUndo());

    // The texts fail for different reasons: "abc" and the empty text hold no number, "-2" is a
    // number no circle can have as radius, and "1/0" is a fraction with a zero denominator.
    for (const char* bad : {"abc", "", "-2", "1/0"}) {
        Type(radius, QString::fromLatin1(bad));
        EXPECT_EQ(radius->text(), shown) << bad;
        EXPECT_FALSE(palette.GetLastError().isEmpty()) << bad;
        EXPECT_EQ(d.radius(a), 1.0 / 3.0) << bad;
    }
}

TEST(PropertiesWindow, MixedKindsShowGeneralRowsAndChangeLayerInOneGroup)
{
    Drawing d;
    d.addLayer("Walls");
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbTextPtr text = OdDbText::createObject();
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    const OdDbObjectIdArray ids{d.append(line.get()), d.append(text.get()), d.append(insert.get())};
    // The entities are still open through these pointers. They are let go here so that the palette
    // can open them for write when the layer is chosen.
    line.release();
    text.release();
    insert.release();
    d.db->startUndoRecord();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), ids);
    EXPECT_EQ(GroupTitles(palette), QStringList{QStringLiteral("General")});
    auto* selector = palette.findChild<QComboBox*>(QStringLiteral("comboBox"));
    EXPECT_EQ(selector->itemText(0), QStringLiteral("All (3)"));
    // Three kinds give four entries: "All (3)" and one for each kind.
    EXPECT_EQ(selector->count(), 4);

    auto* layer = qobject_cast<QComboBox*>(palette.FindEditor(CHmPropertyType::kLayerGUID.qstring()));
    ASSERT_TRUE(layer);
    // Changing the index in code is enough to apply the choice; no further signal is sent. All
    // three objects follow because the selector still stands on "All (3)".
    layer->setCurrentIndex(layer->findText(QStringLiteral("Walls")));
    for (const OdDbObjectId& id : ids)
        EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->layer().qString(), QStringLiteral("Walls"));
    // The layer change of the three objects is a single step, so one undo puts them all back on
    // layer 0.
    d.db->undo();
    for (const OdDbObjectId& id : ids)
        EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->layer().qString(), QStringLiteral("0"));

    // Choosing one class restricts rows and edits to its objects.
    selector->setCurrentIndex(selector->findText(QStringLiteral("Line (1)")));
    EXPECT_EQ(palette.GetShownIds().size(), 1u);
    EXPECT_EQ(GroupTitles(palette), (QStringList{QStringLiteral("General"), QStringLiteral("Geometry")}));
    EXPECT_EQ(selector->currentText(), QStringLiteral("Line (1)"));
}

TEST(PropertiesWindow, ValuesInTheDrawingsUnits)
{
    Drawing d;
    // LUNITS 4 selects feet and inches with fractions. The radius 30.5 is 2 times 12 plus 6 plus
    // one half, shown as 2'-6 1/2", and the typed 1'-3" is read back as 12 plus 3, which gives 15.
    d.setHeader("LUNITS", 4);
    d.setHeader("LUPREC", 2);
    const OdDbObjectId a = d.circle(30.5);
    d.db->startUndoRecord();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("2'-6 1/2\""));
    Type(radius, QStringLiteral("1'-3\""));
    EXPECT_EQ(d.radius(a), 15.0);
}

TEST(PropertiesWindow, NoObjectsLeaveNoEditors)
{
    Drawing d;
    const OdDbObjectId a = d.circle(2.0);
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    ASSERT_TRUE(palette.FindEditor(QStringLiteral("Radius")));
    // The same palette is used again on purpose: rows built for the circle have to disappear when
    // the selection becomes empty.
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray());
    EXPECT_FALSE(palette.FindEditor(QStringLiteral("Radius")));
    EXPECT_FALSE(palette.FindEditor(CHmPropertyType::kLayerGUID.qstring()));
    EXPECT_EQ(palette.findChild<QComboBox*>(QStringLiteral("comboBox"))->itemText(0), QStringLiteral("No Selection"));
    // With nothing selected the rows show the active viewport.
    EXPECT_EQ(palette.GetShownIds(), OdDbObjectIdArray{d.db->activeViewportId()});
    EXPECT_TRUE(palette.FindEditor(CHmPropertyType::kHeightGUID.qstring()));
    // Without a drawing nothing is shown at all.
    palette.ShowObjects(nullptr, OdDbObjectIdArray());
    EXPECT_TRUE(palette.GetShownIds().empty());
    EXPECT_TRUE(palette.findChildren<QLineEdit*>().size() <= 1); // at most the selector's own
}

} // namespace

namespace {

// Appends the vertices in the order given, numbered from 0. VertexOf takes the same zero-based
// index, while the palette's vertex list shows numbers that start at 1.
OdDbObjectId AddPolyline(Drawing& d, std::initializer_list<std::pair<double, double>> points)
{
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    unsigned int i = 0;
    for (const auto& [x, y] : points)
        polyline->addVertexAt(i++, OdGePoint2d(x, y));
    return d.append(polyline.get());
}

OdGePoint2d VertexOf(const OdDbObjectId& id, unsigned int index)
{
    OdGePoint2d point;
    OdDbPolyline::cast(id.openObject().get())->getPointAt(index, point);
    return point;
}

TEST(PropertiesWindow, TransparencyIsAGeneralPropertyStoredInGroup440)
{
    Drawing d;
    const OdDbObjectId a = d.circle(1.0);
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    auto* row = qobject_cast<QLineEdit*>(palette.FindEditor(CHmPropertyType::kTransparencyGUID.qstring()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), QStringLiteral("ByLayer"));
    // Opens the circle again on each call, so the checks see what is stored after each edit.
    const auto transparency = [&] { return OdDbEntity::cast(a.openObject().get())->transparency(); };

    Type(row, QStringLiteral("50"));
    // The low byte is the alpha value. 50 % of 255 is 127.5, cut to 127, which is 0x7F.
    EXPECT_EQ(transparency().serializeOut(), 0x0200007Fu) << "the value other programs write for 50 %";
    EXPECT_EQ(row->text(), QStringLiteral("50"));
    // "95" is above the highest percentage the row accepts, "-1" is below zero and "half" is no
    // number. After each of them both the row and the stored alpha have to be those of the
    // accepted 50.
    for (const char* bad : {"95", "-1", "half"}) {
        Type(row, QString::fromLatin1(bad));
        EXPECT_EQ(row->text(), QStringLiteral("50")) << bad;
        EXPECT_EQ(transparency().alpha(), 127) << bad;
    }
    // The keyword is accepted in lower case as well, though the row itself writes it as "ByBlock"
    // or "ByLayer" style names.
    Type(row, QStringLiteral("byblock"));
    EXPECT_TRUE(transparency().isByBlock());
    Type(row, QStringLiteral("ByLayer"));
    EXPECT_TRUE(transparency().isByLayer());
}

TEST(PropertiesWindow, VertexRowsFollowTheChosenVertexAndCheckItsIndex)
{
    Drawing d;
    const OdDbObjectId p = AddPolyline(d, {{0, 0}, {10, 0}, {10, 5}});
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{p});
    auto* vertices = qobject_cast<QComboBox*>(palette.FindEditor(CHmPropertyType::kVertexGUID.qstring()));
    auto* x = qobject_cast<QLineEdit*>(palette.FindEditor(CHmPropertyType::kVertexXGUID.qstring()));
    auto* y = qobject_cast<QLineEdit*>(palette.FindEditor(CHmPropertyType::kVertexYGUID.qstring()));
    ASSERT_TRUE(vertices && x && y);
    ASSERT_EQ(vertices->count(), 3);
    EXPECT_EQ(vertices->itemText(2), QStringLiteral("3"));
    EXPECT_EQ(x->text(), QStringLiteral("0.0000"));

    // Index 2 is the entry "3", the point (10, 5). Choosing it makes the coordinate rows read that
    // point; the choice itself is a matter of display and must not reach the polyline or its undo
    // history.
    vertices->setCurrentIndex(2);
    EXPECT_EQ(x->text(), QStringLiteral("10.0000"));
    EXPECT_EQ(y->text(), QStringLiteral("5.0000"));
    EXPECT_FALSE(d.db->hasUndo()) << "choosing a vertex sets nothing";

    Type(y, QStringLiteral("7"));
    EXPECT_EQ(VertexOf(p, 2).y, 7.0) << "the third vertex, index 2";
    // The first vertex keeps its y of 0, which shows that the edit went to the chosen vertex and
    // not to the start of the polyline.
    EXPECT_EQ(VertexOf(p, 0).y, 0.0);

    // An index the polyline does not have leaves the row as it was.
    palette.ReadPropertyValue(7, CHmPropertyType::kVertexXGUID);
    EXPECT_EQ(x->text(), QStringLiteral("10.0000"));
    // Two polylines show no vertex rows: a vertex names one object's point.
    const OdDbObjectId q = AddPolyline(d, {{1, 1}, {2, 2}});
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{p, q});
    EXPECT_FALSE(palette.FindEditor(CHmPropertyType::kVertexGUID.qstring()));
    EXPECT_FALSE(palette.FindEditor(CHmPropertyType::kVertexXGUID.qstring()));
}

TEST(PropertiesWindow, ColourEditorsShareOneListAndSetTheChosenColour)
{
    Drawing d;
    const OdDbObjectId a = d.circle(1.0);
    const OdDbObjectId b = d.circle(2.0);
    // Colour 42 is not among the entries of the list, so the second palette has a mixed colour of
    // which one value could not be selected at all.
    OdDbEntity::cast(b.openObject(OdDb::kForWrite).get())->setColorIndex(42);
    CHmPropertiesWindow first;
    CHmPropertiesWindow second;
    first.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    second.ShowObjects(d.db.get(), OdDbObjectIdArray{a, b});
    auto* one = qobject_cast<QComboBox*>(first.FindEditor(CHmPropertyType::kColorGUID.qstring()));
    auto* two = qobject_cast<QComboBox*>(second.FindEditor(CHmPropertyType::kColorGUID.qstring()));
    ASSERT_TRUE(one && two);
    // Two palettes are open at once to show that their colour editors use the same model object,
    // and not two equal copies.
    EXPECT_EQ(one->model(), two->model());
    EXPECT_EQ(one->count(), 9) << "ByLayer, ByBlock and the seven standard colours";
    EXPECT_EQ(one->currentText(), QStringLiteral("ByLayer"));
    // Mixed values leave the box without a current entry and put "*VARIES*" in the placeholder.
    // Adding it as an entry would change the list for the other palette too.
    EXPECT_EQ(two->currentIndex(), -1);
    EXPECT_EQ(two->placeholderText(), QStringLiteral("*VARIES*"));

    one->setCurrentIndex(one->findText(QStringLiteral("Red")));
    EXPECT_EQ(OdDbEntity::cast(a.openObject().get())->colorIndex(), 1);
    EXPECT_EQ(two->model()->rowCount(), 9) << "a choice adds nothing to the shared list";
}

TEST(PropertiesWindow, EscapeRestoresTheTextAndLeavingSetsNothing)
{
    Drawing d;
    const OdDbObjectId a = d.circle(2.0);
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a});
    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    radius->setText(QStringLiteral("9"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(radius, &escape);
    EXPECT_EQ(radius->text(), QStringLiteral("2.0000"));
    // Imitates leaving the field after Escape. The restored text equals the shown value, so it
    // counts as unchanged and nothing is written.
    emit radius->editingFinished();
    EXPECT_EQ(d.radius(a), 2.0);
    EXPECT_FALSE(d.db->hasUndo());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    radius->setText(QStringLiteral("9"));
    // sendEvent delivers the key press at once and does not take ownership, so an event on the
    // stack will do and the radius can be checked in the next line.
    QCoreApplication::sendEvent(radius, &enter);
    EXPECT_EQ(d.radius(a), 9.0) << "Return applies";
}

TEST(PropertiesWindow, DisabledPaletteKeepsSmartSelectOnly)
{
    CHmPropertiesWindow palette;
    palette.SetEnabled(false);
    // Qt counts a widget as disabled when one of its parents is. Since tbSmartSelect has to stay
    // enabled, SetEnabled must disable these parts one by one and cannot simply disable the whole
    // window.
    for (const char* name : {"comboBox", "frame_properties", "tbSelect", "tbPICKADD"})
        EXPECT_FALSE(palette.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(palette.findChild<QWidget*>(QStringLiteral("tbSmartSelect"))->isEnabled());
    palette.SetEnabled(true);
    EXPECT_TRUE(palette.findChild<QWidget*>(QStringLiteral("tbSelect"))->isEnabled());
}

// Builds a cubic spline through four fit points. With fit false the fit data is dropped
// afterwards, which leaves a spline described by its control points alone, so both kinds have the
// same shape.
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

// Gives null when the row is missing and also when its editor is of another widget type, so a
// combo box has to be asked for as Editor<QComboBox>.
template <typename T = QLineEdit>
T* Editor(const CHmPropertiesWindow& palette, const CHmString& guid)
{
    return qobject_cast<T*>(palette.FindEditor(guid.qstring()));
}

TEST(PropertiesWindow, SplinePointRowsFollowTheChosenPointAndSetIt)
{
    Drawing d;
    const OdDbObjectId s = AddSpline(d, true);
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{s});
    auto* fits = Editor<QComboBox>(palette, CHmPropertyType::kSplineFitPointGUID);
    auto* fitY = Editor(palette, CHmPropertyType::kSplineFitPointYGUID);
    auto* controls = Editor<QComboBox>(palette, CHmPropertyType::kSplineControlPointGUID);
    auto* controlX = Editor(palette, CHmPropertyType::kSplineControlPointXGUID);
    ASSERT_TRUE(fits && fitY && controls && controlX);
    ASSERT_EQ(fits->count(), 4);
    EXPECT_EQ(fitY->text(), QStringLiteral("0.0000"));

    // Index 1 is the fit point (1, 2, 0), so the y row changes from 0 to 2. The edit to 3 below
    // has to land on that same point.
    fits->setCurrentIndex(1);
    EXPECT_EQ(fitY->text(), QStringLiteral("2.0000"));
    EXPECT_FALSE(d.db->hasUndo()) << "choosing a point sets nothing";
    Type(fitY, QStringLiteral("3"));
    OdGePoint3d point;
    ASSERT_EQ(OdDbSpline::cast(s.openObject().get())->getFitPointAt(1, point), eOk);
    EXPECT_EQ(point.y, 3.0) << "the second fit point, index 1";
    EXPECT_TRUE(d.db->hasUndo());

    // A spline without fit data has no fit-point rows; two splines no point
    // rows at all.
    const OdDbObjectId bare = AddSpline(d, false);
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{bare});
    EXPECT_TRUE(Editor<QComboBox>(palette, CHmPropertyType::kSplineControlPointGUID));
    EXPECT_FALSE(Editor<QComboBox>(palette, CHmPropertyType::kSplineFitPointGUID));
    EXPECT_FALSE(Editor(palette, CHmPropertyType::kSplineFitPointXGUID));
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{s, bare});
    for (const CHmString* guid : {&CHmPropertyType::kSplineControlPointGUID, &CHmPropertyType::kSplineControlPointXGUID,
                                  &CHmPropertyType::kSplineFitPointGUID})
        EXPECT_FALSE(palette.FindEditor(guid->qstring())) << guid->qstring().toStdString();
}

TEST(PropertiesWindow, RotationListTakesAChoiceOrATypedAngleAndRefusesOtherText)
{
    Drawing d;
    OdDbTextPtr first = OdDbText::createObject();
    OdDbTextPtr second = OdDbText::createObject();
    second->setRotation(M_PI / 2);
    // The first text keeps the rotation 0 and the second has a quarter turn, so the row starts out
    // as mixed.
    const OdDbObjectIdArray ids{d.append(first.get()), d.append(second.get())};
    first.release();
    second.release();
    const auto rotation = [&](int i) { return OdDbText::cast(ids[i].openObject().get())->rotation(); };
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), ids);
    auto* box = Editor<QComboBox>(palette, CHmPropertyType::kAngleGUID);
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->isEditable());
    EXPECT_EQ(box->currentText(), QStringLiteral("*VARIES*"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("90.00")) << "in the drawing's angle units";

    // The box is editable, so typed text goes through its inner line edit. setEditText does not
    // emit editingFinished, and the signal is therefore sent from that line edit.
    const auto typeInto = [&](const QString& text) {
        box->setEditText(text);
        emit box->lineEdit()->editingFinished();
    };
    // "*VARIES*" is what the box shows for mixed values. Sent back as typed text it must not be
    // taken for an angle, nor make the two rotations equal.
    for (const char* bad : {"abc", "*VARIES*"}) {
        typeInto(QString::fromLatin1(bad));
        EXPECT_EQ(rotation(0), 0.0) << bad;
        EXPECT_EQ(rotation(1), M_PI / 2) << bad;
        EXPECT_EQ(box->currentText(), QStringLiteral("*VARIES*")) << "the old text is back: " << bad;
    }
    EXPECT_FALSE(palette.GetLastError().isEmpty());
    EXPECT_FALSE(d.db->hasUndo()) << "a refused text leaves nothing to undo";

    typeInto(QStringLiteral("45"));
    // The typed 45 is in degrees and the stored rotation in radians, so a small tolerance allows
    // for the conversion.
    EXPECT_NEAR(rotation(0), M_PI / 4, 1e-12);
    EXPECT_NEAR(rotation(1), M_PI / 4, 1e-12);
    d.db->undo();
    EXPECT_EQ(rotation(0), 0.0) << "both texts in one undo group";
    EXPECT_EQ(rotation(1), M_PI / 2);

    // Shows the texts again after the undo, so that the row starts from the restored angles, and
    // then looks the editor up anew because the old pointer may belong to a row that was replaced.
    palette.ShowObjects(d.db.get(), ids);
    box = Editor<QComboBox>(palette, CHmPropertyType::kAngleGUID);
    box->setCurrentIndex(2); // "180" of the first text's list
    EXPECT_EQ(rotation(0), M_PI);
    EXPECT_EQ(rotation(1), M_PI);
}

TEST(PropertiesWindow, ARefusedSetChangesNoObjectAndLeavesNoUndoStep)
{
    Drawing d;
    const OdDbObjectIdArray ids{d.circle(1.0), d.circle(2.0), d.circle(3.0)};
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), ids);
    // Taken by the first circle, refused by the second.
    const CHmPropertyDescription picky(
        CHmString(u"Radius"), CHmString(u"Geometry"), CHmPropertyType(CHmString(), CHmVariant::kReal, true),
        [](const OdDbObject* o, const CHmVariant&) { return CHmVariant(OdDbCircle::cast(o)->radius()); },
        [](OdDbObject* o, const CHmVariant& v, const CHmVariant&) {
            OdDbCirclePtr circle = OdDbCircle::cast(o);
            if (circle->radius() == 2.0)
                return false;
            circle->setRadius(v.GetDouble());
            return true;
        });
    EXPECT_NE(palette.ApplyValue(picky, CHmVariant(9.0, true)), kHmPropertyOk);
    EXPECT_FALSE(palette.GetLastError().isEmpty());
    // The circles were made with radii 1, 2 and 3, so circle i must again have i + 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.radius(ids[i]), i + 1.0) << i;
    EXPECT_FALSE(d.db->hasUndo());
    // Taking a change back through undo could leave it waiting as a redo step, and the user could
    // then bring back half of a refused edit. Both histories have to be empty.
    EXPECT_FALSE(d.db->hasRedo());

    // The same through a row: a radius every circle refuses.
    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    Type(radius, QStringLiteral("-4"));
    EXPECT_EQ(radius->text(), QStringLiteral("*VARIES*"));
    EXPECT_FALSE(d.db->hasUndo());
    // An accepted value after the refusals shows that undo recording still works and was not left
    // switched off.
    Type(radius, QStringLiteral("4"));
    EXPECT_TRUE(d.db->hasUndo());
}

TEST(PropertiesWindow, ObjectsOnALockedLayerAreNotChanged)
{
    Drawing d;
    d.addLayer("Locked");
    const OdDbObjectId open = d.circle(1.0);
    const OdDbObjectId locked = d.circle(2.0);
    OdDbEntity::cast(locked.openObject(OdDb::kForWrite).get())->setLayer(OdString(u"Locked"));
    {
        OdDbSymbolTablePtr layers = d.db->getLayerTableId().safeOpenObject();
        OdDbLayerTableRecordPtr layer = layers->getAt(OdString(u"Locked")).safeOpenObject(OdDb::kForWrite);
        // The layer is locked last, after the circle was moved onto it, so the set-up itself does
        // not meet the lock. The braces close the table and the record before the palette needs
        // them.
        layer->setIsLocked(true);
    }
    d.db->startUndoRecord();
    d.db->clearUndo();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{open, locked});
    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    Type(radius, QStringLiteral("5"));
    // In a mixed selection the locked circle is passed over and the other still changes. With the
    // locked circle alone, below, nothing can change, and then the edit counts as refused with an
    // error.
    EXPECT_EQ(d.radius(open), 5.0);
    EXPECT_EQ(d.radius(locked), 2.0);

    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{locked});
    // The successful edit above left an undo step. It is cleared so that hasUndo at the end speaks
    // for the refused edit alone.
    d.db->clearUndo();
    radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    Type(radius, QStringLiteral("6"));
    EXPECT_EQ(d.radius(locked), 2.0);
    EXPECT_EQ(radius->text(), QStringLiteral("2.0000"));
    EXPECT_FALSE(palette.GetLastError().isEmpty());
    EXPECT_FALSE(d.db->hasUndo());
}

// The palette's apply over many entities of several kinds, as a selection of
// everything hands them: each takes the colour unless its layer is locked,
// with a locked layer in the drawing and without one, and U gives every
// entity its colour back.
TEST(PropertiesWindow, AColourGivenToEverythingSkipsExactlyTheLockedLayer)
{
    for (const bool withLocked : {false, true}) {
        SCOPED_TRACE(withLocked ? "a locked layer" : "no locked layer");
        Drawing d;
        d.addLayer("Locked");
        d.addLayer("Open");
        OdDbObjectIdArray ids;
        std::vector<bool> onLocked;
        // The kind repeats every 4 entities and the locked layer every 7. As 4 and 7 have no
        // common factor, each kind occurs on both layers; of the 3000 entities 429 are on the
        // layer named Locked.
        for (int i = 0; i < 3000; ++i) {
            constexpr SampleKind kinds[] = {SampleKind::Line, SampleKind::Circle, SampleKind::Polyline,
                                            SampleKind::Text};
            OdDbEntityPtr entity = MakeSampleEntity(kinds[i % 4], i);
            const bool locked = i % 7 == 0;
            entity->setLayer(OdString(locked ? u"Locked" : u"Open"));
            entity->setColorIndex(OdInt16(3));
            ids.push_back(d.append(entity.get()));
            onLocked.push_back(locked);
        }
        {
            OdDbSymbolTablePtr layers = d.db->getLayerTableId().safeOpenObject();
            OdDbLayerTableRecordPtr layer = layers->getAt(OdString(u"Locked")).safeOpenObject(OdDb::kForWrite);
            // In the second round the layer keeps its name but is not locked, so its entities have
            // to take the colour like the others.
            layer->setIsLocked(withLocked);
        }
        d.db->startUndoRecord();
        d.db->clearUndo();
        OdDbObjectPtr first = ids[0].openObject();
        const std::unique_ptr<CHmPropertyCollection> properties =
            CHmPropertyBase::CreatePropertyCollection(first.get(), nullptr);
        // Closes the first entity before the apply, which has to open it for write. The collection
        // stays alive in its own pointer while the property found in it is in use.
        first = nullptr;
        ASSERT_TRUE(properties);
        const CHmPropertyDescription* colour = CHmPropertyBase::FindProperty(
            *properties, CHmString(QStringLiteral("General")), CHmString(QStringLiteral("Color")));
        ASSERT_TRUE(colour);
        // The result is 0 in both rounds: entities skipped for their locked layer do not make the
        // whole apply fail.
        EXPECT_EQ(HmApplyPropertyValue(*d.db, ids, *colour, CHmVariant(QStringLiteral("1"))), 0);
        const auto colourOf = [](const OdDbObjectId& id) {
            return OdDbEntity::cast(id.openObject().get())->colorIndex();
        };
        // An entity keeps colour 3 when the layer is locked and the entity lies on it; otherwise
        // it has the new colour 1. ASSERT ends the test at the first wrong entity instead of
        // reporting thousands.
        for (unsigned i = 0; i < ids.size(); ++i)
            ASSERT_EQ(colourOf(ids[i]), withLocked && onLocked[i] ? 3 : 1) << i;
        d.db->undo();
        for (unsigned i = 0; i < ids.size(); ++i)
            ASSERT_EQ(colourOf(ids[i]), 3) << i;
    }
}

// The drawing as saved, without the editing timers.
QByteArray SavedText(OdDbDatabase* db)
{
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    db->writeFile(out, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    QString text = QString::fromLatin1(out->bytes());
    // Matches the name of each timer, its group code 40 and the line with its value, with either
    // kind of line end. The running clock would otherwise make two saves of the same drawing
    // differ.
    text.replace(QRegularExpression(QStringLiteral("(\\$(?:TDINDWG|TDUSRTIMER)\\r?\\n *40\\r?\\n)[^\\r\\n]+")),
                 QStringLiteral("\\g<1>0"));
    return text.toLatin1();
}

TEST(PropertiesWindow, AColourOnEntitiesReadFromAFileIsSetOnTheirPackedGroupsAndRefusedWholly)
{
    // Entities read from a file, as a user opens a drawing: their groups are
    // packed, and the colour is set on those.
    QByteArray dxf;
    {
        Drawing made;
        for (int i = 0; i < 40; ++i)
            made.circle(1.0 + i);
        OdMemoryStreamPtr out = OdMemoryStream::createNew();
        made.db->writeFile(out, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
        dxf = out->bytes();
    }
    // The bytes are read into a fresh database after the one that wrote them is gone, so the
    // entities get their groups from the file and share nothing with the objects made above.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(dxf));
    db->startUndoRecord();
    OdDbObjectIdArray ids;
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            ids.push_back(it->objectId());
    }
    ASSERT_EQ(ids.size(), 40u);
    // The text of the drawing as read is the reference for the rest of the test: the refused apply
    // and the undo both have to lead back to exactly these bytes.
    const QByteArray read = SavedText(db);
    OdDbObjectPtr first = ids[0].openObject();
    const std::unique_ptr<CHmPropertyCollection> properties =
        CHmPropertyBase::CreatePropertyCollection(first.get(), nullptr);
    first = nullptr;
    ASSERT_TRUE(properties);
    const CHmPropertyDescription* colour = CHmPropertyBase::FindProperty(
        *properties, CHmString(QStringLiteral("General")), CHmString(QStringLiteral("Color")));
    ASSERT_TRUE(colour);
    // Counts the entities that still have packed groups by adding the comparison as 0 or 1.
    const auto packed = [&] {
        int count = 0;
        for (const OdDbObjectId& id : ids)
            count += id.stub()->m_packedGroups != nullptr;
        return count;
    };

    // A layer among them refuses a colour: the circles set before it get
    // theirs back, and the drawing is as read.
    OdDbObjectIdArray withLayer = ids;
    // The layer goes in at index 20, so circles 0 to 19 have already been set when the refusal
    // comes and there is something to roll back.
    withLayer.insertAt(20, db->getLayerZeroId());
    bool rolledBack = false;
    EXPECT_NE(HmApplyPropertyValue(*db, withLayer, *colour, CHmVariant(QStringLiteral("1")), CHmVariant(), &rolledBack),
              0);
    EXPECT_TRUE(rolledBack);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole drawings.
    EXPECT_TRUE(SavedText(db) == read);

    EXPECT_EQ(HmApplyPropertyValue(*db, ids, *colour, CHmVariant(QStringLiteral("1"))), 0);
    // Setting the colour has to change the packed groups in place, so all 40 circles still have
    // them.
    EXPECT_EQ(packed(), 40) << "a circle took a list of its own";
    for (const OdDbObjectId& id : ids)
        EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->colorIndex(), 1);
    const QByteArray red = SavedText(db);
    // Makes sure that the colour shows in the saved text at all; otherwise the undo comparison
    // below would hold without proving anything.
    EXPECT_FALSE(red == read);
    db->undo();
    EXPECT_TRUE(SavedText(db) == read);
    db->redo();
    EXPECT_TRUE(SavedText(db) == red);
}

namespace {

// Thousands of entities read from a file, enough for a property set on all
// to be worked out on threads: every kind the threads take, some with the
// property already, and those they leave to the calling thread: an ellipse,
// entities heard by a persistent reactor, entities on a locked layer.
QByteArray ManyKindsDrawing()
{
    Drawing made;
    made.addLayer("Locked");
    const OdDbObjectId dictionary = made.db->getNamedObjectsDictionaryId();
    for (int i = 0; i < 6000; ++i) {
        // Every eighth a small circle besides the kinds in turn.
        OdDbEntityPtr entity = i % 8 == 7 ? MakeSampleEntity(SampleKind::Circle, 0)
                                          : MakeSampleEntity(static_cast<SampleKind>(i % 8), i);
        // The colours run from 1 to 200 with the index. At i = 2600, for example, 2600 % 200 is 0
        // and the colour is 1, the very value one of the cases sets later, so some entities
        // already have it.
        if (i % 13 == 0) {
            entity->setColorIndex(OdInt16(1 + i % 200));
            entity->setLineWeight(OdDb::kLnWt030);
            entity->setLinetypeScale(3.0);
            entity->setTransparency(OdCmTransparency(OdUInt8(100)));
        }
        if (i % 17 == 0)
            entity->setLayer(OdString(u"Locked"));
        const OdDbObjectId id = made.append(entity.get());
        if (i % 11 == 0) {
            // A persistent reactor is stored with the entity by object id and so survives the
            // saving and reading. A transient one would be lost with this database.
            OdDbEntityPtr heard = id.openObject(OdDb::kForWrite);
            heard->addPersistentReactor(dictionary);
        }
    }
    {
        OdDbSymbolTablePtr layers = made.db->getLayerTableId().safeOpenObject();
        OdDbLayerTableRecordPtr layer = layers->getAt(OdString(u"Locked")).safeOpenObject(OdDb::kForWrite);
        layer->setIsLocked(true);
    }
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    made.db->writeFile(out, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    return out->bytes();
}

// What the database's reactor and an entity's own reactor hear, in order.
struct Told
{
    std::vector<std::string> told;
    void tell(const char* what, const OdDbObject* object)
    {
        // Entities are named by handle and not by address. Two databases read from the same bytes
        // have the same handles, so the logs of two runs can be compared line by line.
        told.push_back(std::string(what) + " " + std::to_string(object->getDbHandle().value()));
    }
};

// Writes the database-wide notifications into a log it does not own. The log has to be set before
// the reactor is added and must outlive its removal. Erasing and unerasing give the same entry,
// since the flag is ignored.
struct DatabaseHeard : OdDbDatabaseReactor
{
    Told* log = nullptr;
    void objectOpenedForModify(const OdDbDatabase*, const OdDbObject* o) override { log->tell("opened", o); }
    void objectModified(const OdDbDatabase*, const OdDbObject* o) override { log->tell("modified", o); }
    void objectErased(const OdDbDatabase*, const OdDbObject* o, bool) override { log->tell("erased", o); }
};

// Does the same for one entity that it is attached to, with "own" in front, so that the order
// between the two reactors can be seen in the shared log.
struct ObjectHeard : OdDbObjectReactor
{
    Told* log = nullptr;
    void openedForModify(const OdDbObject* o) override { log->tell("own opened", o); }
    void modified(const OdDbObject* o) override { log->tell("own modified", o); }
    void modifyUndone(const OdDbObject* o) override { log->tell("own undone", o); }
};

// Holds what one run produced, for comparison with another. A result of -1 means that the property
// was not found and nothing was applied; undone and redone stay empty when the value was refused.
struct SetOnAll
{
    int result = -1;
    QByteArray read, set, undone, redone;
    std::vector<std::string> heard;
    int ownLists = 0;
};

// Sets the property on every entity of the drawing, one listed twice and
// one held open for read meanwhile, on one core (one entity after another
// on this thread) or on all; the drawing saved after, after U and after REDO.
SetOnAll SetOnEveryEntity(const QByteArray& dxf, const char* name, const CHmVariant& value, bool oneCore)
{
    SetOnAll run;
    // The set of cores the thread may use is kept so that it can be put back at the end. Otherwise
    // the tests that follow would stay on one core.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    EXPECT_EQ(sched_getaffinity(0, sizeof(cores), &cores), 0);
    if (oneCore) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the first core that is allowed and not simply core 0, which may be outside the set
        // in a container or under a restricted scheduler.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &cores)) {
                CPU_SET(cpu, &one);
                break;
            }
        EXPECT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    }
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdMemoryStream::createNew(dxf));
    db->startUndoRecord();
    OdDbObjectIdArray ids;
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            ids.push_back(it->objectId());
    }
    // The tenth entity now appears twice in the list. It must come out as if set one after the
    // other, even when its two places are worked on by different threads.
    ids.push_back(ids[9]);
    Told told;
    OdSmartPtr<DatabaseHeard> heard = OdRxObjectImpl<DatabaseHeard>::createObject();
    heard->log = &told;
    db->addReactor(heard.get());
    OdSmartPtr<ObjectHeard> own = OdRxObjectImpl<ObjectHeard>::createObject();
    own->log = &told;
    {
        // This entity has a transient reactor of its own, so its notifications are logged along
        // with those of the database. The braces close it again before the apply.
        OdDbObjectPtr listened = ids[25].openObject();
        listened->addReactor(own.get());
    }
    run.read = SavedText(db);
    // Stays open for read during the whole apply and is released right after it, before the
    // drawing is saved and undone.
    OdDbObjectPtr held = ids[33].openObject();
    OdDbObjectPtr first = ids[0].openObject();
    const std::unique_ptr<CHmPropertyCollection> properties =
        CHmPropertyBase::CreatePropertyCollection(first.get(), nullptr);
    first = nullptr;
    const CHmPropertyDescription* property =
        properties ? CHmPropertyBase::FindProperty(*properties, CHmString(QStringLiteral("General")),
                                                   CHmString(QString::fromLatin1(name)))
                   : nullptr;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a result. The test goes on, and the guard below avoids using a null property.
    EXPECT_TRUE(property);
    if (property)
        run.result = HmApplyPropertyValue(*db, ids, *property, value);
    held = nullptr;
    run.set = SavedText(db);
    // Counts the entities without packed groups, which shows how many were given a list of their
    // own. The one listed twice counts twice, in both runs alike.
    for (const OdDbObjectId& id : ids)
        run.ownLists += id.stub()->m_packedGroups == nullptr;
    // A refused value leaves nothing to undo.
    if (run.result == 0) {
        db->undo();
        run.undone = SavedText(db);
        db->redo();
        run.redone = SavedText(db);
    }
    {
        // Both reactors are taken off before the function ends, because they write to a log that
        // is a local variable here.
        OdDbObjectPtr listened = ids[25].openObject();
        listened->removeReactor(own.get());
    }
    db->removeReactor(heard.get());
    // Copied after undo and redo, so the comparison covers the notifications of those steps as
    // well as those of the apply.
    run.heard = told.told;
    EXPECT_EQ(sched_setaffinity(0, sizeof(cores), &cores), 0);
    return run;
}

} // namespace

TEST(PropertiesWindow, APropertySetOnThousandsOfEntitiesOnThreadsComesOutAsSetOneByOne)
{
    const QByteArray dxf = ManyKindsDrawing();
    struct Case
    {
        const char* name;
        CHmVariant value;
        int result;
    };
    // Each case names a row of the General category, the value to set and the result code
    // expected. The last one is a text that the colour property does not accept as a value.
    const Case cases[] = {
        {"Color", CHmVariant(QStringLiteral("1")), 0},
        {"Color", CHmVariant(QStringLiteral("ByLayer")), 0},
        {"Lineweight", CHmVariant(QStringLiteral("0.50 mm")), 0},
        {"Linetype scale", CHmVariant(2.5), 0},
        {"Transparency", CHmVariant(QStringLiteral("40")), 0},
        // Refused by every entity: nothing is left changed, nor to undo.
        {"Color", CHmVariant(QStringLiteral("red")), 6001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.GetString().toStdString());
        const SetOnAll one = SetOnEveryEntity(dxf, c.name, c.value, true);
        const SetOnAll all = SetOnEveryEntity(dxf, c.name, c.value, false);
        EXPECT_EQ(one.result, c.result);
        EXPECT_EQ(all.result, one.result);
        EXPECT_TRUE(all.set == one.set);
        EXPECT_TRUE(all.undone == one.undone);
        EXPECT_TRUE(all.redone == one.redone);
        // The order counts as well as the content: work done on threads still has to notify in the
        // same sequence as the run on one core.
        EXPECT_EQ(all.heard, one.heard);
        EXPECT_EQ(all.ownLists, one.ownLists);
        if (c.result == 0) {
            // Two runs that both did nothing would agree with each other, so the single-core run
            // is also checked against the drawing as read.
            EXPECT_FALSE(one.set == one.read) << "the property changed nothing";
            EXPECT_TRUE(one.undone == one.read);
            EXPECT_TRUE(one.redone == one.set);
            EXPECT_FALSE(one.heard.empty());
        } else {
            EXPECT_TRUE(one.set == one.read);
        }
    }
}

TEST(PropertiesWindow, ViewportRowsFollowTheViewportWithoutARebuild)
{
    Drawing d;
    const OdDbObjectId circle = d.circle(1.0);
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray());
    QWidget* height = palette.FindEditor(CHmPropertyType::kHeightGUID.qstring());
    auto* centerX = Editor(palette, CHmPropertyType::kCoordinateXGUID);
    ASSERT_TRUE(height && centerX);
    // Changes the viewport record as a zoom would. The record is closed when the lambda returns,
    // and the rows are read right after it without running the event loop, so the palette has to
    // follow at once.
    const auto zoom = [&](double x, double size) {
        OdDbViewportTableRecordPtr record = d.db->activeViewportId().openObject(OdDb::kForWrite);
        record->setCenterPoint(OdGePoint2d(x, 0.0));
        record->setHeight(size);
    };
    zoom(12.5, 40.0);
    EXPECT_EQ(centerX->text(), QStringLiteral("12.5000"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(height)->text(), QStringLiteral("40.0000"));
    EXPECT_TRUE(palette.IsValid());
    // Comparing the widget pointer shows that the editor was filled with the new value and not
    // replaced, which would cost a user the focus during each zoom.
    EXPECT_EQ(palette.FindEditor(CHmPropertyType::kHeightGUID.qstring()), height) << "the same rows";

    // With a selection a zoom changes nothing shown.
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{circle});
    zoom(3.0, 10.0);
    // The rows now belong to the circle, so a change of the viewport must neither mark them as out
    // of date nor put viewport rows in their place.
    EXPECT_TRUE(palette.IsValid());
    EXPECT_TRUE(palette.FindEditor(QStringLiteral("Radius")));
}

} // namespace

