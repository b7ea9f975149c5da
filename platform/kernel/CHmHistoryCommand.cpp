#include "kernel/CHmHistoryCommand.h"

#include "drawing/OdEdCommand.h"

namespace {

struct Recorder
{
    std::vector<std::unique_ptr<CHmHistoryCommand>> entries;
    CHmHistoryCommand* current = nullptr;
};

Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

void Open(std::unique_ptr<CHmHistoryCommand> entry)
{
    Recorder& recorder = TheRecorder();
    if (recorder.current) {
        recorder.current = recorder.current->AddChild(std::move(entry));
    } else {
        recorder.entries.push_back(std::move(entry));
        recorder.current = recorder.entries.back().get();
    }
}

void Close()
{
    Recorder& recorder = TheRecorder();
    if (recorder.current)
        recorder.current = recorder.current->GetParent();
}

} // namespace

CHmHistoryCommand::CHmHistoryCommand(const CHmString& globalName, const CHmString& localName, int32_t flags,
                                     CHmHistoryCommand* parent)
    : m_globalName(globalName), m_localName(localName), m_flags(flags), m_parent(parent)
{
}

void CHmHistoryCommand::AddArg(const OdResBuf* value)
{
    if (!value)
        return;
    OdResBufPtr copy = OdResBuf::newRb(value->restype());
    copy->copyFrom(value);
    copy->setNext(nullptr);
    m_args.emplace_back(copy);
}

CHmHistoryCommand* CHmHistoryCommand::AddChild(std::unique_ptr<CHmHistoryCommand> child)
{
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void AddHistoryCommand(const OdEdCommand* command)
{
    if (!command) {
        Close();
        return;
    }
    Open(std::make_unique<CHmHistoryCommand>(CHmString(command->globalName()), CHmString(command->localName()),
                                             int32_t(command->flags()), GetCurrentHistoryRecorder()));
}

void AddHistoryCommandByName(const CHmString& name)
{
    if (name.isEmpty()) {
        Close();
        return;
    }
    auto entry = std::make_unique<CHmHistoryCommand>(CHmString(), CHmString(), -1, GetCurrentHistoryRecorder());
    OdResBufPtr text = OdResBuf::newRb(OdResBuf::kRtString, name.toOdString());
    entry->AddArg(text.get());
    Open(std::move(entry));
}

CHmHistoryCommand* GetCurrentHistoryRecorder()
{
    return TheRecorder().current;
}

const std::vector<std::unique_ptr<CHmHistoryCommand>>& GetHistoryRecorders()
{
    return TheRecorder().entries;
}

void ClearHistoryRecorders()
{
    Recorder& recorder = TheRecorder();
    recorder.current = nullptr;
    recorder.entries.clear();
}
