// The palette in the program's main window: fed from the active drawing's
// pick-first set when it refreshes, and editing that drawing.

#include "MainWindowTestSupport.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmTokenUserIO.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbSelectionSet.h"
#include "ui/CHmUIServices.h"
#include "ui/properties/CHmPropertiesWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

class PropertiesPaletteTest : public UiTest::MainWindowWithDrawing
{
protected:
    OdDbObjectId AddCircle(double radius)
    {
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(radius);
        return space->appendOdDbEntity(circle.get());
    }
    void SetPickFirst(const OdDbObjectIdArray& ids)
    {
        auto* context = dynamic_cast<CHmCommandContextImpl*>(document->GetHmCommandContext());
        ASSERT_TRUE(context && context->GetUserIO());
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);
        set->append(ids);
        context->GetUserIO()->setPickfirst(set.get());
    }
    double Radius(const OdDbObjectId& id) const { return OdDbCircle::cast(id.openObject().get())->radius(); }
};

TEST_F(PropertiesPaletteTest, TheMainWindowDocksThePaletteAndItFollowsThePickFirstSet)
{
    auto* palette = mainWindow->findChild<CHmPropertiesWindow*>();
    ASSERT_NE(palette, nullptr);
    EXPECT_NE(mainWindow->FindDockWidget(palette->parentWidget()), nullptr);
    mainWindow->show();
    mainWindow->SetWindowShown(true);
    Settle();

    const OdDbObjectId a = AddCircle(2.0);
    const OdDbObjectId b = AddCircle(3.0);
    SetPickFirst(OdDbObjectIdArray{a, b});
    QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
    Settle();
    ASSERT_TRUE(palette->isVisible());
    ASSERT_EQ(HmUI::ActiveDocument(), document);
    ASSERT_EQ(palette->GetShownIds(), (OdDbObjectIdArray{a, b}));
    auto* radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("*VARIES*"));

    radius->setText(QStringLiteral("4"));
    emit radius->editingFinished();
    EXPECT_EQ(Radius(a), 4.0);
    EXPECT_EQ(Radius(b), 4.0);
    database->undo();
    EXPECT_EQ(Radius(a), 2.0);
    EXPECT_EQ(Radius(b), 3.0);

    // A smaller pick-first set replaces the rows: no editor of the old ones
    // remains to change the circle that left it.
    SetPickFirst(OdDbObjectIdArray{b});
    QCoreApplication::postEvent(palette, new CHmPropertiesUpdateEvent);
    Settle();
    ASSERT_EQ(palette->GetShownIds(), OdDbObjectIdArray{b});
    radius = qobject_cast<QLineEdit*>(palette->FindEditor(QStringLiteral("Radius")));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->text(), QStringLiteral("3.0000"));
}

} // namespace
