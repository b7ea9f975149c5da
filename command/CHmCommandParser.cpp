#include "command/CHmCommandParser.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "command/CVaVUVOKernelImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdError.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace {

// The type the LISP engine gives nil as a value.
constexpr int kLispNil = 5019;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCommandParser", text);
}

OdResBufPtr Item(int type)
{
    return OdResBuf::newRb(type);
}

QString TrimTrailing(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

CHmSystemServices* Services()
{
    return GetHmSystemServices();
}

void PrintLine(const QString& text, CHmDocument* document = nullptr)
{
    if (CHmSystemServices* services = Services())
        services->PrintLine(CHmString(text), document);
}

bool IsScriptRunning(CHmDocument* document)
{
    CHmScriptEngine* engine = document ? document->GetHmScriptEngine() : nullptr;
    return engine && engine->IsRunning();
}

// Keeps a token on the document's command stack while it is handled.
class PushedToken
{
public:
    PushedToken(CHmCommandContextImpl* context, const CHmCommandToken& token)
        : m_context(context), m_entry(context ? context->PushCommand(token) : 0)
    {
    }
    ~PushedToken() { Pop(); }
    // The token's entry on the stack.
    int Entry() const { return m_entry; }
    // Forgets the token: someone else took it off the stack.
    void Release() { m_context = nullptr; }
    void Pop()
    {
        if (m_context)
            m_context->PopCommand(m_entry);
        m_context = nullptr;
    }
    PushedToken(const PushedToken&) = delete;
    PushedToken& operator=(const PushedToken&) = delete;

private:
    CHmCommandContextImpl* m_context;
    int m_entry;
};

// Sets an execution mode for the time of a call, then gives back the one
// before it (a LISP expression answering a prompt leaves its command running).
class ExecutionMode
{
public:
    ExecutionMode(CHmExecutionContext* context, int mode)
        : m_context(context), m_before(context ? context->GetExecutionMode() : CHmExecutionContext::kIdle)
    {
        if (m_context)
            m_context->SetExecutionMode(mode);
    }
    ~ExecutionMode()
    {
        if (m_context)
            m_context->SetExecutionMode(m_before);
    }
    ExecutionMode(const ExecutionMode&) = delete;
    ExecutionMode& operator=(const ExecutionMode&) = delete;

private:
    CHmExecutionContext* m_context;
    int m_before;
};

// Records the token in the document's history as the history wants it.
void AddToHistory(CHmDocument* document, const CHmCommandToken& token, const CHmExpressionParser& parser)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    auto* history = own ? dynamic_cast<CHmCommandsHistoryImpl*>(own->GetCommandsHistory()) : nullptr;
    if (history && !parser.IsHistoryDisabled())
        history->AddCommand(token, CHmCommandContextImpl::Of(document));
}

bool CarriesFlag(const OdEdCommand* command, OdUInt32 flag)
{
    return command && (command->flags() & flag) != 0;
}

// The name a failed command is told by: its local name, else as it was typed.
QString CommandName(const CHmCommandToken& token)
{
    const OdEdCommand* command = token.GetCommand();
    return command ? command->localName().qString() : token.GetCommandName().qstring();
}

} // namespace

CHmCommandParser::CHmCommandParser(CHmDocument* document, OdResBuf* request)
    : CHmExpressionParser(document, request)
{
}

CHmString CHmCommandParser::ParseNextToken(CHmString& text, OdResBufPtr& token)
{
    const CHmString cut = ExtractToken(text, IsWhiteSpaceIgnored(), true, IsDoubleQuotesIgnored(), true, false);
    token = OdResBuf::newRb(OdResBuf::kRtString, cut.toOdString());
    return cut;
}

void CHmCommandParser::Echo(const CHmString& text)
{
    if (CHmSystemServices* services = Services())
        services->Print(text, GetHmDocument());
}

