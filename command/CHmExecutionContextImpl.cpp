#include "command/CHmExecutionContextImpl.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"

#include <memory>

CHmExecutionContextImpl::CHmExecutionContextImpl() = default;

CHmExecutionContextImpl::~CHmExecutionContextImpl() = default;

std::vector<CHmExpressionParser*> CHmExecutionContextImpl::QueuedParsers(CHmDocument* document)
{
    std::vector<CHmExpressionParser*> queued;
    // A context that a continuous command runs in comes first, then the one
    // that started it: what its caller still holds (the rest of a script)
    // answers before the command stops to wait.
    for (CHmExecutionContext* each = CHmExecutionContext::GetActiveHmExecutionContext(); each;
         each = each->GetPreviousExecutionContext()) {
        auto* context = dynamic_cast<CHmExecutionContextImpl*>(each);
        if (!context)
            continue;
        for (CHmExpressionParser* parser : context->GetParsers()) {
            if (parser->GetHmDocument() != document)
                continue;
            for (CHmExpressionParser* chained = parser; chained; chained = chained->GetNextParser())
                if (!chained->IsEmpty())
                    queued.push_back(chained);
        }
    }
    return queued;
}

CHmExpressionParser* CHmExecutionContextImpl::GetCurrentParser() const
{
    return m_parsers.empty() ? nullptr : m_parsers.back();
}

OdResBufPtr CHmExecutionContextImpl::RunParser(CHmExpressionParser* parser)
{
    std::unique_ptr<CHmExpressionParser> owned(parser);
    parser->SetExecutionContext(this);
    m_parsers.push_back(parser);
    // Popped however the run ends.
    struct Pop
    {
        std::deque<CHmExpressionParser*>& parsers;
        CHmExpressionParser* parser;
        ~Pop()
        {
            if (!parsers.empty() && parsers.back() == parser)
                parsers.pop_back();
        }
    } pop{m_parsers, parser};

    OdResBufPtr result = OdResBuf::newRb(OdResBuf::kRtNone);
    CHmDocument* document = parser->GetHmDocument();
    CHmDocumentPtr keptAlive(document);
    CHmScriptEngine* engine = document ? document->GetHmScriptEngine() : nullptr;
    const bool script = engine && engine->IsRunning();

    OdResBufPtr token;
    while (parser->GetToken(token)) {
        parser->ProcessToken(token.get(), result);
        if (result.isNull()) {
            result = OdResBuf::newRb(OdResBuf::kRtError);
            break;
        }
        // A command of the script switched documents: the rest of the script
        // runs in the document that is active now, as script input there.
        if (script && !parser->IsEmpty() && document && document != HmActiveDocument()) {
            CHmSystemServices::CHmExpressionParserData options;
            if (const std::shared_ptr<const CHmScriptSource>& source = parser->GetScriptSource())
                options.scriptSource = source->From(parser->GetCurrentItem(), parser->GetFrontCount());
            OdResBufPtr rest = parser->GetBuffer();
            parser->ClearBuffer();
            CHmDocumentPtr active(HmActiveDocument());
            const CHmRunningScript running(active ? active->GetHmScriptEngine() : nullptr);
            ExecuteResBufList(result, true, active.get(), &options, rest.get());
        }
    }
    // A continuous command that this run left waiting goes on now: with
    // nothing more queued for it, its user answers.
    ResumeFollowing();
    // Requests chained behind this one that its prompts did not take run now,
    // in order, as runs of their own: a menu macro chosen while a command
    // waited, whose ^C ended that command, goes on with the rest of its
    // macro; a line typed ahead is a command again.
    if (CHmExpressionParser* rest = parser->TakeNextParser())
        RunParser(rest);
    return result;
}
