/*
 * Runs command requests given as result buffer lists. A list is flattened into tokens, the tokens
 * fill one input queue, and Run takes command names from that queue while each command takes its
 * answers from the same one. After each command, a follow-up list left in the document's context
 * is run by a nested Run. Requests waiting in the application are run only when the outermost call
 * has finished, which m_depth tracks.
 */
#include "app/CHmBasicCommandExecutor.h"

#include "app/CHmAppDocumentParts.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdQueuedUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmScriptEngine.h"

#include <QCoreApplication>

#include <exception>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmBasicCommandExecutor", text);
}

void AppendTextTokens(const OdString& text, std::deque<CHmBasicCommandExecutor::Token>& tokens)
{
    using Token = CHmBasicCommandExecutor::Token;
    QString piece;
    for (const QChar ch : text.qString()) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            Token token;
            token.kind = piece.isEmpty() ? Token::kEnter : Token::kText;
            token.text = piece;
            tokens.push_back(token);
            piece.clear();
            continue;
        }
        piece += ch;
    }
    if (!piece.isEmpty()) {
        Token token;
        token.text = piece;
        tokens.push_back(token);
    }
}

// Keeps a document alive and its script flag set while its script runs.
class ScriptRun
{
public:
    explicit ScriptRun(CHmScriptEngine* engine) : m_engine(engine)
    {
        if (m_engine)
            m_engine->SetRunning(true);
    }
    ~ScriptRun()
    {
        // Done in the destructor so that the flag is also cleared when a command throws out of the
        // script.
        if (m_engine)
            m_engine->SetRunning(false);
    }
    // A copy would clear the flag when it is destroyed, while the script is still running.
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

private:
    CHmScriptEngine* m_engine;
};

} // namespace

CHmBasicCommandExecutor::CHmBasicCommandExecutor(CHmSystemServices& services, CHmApplicationBase& application)
    : m_services(services), m_application(application)
{
}

std::deque<CHmBasicCommandExecutor::Token> CHmBasicCommandExecutor::Tokenize(const OdResBuf* request)
{
    std::deque<Token> tokens;
    for (const OdResBuf* item = request; item; item = item->next().get()) {
        Token token;
        switch (item->restype()) {
        case OdResBuf::kRtText:
            // One text item can give several tokens or none, so they are appended directly and the
            // shared push below is skipped.
            AppendTextTokens(item->getString(), tokens);
            continue;
        case OdResBuf::kRtString:
            token.text = item->getString();
            // Unlike kRtText, a kRtString item is never split: "my file" stays one answer, spaces
            // included. An empty one means Enter.
            token.kind = token.text.isEmpty() ? Token::kEnter : Token::kText;
            break;
        case OdResBuf::kRtInt16:
        case OdResBuf::kRtInt32:
            token.kind = Token::kInt;
            token.intValue = item->getInt32();
            break;
        case OdResBuf::kRtDouble:
        case OdResBuf::kRtAngle:
            token.kind = Token::kReal;
            token.realValue = item->getDouble();
            break;
        case OdResBuf::kRtPoint2d:
        case OdResBuf::kRtPoint3d:
            token.kind = Token::kPoint;
            token.point = item->getPoint3d();
            break;
        case OdResBuf::kRtCancel:
            token.kind = Token::kCancel;
            break;
        case OdResBuf::kRtNone:
            // kRtNone ends the list, and whatever follows it is ignored. Items of an unlisted type
            // are merely skipped.
            return tokens;
        default:
            continue;
        }
        tokens.push_back(token);
    }
    return tokens;
}

OdResBufPtr CHmBasicCommandExecutor::ExecuteResBufList(bool, CHmDocument* document,
                                                       const CHmSystemServices::CHmExpressionParserData* options,
                                                       OdResBuf* request)
{
    // Held until the call returns, because the commands run below may drop the caller's references
    // to the list or close the document.
    OdResBufPtr held(request);
    CHmDocumentPtr keptAlive(document);
    // The output switch and the running commands are kept where the
    // application's own context is the document's; any other context still
    // hands over the requests left in it.
    CHmAppCommandContext* context = CHmAppCommandContext::Of(document);
    const bool suppress = options && options->suppressCommandOutput;
    // The old value is kept because calls nest: a command run with output suppressed may call in
    // here without that option, and the suppression must be back when the inner call returns.
    const bool previous = context ? context->SetCommandOutputSuppressed(suppress) : false;

    // Raised around Run so that a nested call sees a depth above zero and leaves the waiting
    // requests alone. The exception path must undo it too, or they would never be run again.
    ++m_depth;
    bool ok = false;
    try {
        ok = Run(document, Tokenize(request));
    } catch (...) {
        --m_depth;
        if (context)
            context->SetCommandOutputSuppressed(previous);
        throw;
    }
    --m_depth;
    if (context)
        context->SetCommandOutputSuppressed(previous);
    // The output switch is already restored here, so this call's suppression does not extend to
    // the waiting requests. Their outcome does not affect the result either, which reports only on
    // the caller's list.
    if (m_depth == 0)
        RunPendingRequests();
    return ok ? OdResBuf::newRb(OdResBuf::kRtNone) : HmErrorResult();
}

