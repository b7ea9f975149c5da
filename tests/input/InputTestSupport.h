#pragma once

// A document shown in a visible main window with its drawing view, whose
// prompts really wait; a test hands the waits their answers one by one
// (typed lines, picks and cursor moves on the view) from a timer that runs
// inside the nested event loops. A wait left without an answer is cancelled
// after a while, so a faulty test fails instead of hanging.

#include "AppTestSupport.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdEdCommandStack.h"
#include "input/CHmModalEventLoop.h"
#include "input/CHmUserIOImpl.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmView.h"

#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <set>

namespace InputTest {

class InteractiveDocument : public AppTest::ServicesWithDocument
{
protected:
    InteractiveDocument() : ServicesWithDocument(u"INPUTTESTS") {}

    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        frame->resize(800, 600);
        frame->show();
        OpenNewDrawing();
        io = CHmUserIOImpl::Of(document);
        ASSERT_NE(io, nullptr);
        window = document->GetDocumentWindowWidget();
        ASSERT_NE(window, nullptr);
        window->resize(400, 300);
        window->show();
        QApplication::processEvents();
        view = io->GetDocumentView();
        ASSERT_NE(view, nullptr);
        drawing = document->GetWidget();
        // 2 pixels a unit, the origin at the view's centre.
        ASSERT_TRUE(view->SetView(OdGePoint2d(0, 0), view->DeviceSize().height() / 2.0));
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start();
    }

    void TearDown() override
    {
        m_timer.stop();
        ServicesWithDocument::TearDown();
    }

    // Runs a line as typed, and, while a prompt waits, hands it the line.
    OdResBufPtr Type(const QString& line)
    {
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(line.utf16()), OdResBuf::kRtNone);
        return result;
    }
    // The next waits get these answers, in order.
    void ThenType(const QString& line)
    {
        m_steps.push_back([this, line] { TypeNow(line); });
    }
    void ThenPick(const OdGePoint3d& world)
    {
        m_steps.push_back([this, world] {
            const QPoint at = view->WorldToDevice(world).toPoint();
            MoveTo(world);
            QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, at);
        });
    }
    // Moves the cursor, then types (direct distance entry).
    void ThenMoveAndType(const OdGePoint3d& world, const QString& line)
    {
        m_steps.push_back([this, world, line] {
            MoveTo(world);
            TypeNow(line);
        });
    }
    void MoveTo(const OdGePoint3d& world)
    {
        const QPointF at = view->WorldToDevice(world);
        QMouseEvent move(QEvent::MouseMove, at, drawing->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(drawing, &move);
    }
    // What the command window sends for a line the user typed.
    void TypeNow(const QString& line)
    {
        CHmSystemServices::CHmExpressionParserData options;
        options.userInput = true;
        OdResBufPtr result;
        ExecuteCommandList(result, true, document, &options, OdResBuf::kRtText,
                           reinterpret_cast<const OdChar*>(line.utf16()), OdResBuf::kRtNone);
    }
    void ThenDo(std::function<void()> step) { m_steps.push_back(std::move(step)); }

    // Waits that got no answer and were cancelled.
    int stuck = 0;
    // Prompts that waited.
    int waits = 0;

    OdDbObjectId AddLine(const OdGePoint3d& from, const OdGePoint3d& to)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(from);
        line->setEndPoint(to);
        OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        return space->appendOdDbEntity(line.get());
    }

    // Registers SEL: it asks "Select objects: " and keeps the members of what
    // it got in selected; then runs after (what the test asks once the
    // selection ended), when given.
    void AddSelectCommand(std::function<void()> after = nullptr)
    {
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"INPUTTESTS"), OdString(u"_SEL"), OdString(u"SEL"), 0,
                                      [this, after](OdEdCommandContext* context) {
                                          auto* input = dynamic_cast<OdDbUserIO*>(context->userIO());
                                          ASSERT_NE(input, nullptr);
                                          OdDbSelectionSetPtr set = input->select(OdString(u"Select objects: "));
                                          selected.clear();
                                          for (const OdDbObjectId& id : set->objectIdArray())
                                              selected.insert(id.stub());
                                          if (after)
                                              after();
                                      })
                                      .get());
    }
    // The members of SEL's last selection.
    std::set<OdDbStub*> selected;

    std::vector<OdDbLinePtr> Lines() const
    {
        std::vector<OdDbLinePtr> found;
        OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            if (OdDbLinePtr line = OdDbLine::cast(it->entity().get()))
                found.push_back(line);
        return found;
    }

    QString Output() const { return frame->commandWindow.output; }

    CHmUserIOImpl* io = nullptr;
    QWidget* window = nullptr;
    QWidget* drawing = nullptr;
    CHmView* view = nullptr;

private:
    void Step()
    {
        CHmEventFilter* filter = CHmEventFilter::Instance();
        if (!filter || filter->Loops().empty() || filter->Loops().back()->IsResultTaken()) {
            m_idle = 0;
            return;
        }
        CHmModalEventLoop* loop = filter->Loops().back();
        if (loop->GetSerial() != m_served) {
            m_served = loop->GetSerial();
            ++waits;
            m_idle = 0;
            if (!m_steps.empty()) {
                std::function<void()> step = std::move(m_steps.front());
                m_steps.pop_front();
                step();
            }
            return;
        }
        if (++m_idle > 400) {
            ++stuck;
            loop->Finish(OdResBuf::newRb(OdResBuf::kRtCancel));
        }
    }

    QTimer m_timer;
    std::deque<std::function<void()>> m_steps;
    uint64_t m_served = 0;
    int m_idle = 0;
};

inline bool Near(const OdGePoint3d& a, const OdGePoint3d& b, double tolerance = 1e-6)
{
    return a.distanceTo(b) <= tolerance;
}

} // namespace InputTest
