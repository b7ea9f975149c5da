/*
 * Tracks the commands active in a document with two parallel vectors, one of tokens and one of
 * entry numbers, which a push or pop changes together. The command parser pushes a token before
 * running it and takes it off by its number afterwards, while the state queries scan the stack
 * afresh on each call. Questions about prompts look at two input objects, the token one created
 * here and the document's own if it has one.
 */
#include "command/CHmCommandContextImpl.h"

#include "document/CHmDocumentImpl.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmScriptEngine.h"

#include <algorithm>

CHmCommandContextImpl::CHmCommandContextImpl(CHmDocument* document)
    : m_document(document), m_groupName(CHmCommand::GetBuiltInGroupName()),
      m_userIO(CHmTokenUserIO::createObject(document))
{
    // A cancelled prompt also ends a running repetition, since the parser's repeat loop tests this
    // flag before each run.
    m_userIO->SetCancelHook([this] { m_repeat = false; });
}

CHmCommandContextImpl::~CHmCommandContextImpl()
{
    // The hook captures this, so it must go before the context does: the input object is
    // reference-counted and may outlive it.
    m_userIO->SetCancelHook(nullptr);
}

void CHmCommandContextImpl::SetArbitraryObject(OdRxObject* object)
{
    if (m_followUp.get() != object)
        m_followUp = object;
}

CHmString CHmCommandContextImpl::GetCurrentCommandName() const
{
    return m_commands.empty() ? CHmString() : m_commands.back().GetCommandName();
}

bool CHmCommandContextImpl::IsCommandOutputSuppressed() const
{
    // The switch of the request being handled in this document.
    const CHmExpressionParser* parser = CHmExpressionParser::GetStaticExpressionParser();
    return parser && parser->GetHmDocument() == m_document && parser->IsCommandOutputSuppressed();
}

// With LINE interrupted by a quoted ZOOM the result is LINE'ZOOM; LISP-registered commands and
// tokens without a command add no name.
CHmString CHmCommandContextImpl::GetActiveCommandNames() const
{
    QString names;
    for (const CHmCommandToken& token : m_commands) {
        if (token.IsQuoted())
            names += QLatin1Char('\'');
        const OdEdCommand* command = token.GetCommand();
        if (command && !token.IsLISPRegisteredCommand())
            names += command->localName().qString();
    }
    return CHmString(names);
}

bool CHmCommandContextImpl::IsTransparentActive() const
{
    // A quoted command running alone interrupts nothing, so it takes at least two tokens.
    if (m_commands.size() < 2)
        return false;
    for (const CHmCommandToken& token : m_commands)
        if (token.IsQuoted())
            return true;
    return false;
}

bool CHmCommandContextImpl::IsLISPActive() const
{
    for (const CHmCommandToken& token : m_commands)
        if (token.IsLISP())
            return true;
    return false;
}

bool CHmCommandContextImpl::IsSetVarActive() const
{
    for (const CHmCommandToken& token : m_commands)
        if (token.IsSetVarCommand())
            return true;
    return false;
}

bool CHmCommandContextImpl::IsScriptRunning() const
{
    CHmScriptEngine* engine = m_document ? m_document->GetHmScriptEngine() : nullptr;
    return engine && engine->IsRunning();
}

const CHmCommandToken* CHmCommandContextImpl::GetCurrentCommand() const
{
    // Points into the vector: a later push or pop can leave it dangling.
    return m_commands.empty() ? nullptr : &m_commands.back();
}

const CHmCommandToken* CHmCommandContextImpl::GetCommandAt(int index) const
{
    return index >= 0 && index < int(m_commands.size()) ? &m_commands[size_t(index)] : nullptr;
}

int CHmCommandContextImpl::PushCommand(const CHmCommandToken& token)
{
    m_commands.push_back(token);
    // Numbers start at 1 and are not reused: after pushes 1, 2, 3 and a pop of 2, the next push
    // gives 4, and popping 2 again finds nothing.
    m_entries.push_back(++m_lastEntry);
    return m_lastEntry;
}

void CHmCommandContextImpl::PopCommand(int entry)
{
    const auto found = std::find(m_entries.begin(), m_entries.end(), entry);
    if (found == m_entries.end())
        return;
    // The tokens go first, because erasing from m_entries invalidates the iterator that gives the
    // position.
    m_commands.erase(m_commands.begin() + (found - m_entries.begin()));
    m_entries.erase(found);
}

CHmCommandContextImpl* CHmCommandContextImpl::Of(CHmDocument* document)
{
    return document ? dynamic_cast<CHmCommandContextImpl*>(document->GetHmCommandContext()) : nullptr;
}

namespace {

CHmUserIO* DocumentUserIO(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? own->GetHmUserIO() : nullptr;
}

} // namespace

bool CHmCommandContextImpl::IsInputPending() const
{
    const CHmUserIO* input = DocumentUserIO(m_document);
    return m_userIO->IsInputPending() || (input && input->IsInputPending());
}

OdDbUserIO* CHmCommandContextImpl::GetCommandUserIO() const
{
    if (auto* interactive = dynamic_cast<OdDbUserIO*>(DocumentUserIO(m_document)))
        return interactive;
    return m_userIO.get();
}

int CHmCommandContextImpl::GetAnswerCount() const
{
    const CHmUserIO* input = DocumentUserIO(m_document);
    // Both sources count, as the repeat loop compares totals before and after a run and stops when
    // they are equal.
    return m_userIO->GetAnswerCount() + (input ? input->GetAnswerCount() : 0);
}
