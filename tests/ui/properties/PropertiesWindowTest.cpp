// The properties palette over objects given to it directly: rows by
// category, "*VARIES*", edits over several objects as one undo group,
// refused texts, the drawing's units, and the tool buttons.

#include "ui/properties/CHmPropertiesWindow.h"

#include "TestEnvironment.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdResBuf.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QScrollArea>

namespace {

struct Drawing
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);

    Drawing() { db->startUndoRecord(); }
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
    void setHeader(const char* name, int value)
    {
        OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtInt16);
        rb->setInt16(OdInt16(value));
        db->setHeaderVar(OdString(QString::fromLatin1(name)), rb.get());
    }
    double radius(const OdDbObjectId& id) const { return OdDbCircle::cast(id.openObject().get())->radius(); }
};

QStringList GroupTitles(const CHmPropertiesWindow& palette)
{
    QStringList titles;
    for (QGroupBox* group : palette.findChildren<QGroupBox*>())
        titles << group->title();
    return titles;
}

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
    d.db->startUndoRecord();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray{a, b});
    EXPECT_EQ(GroupTitles(palette), (QStringList{QStringLiteral("General"), QStringLiteral("Geometry")}));
    auto* combo = palette.findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Circle (2)"));

    auto* radius = qobject_cast<QLineEdit*>(palette.FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("*VARIES*"));
    auto* layer = qobject_cast<QComboBox*>(palette.FindEditor(CHmPropertyType::kLayerGUID.qstring()));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->currentText(), QStringLiteral("0"));

    Type(radius, QStringLiteral("7"));
    EXPECT_EQ(d.radius(a), 7.0);
    EXPECT_EQ(d.radius(b), 7.0);
    EXPECT_EQ(radius->text(), QStringLiteral("7.0000"));

    const QString path = OrlixTest::MakeFolder(QStringLiteral("props")) + QStringLiteral("/circles.dxf");
    d.db->writeFile(OdString(path), OdDb::kDxf);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int sevens = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i].trimmed() == "40" && lines[i + 1].trimmed().toDouble() == 7.0)
            ++sevens;
    EXPECT_EQ(sevens, 2) << "the saved circles carry the new radius";

    d.db->undo();
    EXPECT_EQ(d.radius(a), 2.0);
    EXPECT_EQ(d.radius(b), 3.0);
}

TEST(PropertiesWindow, RefusedTextRestoresTheShownValueAndUnchangedTextWritesNothing)
{
    Drawing d;
    const OdDbObjectId a = d.circle(1.0 / 3.0);
    d.db->startUndoRecord();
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
    line.release();
    text.release();
    insert.release();
    d.db->startUndoRecord();
    CHmPropertiesWindow palette;
    palette.ShowObjects(d.db.get(), ids);
    EXPECT_EQ(GroupTitles(palette), QStringList{QStringLiteral("General")});
    auto* selector = palette.findChild<QComboBox*>(QStringLiteral("comboBox"));
    EXPECT_EQ(selector->itemText(0), QStringLiteral("All (3)"));
    EXPECT_EQ(selector->count(), 4);

    auto* layer = qobject_cast<QComboBox*>(palette.FindEditor(CHmPropertyType::kLayerGUID.qstring()));
    ASSERT_TRUE(layer);
    layer->setCurrentIndex(layer->findText(QStringLiteral("Walls")));
    for (const OdDbObjectId& id : ids)
        EXPECT_EQ(OdDbEntity::cast(id.openObject().get())->layer().qString(), QStringLiteral("Walls"));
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
    palette.ShowObjects(d.db.get(), OdDbObjectIdArray());
    EXPECT_FALSE(palette.FindEditor(QStringLiteral("Radius")));
    EXPECT_TRUE(palette.findChildren<QLineEdit*>().size() <= 1); // at most the selector's own
    EXPECT_EQ(palette.findChild<QComboBox*>(QStringLiteral("comboBox"))->itemText(0), QStringLiteral("No Selection"));
}

} // namespace