void CHmCommandParser::ProcessToken(OdResBuf* token, OdResBufPtr& result)
{
    // Checked before any prompt may take it: a line the script could not
    // take is no answer to anything. A prompt waiting for it is cancelled.
    if (token && token->restype() == kHmScriptRefusedLine) {
        StopScript(token->getString().qString());
        ClearBuffer();
        result = Item(OdResBuf::kRtCancel);
        return;
    }
    if (CHmExpressionParser* next = GetNextParser()) {
        next->ProcessToken(token, result);
        return;
    }
    if (!token)
        return;
    if (token->restype() != OdResBuf::kRtString) {
        result = OdResBuf::newRb(token->restype());
        result->copyFrom(token);
        result->setNext(nullptr);
        return;
    }
    const QString received = token->getString().qString();
    QString text = TrimTrailing(received);
    if (text.compare(QLatin1String("^C"), Qt::CaseInsensitive) == 0) {
        result = Item(OdResBuf::kRtCancel);
        return;
    }
    if (text == QLatin1String("\\")) {
        result = Item(OdResBuf::kRtNone);
        return;
    }

    CHmDocument* document = GetHmDocument();
    CHmDocumentPtr keptAlive(document);
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    const bool waiting = context && context->IsInputPending();
    if (text.isEmpty() && !IsContinuousCommand() && document && !waiting) {
        CHmDocumentImpl* own = CHmDocumentImpl::From(document);
        CHmCommandsHistory* history = own ? own->GetCommandsHistory() : nullptr;
        const QString last = history ? history->GetLastCommand().qstring() : QString();
        text = last.isEmpty() ? QStringLiteral("_HELP") : last;
    }
    if (!document && GetStaticExpressionParser() == this) {
        result = OdResBufPtr(token);
        return;
    }
    CHmExpressionParser* outerParser = GetStaticExpressionParser();
    SetStaticExpressionParser(this);
    struct RestoreStatic
    {
        CHmExpressionParser* outer;
        ~RestoreStatic() { SetStaticExpressionParser(outer); }
    } restoreStatic{outerParser};

    if (document && !document->GetHmDatabase() && text != QLatin1String("._DOCINIT")) {
        result = OdResBufPtr(token);
        return;
    }
    const CHmCommandToken commandToken{CHmString(text), this};

    if (waiting) {
        if (!commandToken.IsQuoted() && !commandToken.IsLISP()) {
            result = OdResBufPtr(token);
            return;
        }
        const CHmCommandToken* current = context->GetCurrentCommand();
        if (CarriesFlag(commandToken.GetCommand(), OdEdCommand::kReplacesAtPrompt) && current
            && CarriesFlag(current->GetCommand(), OdEdCommand::kReplacesAtPrompt)) {
            if (commandToken.GetCommand() == current->GetCommand()) {
                result = Item(OdResBuf::kRtNone);
                return;
            }
            result = Item(OdResBuf::kRtCancel);
            OdResBufPtr replacement = OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
            replacement->setNext(GetBuffer().get());
            ClearBuffer();
            OdResBufPtr ignored;
            ExecuteResBufList(ignored, false, document, nullptr, replacement.get());
            return;
        }
        if (IsLISPIgnored()) {
            result = OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
            return;
        }
    }

    if (text.isEmpty()) {
        if (CHmSystemServices* services = Services())
            services->Print(CHmUtils::quoteString(CHmString(QCoreApplication::translate("CHmMainTracker", "Cancel")),
                                                  true),
                            document);
        result = Item(OdResBuf::kRtCancel);
        return;
    }
    if (context && context->GetCommandDepth() > kMaximumActiveCommands) {
        PrintLine(Tr("Exceeded maximum command stack depth '%1' was not executed.").arg(text));
        result = Item(OdResBuf::kRtError);
        return;
    }
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    if (context && context->IsIdle() && own && own->GetHmUserIO())
        own->GetHmUserIO()->FireEndQuiescentState();

    const OdEdCommand* command = nullptr;
    if (commandToken.IsLISP()) {
        if (document) {
            AddToHistory(document, commandToken, *this);
            PushedToken pushed(context, commandToken);
            if (!IsCommandNamesSuppressed() && !IsSystemOutputSuppressed())
                Echo(CHmString(IsUserInput() ? received.mid(text.size()) : received));
            EvaluateLispToken(CHmString(text), result);
        }
    } else {
        command = commandToken.GetCommand();
        if (document && context && context->IsIdle() && CarriesFlag(command, OdEdCommand::kNotInRefEdit) && own
            && own->IsInRefEdit()) {
            PrintLine(Tr("%1 command not allowed during reference editing.\n").arg(command->localName().qString()));
            ClearBuffer();
        } else {
            if (document)
                AddToHistory(document, commandToken, *this);
            PushedToken pushed(document ? context : nullptr, commandToken);
            if (!command) {
                if (!IsSystemOutputSuppressed() && !IsUserInput())
                    Echo(CHmString(text));
            } else {
                if (CarriesFlag(command, OdEdCommand::kSilent)) {
                    SuppressCommandNames(true);
                    SuppressSystemOutput(true);
                }
                if (CarriesFlag(command, OdEdCommand::kNoHistory))
                    SuppressCommandNames(true);
                if (!IsCommandNamesSuppressed() && (!IsUserInput() || TrimTrailing(received).isEmpty()))
                    Echo(CHmString(text));
                QString bare = text;
                while (bare.startsWith(QLatin1Char('\'')) || bare.startsWith(QLatin1Char('.')))
                    bare.remove(0, 1);
                if (!commandToken.IsSetVarCommand()
                    && bare.compare(command->localName().qString(), Qt::CaseInsensitive) != 0
                    && bare.compare(command->globalName().qString(), Qt::CaseInsensitive) != 0
                    && !IsCommandNamesSuppressed())
                    if (CHmSystemServices* services = Services())
                        services->Print(CHmString(QStringLiteral("\n") + command->localName().qString()), document);
            }
            bool popped = false;
            if (document) {
                RunPushedCommand(commandToken, pushed.Entry(), result, popped);
                // A repeated command is already off the stack.
                if (popped)
                    pushed.Release();
                else
                    pushed.Pop();
                if (CarriesFlag(command, OdEdCommand::kReloadLispApps))
                    HmLoadDocumentLispApplications(document);
            } else if (!command || CarriesFlag(command, OdEdCommand::kNoDocument)) {
                RunCommandToken(commandToken, result);
            }
        }
    }
    if (document)
        RunTail(command);
    if (command && command->globalName().qString().compare(QLatin1String("_REPEAT"), Qt::CaseInsensitive) == 0)
        if (CHmSystemServices* services = Services())
            services->Print(CHmString(QStringLiteral("<b>") + Tr("Specify command name") + QStringLiteral("&raquo;</b> ")));
}

