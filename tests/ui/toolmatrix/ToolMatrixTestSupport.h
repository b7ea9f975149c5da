#pragma once

// A main window with one drawing open, a customization group made in the
// test (its tool bars hold buttons, separators and flyouts) and an executor
// that keeps the macros the buttons send instead of running them.

#include "MainWindowTestSupport.h"

#include "kernel/HmCommandExecution.h"
#include "ui/customization/CHmUIImpl.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace ToolMatrixTest {

class MacroRecorder : public CHmCommandExecutor
{
public:
    OdResBufPtr ExecuteResBufList(bool, CHmDocument*, const CHmSystemServices::CHmExpressionParserData*,
                                  OdResBuf* request) override
    {
        if (request && request->restype() == OdResBuf::kRtText)
            macros << request->getString().qString();
        return OdResBufPtr();
    }
    QStringList macros;
};

// One entry of a made tool bar: "-" a separator, ">UID" a flyout to the tool
// bar UID, any other text a button running "_TEXT" (its definition ID_TEXT).
using Entries = std::vector<const char*>;

class Fixture : public UiTest::MainWindowWithDrawing
{
protected:
    void SetUp() override
    {
        MainWindowWithDrawing::SetUp();
        auto made = ui.NewTransientGroup(QStringLiteral("TESTS"));
        made->SetId(QStringLiteral("{tests}"));
        group = made.get();
        ASSERT_TRUE(ui.AddGroup(made));
        previous = GetHmCommandExecutor();
        SetHmCommandExecutor(&recorder);
    }
    void TearDown() override
    {
        SetHmCommandExecutor(previous);
        MainWindowWithDrawing::TearDown();
    }

    static QString MacroOf(const char* tool) { return QStringLiteral("_%1").arg(QLatin1String(tool)); }

    std::shared_ptr<CHmUIToolbarItemImpl> MakeToolbar(const char* uid, const Entries& entries)
    {
        auto toolbar = std::make_shared<CHmUIToolbarItemImpl>();
        toolbar->SetUid(QLatin1String(uid));
        toolbar->SetName(QLatin1String(uid));
        int n = 0;
        for (const char* entry : entries) {
            auto sub = std::make_shared<CHmUIToolbarItemImpl>();
            const QString text = QLatin1String(entry);
            sub->SetUid(QStringLiteral("%1_%2").arg(QLatin1String(uid)).arg(++n));
            if (text.startsWith(QLatin1Char('>'))) {
                sub->SetName(text.mid(1));
                sub->SetLinkedToolbar(text.mid(1));
            } else if (text != QLatin1String("-")) {
                sub->SetName(text);
                sub->SetDefinition(Define(text));
            }
            toolbar->GetSubItems().Append(sub);
        }
        group->GetToolbars().Append(toolbar);
        return toolbar;
    }
    // A sub-item of a made tool bar.
    static std::shared_ptr<CHmUIToolbarItemImpl> Sub(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, int index)
    {
        return toolbar->GetSubItems().GetAt(index);
    }

    CHmUIImpl ui;
    CHmUIGroupImpl* group = nullptr;
    MacroRecorder recorder;

private:
    CHmUIDefinitionPtr Define(const QString& tool)
    {
        const QString id = QStringLiteral("ID_") + tool;
        if (CHmUIDefinitionPtr found = group->GetDefinitions().Find(id))
            return found;
        auto definition = std::make_shared<CHmUIItemDefinitionImpl>(id);
        definition->SetName(tool);
        definition->SetCommand(QStringLiteral("_%1").arg(tool));
        group->GetDefinitions().Add(definition);
        return definition;
    }

    CHmCommandExecutor* previous = nullptr;
};

} // namespace ToolMatrixTest
