/*
 * Keeps the begin and end of an input request paired in the document's history. The constructor
 * begins the input, Done ends it through Took with the value, and otherwise the destructor ends it
 * as cancelled. It lives for the length of one request.
 */
#include "command/CHmPromptRecord.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmExecutionContextImpl.h"
#include "document/CHmDocumentImpl.h"
#include "kernel/CHmHistoryCommand.h"

namespace {

CHmCommandsHistoryImpl* HistoryOf(CHmDocument* document)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    return own ? dynamic_cast<CHmCommandsHistoryImpl*>(own->GetCommandsHistory()) : nullptr;
}

bool HistoryDisabled(CHmDocument* document)
{
    const CHmExpressionParser* parser = CHmExecutionContextImpl::ParameterParser(document);
    return parser && parser->IsHistoryDisabled();
}

} // namespace

CHmPromptRecord::CHmPromptRecord(CHmDocument* document, int kind, const OdString& keywords)
    : m_recorded(kind != kPartOfRequest && !HistoryDisabled(document))
{
    // m_history stays null here, which also keeps the destructor silent.
    if (!m_recorded)
        return;
    m_history = HistoryOf(document);
    if (m_history)
        m_history->BeginInput(kind, keywords);
}

CHmPromptRecord::~CHmPromptRecord()
{
    if (m_history && !m_done)
        m_history->EndInput(-5002, nullptr);
}

void CHmPromptRecord::Took(const OdResBuf* item)
{
    m_done = true;
    if (!m_recorded)
        return;
    if (m_history)
        m_history->EndInput(5100, item);
    // Separate from the document's history, so it gets the value even when m_history is null.
    if (CHmHistoryCommand* entry = GetCurrentHistoryRecorder())
        entry->AddArg(item);
}