void CHmCommandParser::RunPushedCommand(const CHmCommandToken& token, int entry, OdResBufPtr& result, bool& popped)
{
    CHmDocument* document = GetHmDocument();
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    const OdEdCommand* command = token.GetCommand();
    RunCommandToken(token, result);
    if (context && context->GetRepeatFlag() && !context->IsRepeating()) {
        if (!command) {
            context->SetRepeatFlag(false);
        } else if (command->globalName().qString().compare(QLatin1String("_REPEAT"), Qt::CaseInsensitive) != 0) {
            // Taken off the stack first: repetitions follow each other instead
            // of nesting, so a long repetition never meets the nesting limit.
            context->PopCommand(entry);
            popped = true;
            Repeat(*context, CHmString(command->globalName()));
        }
    }
    const int remaining = context ? context->GetCommandDepth() - (popped ? 0 : 1) : 0;
    if (token.IsQuoted() && remaining > 0 && command && !CarriesFlag(command, OdEdCommand::kSilent)) {
        // The command the transparent one interrupted takes its prompt again.
        const CHmCommandToken* interrupted = context->GetCommandAt(remaining - 1);
        const OdEdCommand* resumed = interrupted->GetCommand();
        PrintLine(Tr("Resuming %1 command.")
                      .arg(resumed ? resumed->localName().qString() : interrupted->GetCommandName().qstring()),
                  document);
    }
    if (context && command && command->globalName().qString().compare(QLatin1String("_REPEAT"), Qt::CaseInsensitive) == 0)
        context->SetRepeatFlag(true);
}

