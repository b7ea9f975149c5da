/*
 * Keeps a document's entered text in two lists, and its prompt values in one history per kind of
 * prompt, each with its own recall position. Text comes in through the two AddCommand overloads,
 * prompt values through EndInput. BeginInput has to come first, because the kind and keywords it
 * sets decide where EndInput stores a value and which items a recall may return. RecallPrevious,
 * RecallNext and RecentInputs all walk a history through Step, which asks Answer whether an item
 * fits the prompt. A position equal to the number of items stands just past the newest one.
 */
#include "command/CHmCommandsHistoryImpl.h"

#include "command/CHmCommandContextImpl.h"
#include "drawing/OdEdUserIO.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmUtils.h"
#include "properties/CHmPropertyUnits.h"
#include "properties/HmColorNames.h"

// Compares with the newest entry only, and case counts: LINE, LINE, CIRCLE, LINE is kept as LINE,
// CIRCLE, LINE. The change count grows even when the text is dropped, so a copy may be rebuilt
// needlessly but is not taken for current when it is old.
void CHmCommandsHistoryImpl::Append(std::vector<CHmString>& list, const CHmString& text)
{
    ++m_changes;
    if (list.empty() || list.back().qstring() != text.qstring())
        list.push_back(text);
}

void CHmCommandsHistoryImpl::AddCommand(const CHmString& command)
{
    Append(m_commands, command);
    Append(m_entered, command);
    OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtString, command.toOdString());
    AppendInput(kCommandInput, item.get());
}

CHmString CHmCommandsHistoryImpl::GetLastCommand() const
{
    return m_commands.empty() ? CHmString() : m_commands.back();
}

void CHmCommandsHistoryImpl::Clear()
{
    m_commands.clear();
    m_entered.clear();
    m_marked = false;
    ++m_changes;
    for (int kind = 0; kind < kRealInput; ++kind)
        m_inputs[size_t(kind)] = InputHistory();
}

// Passes on the command list, not the entered list.
bool CHmCommandsHistoryImpl::SaveHistory(const CHmString& path) const
{
    return WriteHistoryFile(m_commands, path);
}

