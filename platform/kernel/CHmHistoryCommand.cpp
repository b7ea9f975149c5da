/*
 * Records commands and their inputs as a tree held in one function-local static, and renders an
 * entry as indented text. The AddHistoryCommand functions build an entry whose parent is the
 * current one and hand it to Open, which stores it and makes it current. A null command or empty
 * name goes to Close instead, which steps back to the parent, so opens and closes have to pair up.
 */
#include "kernel/CHmHistoryCommand.h"

#include "drawing/OdEdCommand.h"

namespace {

struct Recorder
{
    std::vector<std::unique_ptr<CHmHistoryCommand>> entries;
    // Points into the tree without owning; entries sit behind unique_ptr, so a growing vector does
    // not move them and this stays valid.
    CHmHistoryCommand* current = nullptr;
    uint64_t changes = 0;
    uint64_t clears = 0;
};

Recorder& TheRecorder()
{
    static Recorder recorder;
    return recorder;
}

void Open(std::unique_ptr<CHmHistoryCommand> entry)
{
    Recorder& recorder = TheRecorder();
    ++recorder.changes;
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
    // A close with nothing open is ignored and not counted. Closing a top-level entry leaves
    // current null, so the next entry opens at the top.
    if (!recorder.current)
        return;
    ++recorder.changes;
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
    // Cuts the copy off from any chain, so one argument holds one value.
    copy->setNext(nullptr);
    m_args.emplace_back(copy);
    ++TheRecorder().changes;
}

CHmHistoryCommand* CHmHistoryCommand::AddChild(std::unique_ptr<CHmHistoryCommand> child)
{
    child->m_place = m_args.size();
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

CHmString CHmHistoryCommand::Format(const ValueText& valueText) const
{
    QStringList lines;
    Format(lines, valueText, QString());
    return lines.join(QLatin1Char('\n'));
}

void CHmHistoryCommand::Format(QStringList& lines, const ValueText& valueText, const QString& indent) const
{
    const QString inner = indent + QLatin1String("  ");
    // Every line of a value at the indent: a LISP expression typed over
    // several lines stays one value of the tree.
    const auto add = [&lines](const QString& at, const QString& text) {
        lines.push_back(at + QString(text).replace(QLatin1Char('\n'), QLatin1Char('\n') + at));
    };
    size_t first = 0;
    QString name = m_localName.isEmpty() ? m_globalName.qstring() : m_localName.qstring();
    if (name.isEmpty() && !m_args.empty() && m_args.front().GetValue()->valueKind() == OdResBuf::kString) {
        name = m_args.front().GetValue()->getString().qString();
        // The first argument now serves as the heading and must not be printed again below it.
        first = 1;
    }
    add(indent, name);
    auto child = m_children.begin();
    // Goes one step past the last argument so that children opened after it are printed too. With
    // arguments A and B and a child of place 1, step 0 prints A, step 1 prints the child and then
    // B.
    for (size_t at = first; at <= m_args.size(); ++at) {
        // The entries opened before this argument came.
        for (; child != m_children.end() && (*child)->m_place <= at; ++child)
            (*child)->Format(lines, valueText, inner);
        CHmString text;
        if (at < m_args.size() && valueText(text, m_args[at].GetValue()))
            add(inner, text.qstring());
    }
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
    // Added before Open, so the entry has its heading text once it is in the tree; the change
    // counter rises twice for this one entry.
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
    // Reset first because it points into the entries about to be deleted. The counters are raised
    // rather than zeroed, so a number remembered earlier does not match again.
    recorder.current = nullptr;
    recorder.entries.clear();
    ++recorder.changes;
    ++recorder.clears;
}

uint64_t GetHistoryRecorderChanges()
{
    return TheRecorder().changes;
}

uint64_t GetHistoryRecorderClears()
{
    return TheRecorder().clears;
}
