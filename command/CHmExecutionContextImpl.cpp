#include "command/CHmExecutionContextImpl.h"

#include "command/CHmCommandContextImpl.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/HmCommandExecution.h"

#include <algorithm>
#include <memory>

namespace {

// The parsers whose tokens answer prompts now, the innermost last.
std::vector<CHmExpressionParser*>& Answering()
{
    static std::vector<CHmExpressionParser*> answering;
    return answering;
}

// A parser's chain in the order its prompts take from it: each parser chained
// while a token of an earlier one answered goes before that one, after those
// put there before it.
std::vector<CHmExpressionParser*> InAnsweringOrder(CHmExpressionParser* head)
{
    std::vector<CHmExpressionParser*> ordered;
    for (CHmExpressionParser* each = head; each; each = each->GetNextParser()) {
        const std::uint64_t before = each->GetAnswersBefore();
        auto at = std::find_if(ordered.begin(), ordered.end(),
                               [before](const CHmExpressionParser* p) { return before && p->GetSerial() == before; });
        ordered.insert(at, each);
    }
    return ordered;
}

} // namespace

CHmExecutionContextImpl::AnsweringToken::AnsweringToken(CHmExpressionParser* source) : m_source(source)
{
    Answering().push_back(source);
}

CHmExecutionContextImpl::AnsweringToken::~AnsweringToken()
{
    // Its own entry: a command's stack that stopped at a prompt (a context
    // of its own, suspended) may leave its marks above this one.
    std::vector<CHmExpressionParser*>& answering = Answering();
    const auto own = std::find(answering.rbegin(), answering.rend(), m_source);
    if (own != answering.rend())
        answering.erase(std::next(own).base());
}

CHmExpressionParser* CHmExecutionContextImpl::AnsweringParser(CHmDocument* document)
{
    const std::vector<CHmExpressionParser*>& answering = Answering();
    for (auto it = answering.rbegin(); it != answering.rend(); ++it)
        if (*it && (*it)->GetHmDocument() == document)
            return *it;
    return nullptr;
}

CHmExecutionContextImpl::CHmExecutionContextImpl() = default;

CHmExecutionContextImpl::~CHmExecutionContextImpl() = default;

std::vector<CHmExpressionParser*> CHmExecutionContextImpl::QueuedParsers(CHmDocument* document)
{
    std::vector<CHmExpressionParser*> queued;
    // Only the running context's: a context that a continuous command runs
    // in (a module's or LISP's command request) answers from its request and
    // what was chained behind it. What its caller still holds (the rest of a
    // script) is no answer while the request runs: the command stops to wait
    // and the request returns first; the caller's next line then answers.
    auto* context = dynamic_cast<CHmExecutionContextImpl*>(CHmExecutionContext::GetActiveHmExecutionContext());
    if (!context)
        return queued;
    for (CHmExpressionParser* parser : context->GetParsers()) {
        if (parser->GetHmDocument() != document)
            continue;
        for (CHmExpressionParser* chained : InAnsweringOrder(parser))
            if (!chained->IsEmpty())
                queued.push_back(chained);
    }
    return queued;
}

CHmExpressionParser* CHmExecutionContextImpl::RunningParser(CHmDocument* document)
{
    auto* context = dynamic_cast<CHmExecutionContextImpl*>(CHmExecutionContext::GetActiveHmExecutionContext());
    if (!context)
        return nullptr;
    for (CHmExpressionParser* parser : context->GetParsers())
        if (parser->GetHmDocument() == document)
            return parser;
    return nullptr;
}

CHmExpressionParser* CHmExecutionContextImpl::ParameterParser(CHmDocument* document)
{
    CHmExpressionParser* newest = RunningParser(document);
    while (newest && newest->GetNextParser())
        newest = newest->GetNextParser();
    return newest;
}

bool CHmExecutionContextImpl::WaitsInFollowingContext(CHmDocument* document) const
{
    CHmCommandContextImpl* commands = CHmCommandContextImpl::Of(document);
    if (!commands || !commands->IsInputPending())
        return false;
    for (CHmExecutionContext* each = GetNextExecutionContext(); each; each = each->GetNextExecutionContext())
        if (each->IsSuspended())
            return true;
    return false;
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

    // Hands what the parser still holds to the document as one request of
    // its own: the prompt that waits there takes it, or it runs anew.
    auto handOnRest = [&](CHmDocument* to) {
        CHmSystemServices::CHmExpressionParserData options;
        if (const std::shared_ptr<const CHmScriptSource>& source = parser->GetScriptSource())
            options.scriptSource = source->From(parser->GetCurrentItem(), parser->GetFrontCount());
        OdResBufPtr rest = parser->GetBuffer();
        parser->ClearBuffer();
        CHmDocumentPtr kept(to);
        const CHmRunningScript running(script && to ? to->GetHmScriptEngine() : nullptr);
        ExecuteResBufList(result, true, to, &options, rest.get());
    };

    OdResBufPtr token;
    for (;;) {
        // A command request (a module's, LISP's) of this run left its command
        // waiting and returned: the rest of this run answers that command,
        // as the next request of the document from any source does.
        if (!parser->IsEmpty() && WaitsInFollowingContext(document)) {
            handOnRest(document);
            break;
        }
        if (!parser->GetToken(token))
            break;
        parser->ProcessToken(token.get(), result);
        if (result.isNull()) {
            result = OdResBuf::newRb(OdResBuf::kRtError);
            break;
        }
        // A command of the script switched documents: the rest of the script
        // runs in the document that is active now, as script input there.
        if (script && !parser->IsEmpty() && document && document != HmActiveDocument())
            handOnRest(HmActiveDocument());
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