void CHmCommandParser::Repeat(CHmCommandContextImpl& context, const CHmString& globalName)
{
    context.SetRepeating(true);
    struct Done
    {
        CHmCommandContextImpl& context;
        ~Done() { context.SetRepeating(false); }
    } done{context};
    CHmSystemServices* services = Services();
    while (context.GetRepeatFlag() && !(services && services->IsExitRequested())) {
        const int answers = context.GetAnswerCount();
        const CHmSystemServices::CHmExpressionParserData options;
        OdResBufPtr result;
        ExecuteCommandList(result, true, GetHmDocument(), &options, OdResBuf::kRtString, globalName.utf16(),
                           OdResBuf::kRtNone);
        // A run that took no answer would repeat for ever.
        if (HmIsErrorResult(result.get()) || (result && result->restype() == OdResBuf::kRtCancel)
            || context.GetAnswerCount() == answers)
            context.SetRepeatFlag(false);
    }
}

void CHmCommandParser::RunTail(const OdEdCommand* command)
{
    CHmDocument* document = GetHmDocument();
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    if (!context)
        return;
    OdResBufPtr followUp = OdResBuf::cast(context->GetArbitraryObject().get());
    if (!followUp.isNull()) {
        context->SetArbitraryObject(nullptr);
        // The script's first line starts a line of its own, as typed input would.
        if (!IsCommandOutputSuppressed())
            Echo(CHmString("\n"));
        CHmScriptEngine* engine = document->GetHmScriptEngine();
        // Each script list is one level of the engine's nesting count.
        const CHmRunningScript running(engine);
        CHmSystemServices::CHmExpressionParserData options;
        if (engine)
            options.scriptSource = engine->GetScriptSource();
        OdResBufPtr ignored;
        ExecuteResBufList(ignored, true, document, &options, followUp.get());
        // The run ends (a batch run whose script failed in the one just run
        // ends at once): nothing more of the input that ran this script
        // runs, nor of the scripts around it, each dropping its rest here.
        CHmSystemServices* services = Services();
        if (services && services->IsExitRequested())
            ClearBuffer();
    }
    if (context->IsIdle()) {
        if (CHmDocumentImpl* own = CHmDocumentImpl::From(document))
            if (own->GetHmUserIO())
                own->GetHmUserIO()->FireBeginQuiescentState();
        // The drawing that switched to another one still ends its own line:
        // shown again later, it shows its idle prompt, not the switch's.
        const bool switching = command && command->globalName() == OdString(u"_SETACTIVEDOCUMENT")
                               && document == HmActiveDocument();
        if (!switching && !IsCommandOutputSuppressed())
            Echo(CHmString("\n"));
        // A document still being made by "._DOCINIT" is no place for them:
        // its opening is not done.
        const bool making = command && command->globalName() == OdString(u"_DOCINIT");
        CHmApplicationBase* application = making ? nullptr : GetHmApplication();
        if (OdResBufPtr pending = application ? application->TakePendingCommand() : OdResBufPtr()) {
            application->SetCurrentPendingCommand(pending.get());
            const CHmSystemServices::CHmExpressionParserData options;
            OdResBufPtr ignored;
            ExecuteResBufList(ignored, true, document, &options, pending.get());
            application->SetCurrentPendingCommand(nullptr);
        }
    }
}