bool CHmBasicCommandExecutor::Run(CHmDocument* document, std::deque<Token> tokens)
{
    // One queue serves the whole list: the command names and the answers
    // each command takes from what follows it, so a long script is read once.
    OdEdQueuedUserIOPtr io = OdEdQueuedUserIO::createObject();
    for (const Token& answer : tokens) {
        switch (answer.kind) {
        case Token::kText: io->addText(answer.text); break;
        case Token::kEnter: io->addEnter(); break;
        case Token::kInt: io->addInt(answer.intValue); break;
        case Token::kReal: io->addReal(answer.realValue); break;
        case Token::kPoint: io->addPoint(answer.point); break;
        case Token::kCancel: io->addCancel(); break;
        }
    }
    tokens.clear();

    OdEdCommandStackPtr stack = odedRegCmds();
    bool ok = true;
    // What a command leaves unread is taken as the next command name. In "LINE", "0,0", "5,5",
    // Enter, "REGEN", the line command uses up everything to the Enter and REGEN is then looked
    // up.
    while (io->pendingCount() > 0) {
        OdString name;
        // Between commands there is nothing to cancel or to confirm.
        if (!io->takeText(name))
            continue;
        OdEdCommandPtr command = stack.isNull() ? OdEdCommandPtr() : stack->lookupCmd(name);
        // Listeners get a chance to supply a command for the unknown name; only if none does is it
        // reported. The rest of the queue is still worked through, with the result set to failure.
        if (command.isNull() && !stack.isNull())
            command = stack->fireUnknownCommand(name, nullptr);
        if (command.isNull()) {
            m_services.PrintLine(Tr("Unknown command \"%1\".").arg(name.qString()), document);
            ok = false;
            continue;
        }
        // Without a document only commands flagged kNoDocument may run, since the context made
        // below has no database for the others.
        if (!document && !(command->flags() & OdEdCommand::kNoDocument)) {
            m_services.PrintLine(Tr("%1 needs an open drawing.").arg(name.qString()), document);
            ok = false;
            continue;
        }

        OdDbCommandContextPtr commandContext =
            OdDbCommandContext::createWith(io.get(), nullptr, document ? document->GetHmDatabase() : nullptr);
        CHmAppCommandContext* context = CHmAppCommandContext::Of(document);
        if (context)
            context->BeginCommand(CHmString(command->globalName()), CHmString(command->localName()));
        try {
            // A cancelled command is neither printed nor counted as a failure, unlike the errors
            // handled after it. In all these cases the loop goes on with the next name.
            stack->executeCommand(command.get(), commandContext.get());
        } catch (const OdEdCancel&) {
        } catch (const OdError& error) {
            m_services.PrintLine(CHmString(error.description()), document);
            ok = false;
        } catch (const std::exception& error) {
            m_services.PrintLine(CHmString(error.what()), document);
            ok = false;
        }
        if (context) {
            context->EndCommand();
            // With its outermost command ended the document goes quiet: its
            // window takes up a new name, its listeners what changed.
            CHmDocumentImpl* own = context->IsIdle() ? CHmDocumentImpl::From(document) : nullptr;
            // Only a command entered at the command prompt is one the user
            // can recall or repeat, and not one that asks to stay out.
            CHmCommandsHistory* history = own ? own->GetCommandsHistory() : nullptr;
            if (history && !(command->flags() & OdEdCommand::kNoHistory))
                history->AddCommand(CHmString(command->localName()));
            if (CHmUserIO* userIO = own ? own->GetHmUserIO() : nullptr)
                userIO->FireBeginQuiescentState();
        }
        // Called after EndCommand, so the follow-up commands are not nested in the one that left
        // them. They read from a queue of their own, and the answers still waiting in this one are
        // untouched.
        if (!RunFollowUp(document))
            ok = false;
    }
    return ok;
}

bool CHmBasicCommandExecutor::RunFollowUp(CHmDocument* document)
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    if (!context)
        return true;
    OdResBufPtr chain = OdResBuf::cast(context->GetArbitraryObject().get());
    // An object that is not a result buffer also ends up here and stays in the context, because
    // only a list is taken out.
    if (chain.isNull())
        return true;
    // Taken: the list runs once.
    context->SetArbitraryObject(nullptr);
    // The script flag is set for the length of the follow-up list only.
    ScriptRun running(document->GetHmScriptEngine());
    return Run(document, Tokenize(chain.get()));
}

void CHmBasicCommandExecutor::RunPendingRequests()
{
    // Keeps the depth above zero, so a request that calls ExecuteResBufList does not start a
    // second pass over the waiting requests. This loop picks up any that are added meanwhile.
    ++m_depth;
    try {
        while (OdResBufPtr next = m_application.TakePendingCommand()) {
            m_application.SetCurrentPendingCommand(next.get());
            CHmDocumentManager* manager = m_services.GetDocumentManager();
            // Asked for again for each request, because the one before may have opened, closed or
            // switched documents. It may be null, in which case Run accepts only commands that
            // need no drawing.
            CHmDocument* document = manager ? manager->GetCurrentDocument() : nullptr;
            CHmDocumentPtr keptAlive(document);
            Run(document, Tokenize(next.get()));
            m_application.SetCurrentPendingCommand(nullptr);
        }
    } catch (...) {
        --m_depth;
        // The current request must be reset here as well, since next is released when the
        // exception leaves the loop. Requests not yet taken stay with the application.
        m_application.SetCurrentPendingCommand(nullptr);
        throw;
    }
    --m_depth;
}