void CHmCommandsHistoryImpl::AddCommand(const CHmCommandToken& token, const CHmCommandContextImpl* context)
{
    // Without a context the document counts as idle and not quiet, so the token is recorded as if
    // typed at the command prompt.
    const bool idle = !context || context->IsIdle();
    const bool quiet = context && (context->IsLISPActive() || context->IsScriptRunning());
    QString text = token.GetToken().qstring();
    while (text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const OdEdCommand* command = token.GetCommand();
    OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
    // Captures by reference, so it stores text as it stands at the call, including the local name
    // put there further down. During a prompt the text also joins that prompt's own history and
    // can be recalled there.
    auto enter = [&] {
        Append(m_entered, CHmString(text));
        item->setString(OdString(text));
        AppendInput(kCommandInput, item.get());
        if (m_kind > kCommandInput)
            AppendInput(m_kind, item.get());
    };
    if (token.IsLISP()) {
        if (!quiet)
            enter();
        return;
    }
    if (!command) {
        if (idle)
            enter();
        return;
    }
    if ((command->flags() & OdEdCommand::kNoHistory) || quiet)
        return;
    if (!token.IsSetVarCommand() && !token.IsLISPRegisteredCommand()) {
        // The stored name loses one leading plus sign: +ABC is recorded as ABC.
        text = command->localName().qString();
        if (text.startsWith(QLatin1Char('+')))
            text.remove(0, 1);
    }
    // A command started while another is active stays out of this list, so GetLastCommand still
    // returns the outer one.
    if (idle)
        Append(m_commands, CHmString(text));
    enter();
}

namespace {

// Numbers and points must match exactly, without tolerance. Value kinds not listed here count as
// different, so such values are stored again each time.
bool SameItem(const OdResBuf* a, const OdResBuf* b)
{
    if (a->restype() != b->restype())
        return false;
    switch (a->valueKind()) {
    case OdResBuf::kString:
        return a->getString() == b->getString();
    case OdResBuf::kDouble:
        return a->getDouble() == b->getDouble();
    case OdResBuf::kPoint2d:
    case OdResBuf::kPoint3d:
        return a->getPoint3d() == b->getPoint3d();
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
        return a->getInt32() == b->getInt32();
    default:
        return false;
    }
}

} // namespace

void CHmCommandsHistoryImpl::AppendInput(int kind, const OdResBuf* value)
{
    // Kind 5 has no name in InputKind, so its history stays empty and a recall there gives null.
    if (!value || kind < 0 || kind >= kInputKinds || kind == 5)
        return;
    InputHistory& history = m_inputs[size_t(kind)];
    // The newest again changes nothing, the recall position neither: a real
    // number recalled and taken leaves the next recall going on from there.
    if (!history.items.empty() && SameItem(history.items.back().get(), value))
        return;
    OdResBufPtr copy = OdResBuf::newRb(value->restype());
    copy->copyFrom(value);
    // Cuts the copy off from any list the value belonged to, so each stored item stands alone.
    copy->setNext(nullptr);
    history.items.push_back(copy);
    ++m_changes;
    // One past the newest, so the next step back returns the value just stored.
    history.recall = history.items.size();
}

const std::vector<OdResBufPtr>& CHmCommandsHistoryImpl::GetInputs(int kind) const
{
    static const std::vector<OdResBufPtr> none;
    return kind >= 0 && kind < kInputKinds ? m_inputs[size_t(kind)].items : none;
}

void CHmCommandsHistoryImpl::BeginInput(int kind, const OdString& keywords)
{
    // An unknown kind becomes -1, which Step treats as the command prompt.
    m_kind = kind >= 0 && kind < kInputKinds ? kind : -1;
    m_keywords = keywords;
}

void CHmCommandsHistoryImpl::EndInput(int status, const OdResBuf* value)
{
    // Command text is excluded because AddCommand has already stored it.
    if (status == 5100 && m_kind > kCommandInput)
        AppendInput(m_kind, value);
    for (int kind = 0; kind < kRealInput; ++kind)
        m_inputs[size_t(kind)].recall = m_inputs[size_t(kind)].items.size();
    m_kind = -1;
    m_keywords = OdString();
    m_marked = false;
}

bool CHmCommandsHistoryImpl::InputText(CHmString& text, const OdResBuf* item, int kind, const OdDbDatabase* database)
{
    if (!item)
        return false;
    // The value given, not the units' rounded display of it: Enter on the
    // recalled text gives the prompt that value again.
    if (item->restype() == OdResBuf::kRtAngle && (kind == kAngleInput || kind == kOrientationInput)) {
        const double value = item->getDouble();
        const double typed = kind == kOrientationInput ? CHmPropertyUnits::AngleOfDirection(database, value) : value;
        text = CHmString(CHmPropertyUnits::FromDatabase(database).FormatAngleExactly(typed));
        return true;
    }
    if (kind == kColorInput && item->valueKind() == OdResBuf::kInt32) {
        text = CHmString(HmColorText(OdInt16(item->getInt32())));
        return true;
    }
    return CHmUtils::ConvertToString(text, item);
}

// The position must be below the number of items. Other than at a keyword prompt the stored item
// itself is returned, not a copy, so a caller that changes it changes the history.
OdResBufPtr CHmCommandsHistoryImpl::Answer(int kind, size_t position) const
{
    const OdResBufPtr& item = m_inputs[size_t(kind)].items[position];
    if (kind != kKeywordInput)
        return item;
    // Keywords answer only as one the prompt offers, by its local name.
    const std::vector<OdEdKeywordPair> offered = odedParseKeywords(m_keywords);
    const int index = item->valueKind() == OdResBuf::kString ? odedFindKeyword(offered, item->getString()) : -1;
    return index < 0 ? OdResBufPtr() : OdResBuf::newRb(OdResBuf::kRtString, offered[size_t(index)].localName);
}

OdResBufPtr CHmCommandsHistoryImpl::RecallPrevious(bool showPoint, bool hasDatabase)
{
    return Marked(Step(true, hasDatabase), showPoint);
}

OdResBufPtr CHmCommandsHistoryImpl::RecallNext(bool showPoint, bool hasDatabase)
{
    return Marked(Step(false, hasDatabase), showPoint);
}

std::vector<OdResBufPtr> CHmCommandsHistoryImpl::RecentInputs(int count, bool hasDatabase)
{
    std::vector<OdResBufPtr> recent;
    const int kind = m_kind < 0 ? kCommandInput : m_kind;
    InputHistory& history = m_inputs[size_t(kind)];
    const size_t position = history.recall;
    const bool marked = m_marked;
    history.recall = history.items.size();
    // With items A, B, C and a count of 5 this gives C, B, A, A, A. Steps without an answer are
    // left out, so the list can be shorter than count.
    for (int i = 0; i < count; ++i)
        if (OdResBufPtr item = Step(true, hasDatabase))
            recent.push_back(item);
    history.recall = position;
    m_marked = marked;
    return recent;
}

OdResBufPtr CHmCommandsHistoryImpl::Marked(const OdResBufPtr& answer, bool showPoint)
{
    // The point is written only together with the flag, and GetRecalledPoint checks the flag, so
    // an older point left in the member does not show.
    m_marked = showPoint && m_kind == kPointInput && !answer.isNull()
               && (answer->restype() == OdResBuf::kRtPoint3d || answer->restype() == OdResBuf::kRtPoint2d);
    if (m_marked)
        m_markedPoint = answer->getPoint3d();
    return answer;
}

// With three items and the position at 3, steps back give items 2, 1, 0 and then 0 again; steps
// forward from there give 1, 2 and then null, with the position back at 3. The forward branch does
// not turn back, so the search ends even when no keyword fits.
OdResBufPtr CHmCommandsHistoryImpl::Step(bool back, bool hasDatabase)
{
    const int kind = m_kind < 0 ? kCommandInput : m_kind;
    // The loops below rely on a history that is not empty: position 0 must hold an item when the
    // backward search reaches it.
    if (!hasDatabase || m_inputs[size_t(kind)].items.empty())
        return OdResBufPtr();
    InputHistory& history = m_inputs[size_t(kind)];
    if (back) {
        for (;;) {
            if (history.recall > 0)
                --history.recall;
            if (OdResBufPtr answer = Answer(kind, history.recall))
                return answer;
            // The oldest is no keyword of this prompt: look forward from there.
            if (history.recall == 0)
                return Step(false, hasDatabase);
        }
    }
    for (;;) {
        if (history.recall < history.items.size())
            ++history.recall;
        if (history.recall >= history.items.size()) {
            history.recall = history.items.size();
            return OdResBufPtr();
        }
        if (OdResBufPtr answer = Answer(kind, history.recall))
            return answer;
    }
}