void CHmCommandParser::RunCommandToken(const CHmCommandToken& token, OdResBufPtr& result)
{
    CHmDocument* document = GetHmDocument();
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    OdEdCommandPtr command(token.GetCommand());
    if (command && CHmString(command->groupName()).qstring().contains(QLatin1String("LISP"))
        && CHmString(command->groupName()).qstring() != CHmCommand::GetLISPGroupName(document).qstring())
        command = nullptr;
    if (command && token.IsQuoted() && document && context && context->GetCommandDepth() > 1
        && !CarriesFlag(command.get(), OdEdCommand::kTransparent)) {
        PrintLine(CHmUtils::quoteString(CHmString(Tr("Command cannot be activated while another command is active")),
                                        true),
                  document);
        result = Item(OdResBuf::kRtNone);
        return;
    }
    CHmAddOnWrapper* addOn = own ? own->GetHmAPI() : nullptr;
    if (addOn && command) {
        const CHmString name(command->globalName());
        addOn->NotifyApps(10, &name);
    }
    OdEdCommandStackPtr stack = odedRegCmds();
    OdDbUserIO* io = context ? context->GetCommandUserIO() : nullptr;
    CHmTokenUserIOPtr docless;
    if (!io) {
        docless = CHmTokenUserIO::createObject(document);
        io = docless.get();
    }
    OdDbDatabase* database = document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
    OdDbCommandContextPtr commandContext = OdDbCommandContext::createWith(io, database, database);
    bool unknown = false;
    // A request with history disabled (a drawing's open request, which may
    // carry its password) leaves no entry in the input history either.
    const bool recorded = !IsHistoryDisabled();
    {
        ExecutionMode mode(RunningContext(), CHmExecutionContext::kCommand);
        try {
            if (!command)
                command = odedFireUnknownCommand(stack.get(), token.GetCommandName().toOdString(),
                                                 commandContext.get());
            if (!command) {
                if (recorded) {
                    AddHistoryCommandByName(token.GetCommandName());
                    AddHistoryCommand(nullptr);
                }
                PrintLine(Tr("Unrecognized command") + QLatin1Char(' ') + token.GetCommandName().qstring()
                          + QStringLiteral(". ")
                          + Tr("Press %1 for help.")
                                .arg(QKeySequence(QKeySequence::HelpContents).toString(QKeySequence::NativeText)));
                // The lines after it were written for a command that did
                // not run; a command a reactor supplied runs on with them.
                StopScript(Tr("Unrecognized command \"%1\"").arg(token.GetCommandName().qstring()));
                result = Item(OdResBuf::kRtNone);
                unknown = true;
            } else {
                if (token.IsSetVarCommand())
                    PushFront(OdResBuf::newRb(OdResBuf::kRtString, token.GetCommandName().toOdString()).get());
                // A transparent command inside another opens no undo step of
                // its own: the step of the command it interrupts goes on.
                const bool interrupting = context && context->GetCommandDepth() > 1
                    && CarriesFlag(command.get(), OdEdCommand::kTransparent);
                if (CHmDatabase* own = HmDatabaseOf(database);
                    own && !interrupting && !CarriesFlag(command.get(), OdEdCommand::kNoUndoMarker))
                    own->WriteCommandUndoMarker(CHmString(command->globalName()));
                // The entry closes however the command ends.
                if (recorded)
                    AddHistoryCommand(command.get());
                struct CloseEntry
                {
                    bool recorded;
                    ~CloseEntry()
                    {
                        if (recorded)
                            AddHistoryCommand(nullptr);
                    }
                } closeEntry{recorded};
                stack->executeCommand(command.get(), commandContext.get());
                result = Item(OdResBuf::kRtNone);
            }
        } catch (const OdEdCancel&) {
            result = Item(OdResBuf::kRtCancel);
            if (document && IsScriptRunning(document))
                StopScript(Tr("%1 was cancelled").arg(CommandName(token)));
            else if (document && context && context->IsLISPActive())
                ClearBuffer();
        } catch (const OdEdEmptyInput&) {
            // Enter where the command wanted a value ends it.
            result = Item(OdResBuf::kRtNone);
        } catch (const OdError& error) {
            // The command tells the user what it wants; an error that it left
            // unreported is named here.
            const QString description = CHmString(error.description()).qstring();
            if (error.code() != eInvalidInput)
                PrintLine(description, document);
            result = Item(OdResBuf::kRtError);
            StopScript(error.code() == eInvalidInput ? Tr("%1 failed").arg(CommandName(token))
                                                     : Tr("%1 failed: %2").arg(CommandName(token), description));
        } catch (const std::exception& error) {
            PrintLine(QString::fromLocal8Bit(error.what()), document);
            result = Item(OdResBuf::kRtError);
            StopScript(Tr("%1 failed: %2").arg(CommandName(token), QString::fromLocal8Bit(error.what())));
        }
    }
    if (addOn) {
        // A name that ran nothing is a failure to the add-on that sent it.
        const int code = !unknown && (result->restype() == OdResBuf::kRtNone || result->restype() == OdResBuf::kRtCancel)
                             ? result->restype()
                             : OdResBuf::kRtError;
        const CHmString text(QString::number(code));
        addOn->NotifyApps(11, &text);
    }
    if (context)
        context->SetCounter(0);
}

