// The pick-first set drawn highlighted in its drawing view: a pick adds to
// it, a shift-pick and Escape take away, a command's pick-first set shows,
// erased objects leave it and come back unhighlighted on undo, HIGHLIGHT
// switches it off, each drawing's view shows its own set, and a change asks
// for a repaint by itself.

#include "InputTestSupport.h"

#include "drawing/OdDbSelectionSet.h"
#include "input/CHmGripOverlay.h"
#include "kernel/CHmAppVariables.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class SelectionHighlight : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        SetApp(u"PICKFIRST", 1);
        a = AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
        b = AddLine(OdGePoint3d(-40, -10, 0), OdGePoint3d(0, -10, 0));
        c = AddLine(OdGePoint3d(10, -10, 0), OdGePoint3d(40, -10, 0));
    }
    void TearDown() override
    {
        SetApp(u"HIGHLIGHT", 1);
        InteractiveDocument::TearDown();
    }
    void SetApp(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }
    CHmMainSelectionSet* PickFirst() const { return CHmDocumentImpl::From(document)->GetMainSelectionSet(); }
    void Click(const OdGePoint3d& world, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MoveTo(world);
        QTest::mouseClick(drawing, Qt::LeftButton, modifiers, view->WorldToDevice(world).toPoint());
        QApplication::processEvents();
    }
    // Which of a, b and c the view draws highlighted once it has painted.
    std::string Shown(CHmView* in = nullptr, QWidget* widget = nullptr)
    {
        (widget ? widget : drawing)->repaint();
        std::string shown;
        for (const OdDbObjectId& id : {a, b, c})
            shown += (in ? in : view)->IsHighlighted(id) ? '+' : '-';
        return shown;
    }

    OdDbObjectId a, b, c;
};

TEST_F(SelectionHighlight, ThePickFirstSetIsDrawnHighlightedAsItChanges)
{
    EXPECT_EQ(Shown(), "---");
    Click(OdGePoint3d(-30, 10, 0));
    EXPECT_EQ(Shown(), "+--");
    Click(OdGePoint3d(-30, -10, 0));
    EXPECT_EQ(Shown(), "++-");
    Click(OdGePoint3d(-30, 10, 0), Qt::ShiftModifier);
    EXPECT_EQ(Shown(), "-+-");
    QTest::keyClick(drawing, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "---");

    // A command's pick-first set.
    OdDbSelectionSetPtr chosen = OdDbSelectionSet::createObject(dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()));
    chosen->append(b);
    chosen->append(c);
    io->setPickfirst(chosen.get());
    EXPECT_EQ(Shown(), "-++");
    SetApp(u"HIGHLIGHT", 0);
    EXPECT_EQ(Shown(), "---");
    SetApp(u"HIGHLIGHT", 1);
    EXPECT_EQ(Shown(), "-++");

    // Erased objects leave the set; undo brings them back unselected.
    Type(QStringLiteral("_ERASE\n"));
    ASSERT_EQ(Lines().size(), 1u) << Output().toStdString();
    EXPECT_TRUE(PickFirst()->GetIds().empty());
    EXPECT_EQ(Shown(), "---");
    Type(QStringLiteral("_U\n"));
    ASSERT_EQ(Lines().size(), 3u) << Output().toStdString();
    EXPECT_EQ(Shown(), "---");
}

TEST_F(SelectionHighlight, AChangeAsksForARepaintOfItsOwnView)
{
    // Objects added one by one, as an add-on would, with nobody asking for
    // a repaint: the view repaints by itself and shows them all.
    std::vector<OdDbObjectId> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(AddLine(OdGePoint3d(i * 0.1, 50, 0), OdGePoint3d(i * 0.1, 60, 0)));
    QApplication::processEvents();
    for (const OdDbObjectId& id : many)
        PickFirst()->Append(id, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->HighlightedCount() == many.size(); }))
        << view->HighlightedCount();
    PickFirst()->Clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->HighlightedCount() == 0; }));

    // Another drawing shows its own set; the first keeps its own.
    PickFirst()->Append(a, false);
    EXPECT_EQ(Shown(), "+--");
    CHmString name;
    CHmString error;
    CHmDocument* other = manager->CreateNewDocument(CHmString(), 0, name, error);
    ASSERT_NE(other, nullptr) << error.toStdString();
    QWidget* otherWindow = other->GetDocumentWindowWidget();
    otherWindow->resize(400, 300);
    otherWindow->show();
    QApplication::processEvents();
    CHmView* otherView = CHmUserIOImpl::Of(other)->GetDocumentView();
    ASSERT_NE(otherView, nullptr);
    EXPECT_EQ(Shown(otherView, other->GetWidget()), "---");
    EXPECT_EQ(Shown(), "+--");
}

} // namespace