void CHmCommandParser::EvaluateLispToken(const CHmString& expression, OdResBufPtr& result)
{
    CHmDocument* document = GetHmDocument();
    if (!document)
        return;
    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    // An expression given at a prompt of another command (typed, or fed by a
    // script or a macro) answers that prompt with its value: (list 1 2) at a
    // point prompt is the point 1,2. Elsewhere the value is only printed.
    const bool answersPrompt = context && context->IsInputPending();
    const bool wanted = (IsLispResultWanted() || answersPrompt) && context && context->GetCommandDepth() > 1;
    if (!wanted)
        result = Item(OdResBuf::kRtNone);
    ExecutionMode mode(RunningContext(), CHmExecutionContext::kLisp);
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    if (auto* bridge = own ? dynamic_cast<CVaVUVOKernelImpl*>(own->GetLispBridge()) : nullptr) {
        const bool recorded = !IsHistoryDisabled();
        if (recorded)
            AddHistoryCommandByName(expression);
        // "!name" is the value of what follows the "!" (a variable, an
        // expression): !s at "Select objects" hands over the set s.
        const QString text = expression.qstring();
        const CHmString evaluated = text.startsWith(QLatin1Char('!')) ? CHmString(text.mid(1)) : expression;
        try {
            bridge->Evaluate(evaluated, result, wanted);
        } catch (const OdError&) {
            result = Item(OdResBuf::kRtError);
        }
        if (recorded)
            AddHistoryCommandByName(CHmString());
    }
    // nil is no answer: the prompt asks again, as after (princ).
    if (wanted && result && result->restype() == kLispNil)
        result = Item(OdResBuf::kRtNone);
    // Callers rely on a cancelled evaluation ending as done. In a script it
    // ends the script too, as a cancelled command does (Escape breaking a
    // long loop stops the whole run).
    if (result && result->restype() == OdResBuf::kRtCancel) {
        StopScript(Tr("%1 was cancelled").arg(expression.qstring()));
        result = Item(OdResBuf::kRtNone);
    }
}

CHmExecutionContext* CHmCommandParser::RunningContext() const
{
    // A parser chained for a prompt has no context of its own: its tokens
    // run in the one whose command waits there.
    CHmExecutionContext* own = GetExecutionContext();
    return own ? own : CHmExecutionContext::GetActiveHmExecutionContext();
}

void CHmCommandParser::StopScript(const QString& reason)
{
    CHmDocument* document = GetHmDocument();
    if (!document || !IsScriptRunning(document))
        return;
    const int item = GetTokenItem();
    ClearBuffer();
    const std::shared_ptr<const CHmScriptSource>& source = GetScriptSource();
    if (CHmScriptEngine* engine = source ? document->GetHmScriptEngine() : nullptr)
        engine->ScriptStopped(*source, source->LineOf(item), CHmString(reason));
}
