#include "command/CHmCommandProcessing.h"

#include "command/CHmCommandContextImpl.h"
#include "command/CHmCommandParser.h"
#include "command/CHmCommandsHistoryImpl.h"
#include "command/CHmExecutionContextImpl.h"
#include "command/CHmMacroParser.h"
#include "command/CVaVUVOKernelImpl.h"
#include "command/actions/CHmActionMacros.h"
#include "drawing/OdError.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmHistoryCommand.h"
#include "kernel/CHmMainFrame.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

void ApplyOptions(CHmExpressionParser& parser, const CHmSystemServices::CHmExpressionParserData& options)
{
    if (options.suppressSystemOutput)
        parser.SuppressSystemOutput(true);
    if (options.suppressCommandOutput)
        parser.SuppressCommandOutput(true);
    if (options.suppressCommandNames)
        parser.SuppressCommandNames(true);
    if (options.ignoreWhiteSpace)
        parser.SetIgnoreWhiteSpace(true);
    if (options.ignoreLisp)
        parser.SetIgnoreLISP(true);
    if (options.ignoreDoubleQuotes)
        parser.SetIgnoreDoubleQuotes(true);
    if (options.userInput)
        parser.SetUserInput(true);
    if (options.prohibitSelectionSetModifications)
        parser.ProhibitSelectionSetModifications(true);
    if (options.disableHistory)
        parser.DisableHistory(true);
    if (options.ucs)
        parser.SetUCS(true);
    if (options.lispResultWanted)
        parser.SetLispResultWanted(true);
    if (options.continuousCommand)
        parser.SetContinuousCommand(true);
    if (options.scriptSource)
        parser.SetScriptSource(options.scriptSource);
}

// With UNDO Auto on (UNDOCTL bits 1 and 4), the commands of a menu macro, a
// tool-bar button or a key are one undo step: one U takes back all of them.
// A group already open (UNDO BEgin, a macro run by a macro) is left as it is.
class CHmMacroUndoGroup
{
public:
    explicit CHmMacroUndoGroup(CHmDocument* document)
    {
        CHmDatabase* drawing = document ? HmDatabaseOf(document->GetHmDatabase()) : nullptr;
        if (!drawing || (drawing->getUNDOCTL() & 5) != 5 || drawing->isUndoBlockStarted())
            return;
        m_drawing = drawing;
        m_drawing->startUndoRecord();
        m_drawing->blockUndoRecording(true);
    }
    ~CHmMacroUndoGroup()
    {
        // A U or UNDO End in the macro may have closed it already.
        if (m_drawing.get() && m_drawing->isUndoBlockStarted())
            m_drawing->blockUndoRecording(false);
    }
    CHmMacroUndoGroup(const CHmMacroUndoGroup&) = delete;
    CHmMacroUndoGroup& operator=(const CHmMacroUndoGroup&) = delete;

private:
    CHmDatabasePtr m_drawing;
};

} // namespace

OdResBufPtr CHmCommandExecutorImpl::ExecuteResBufList(bool commandParser, CHmDocument* document,
                                                      const CHmSystemServices::CHmExpressionParserData* options,
                                                      OdResBuf* request)
{
    if (!request)
        return OdResBuf::newRb(OdResBuf::kRtNone);
    CHmDocumentPtr keptAlive(document);
    std::unique_ptr<CHmCommandParser> parser(commandParser ? new CHmCommandParser(document, request)
                                                           : new CHmMacroParser(document, request));
    parser->SetIgnoreMacroSymbols(commandParser);
    if (options)
        ApplyOptions(*parser, *options);

    auto* active = dynamic_cast<CHmExecutionContextImpl*>(CHmExecutionContext::GetActiveHmExecutionContext());
    if (!active)
        return OdResBuf::newRb(OdResBuf::kRtError);

    CHmCommandContextImpl* context = CHmCommandContextImpl::Of(document);
    if (context && context->IsInputPending()) {
        // The request answers the prompt that waits.
        CHmExecutionContext* suspended = nullptr;
        for (CHmExecutionContext* each = active; each; each = each->GetNextExecutionContext())
            if (each->IsSuspended())
                suspended = each;
        if (suspended && suspended->GetCurrentParser()) {
            suspended->GetCurrentParser()->SetNextParser(parser.release());
            suspended->Resume();
            return OdResBuf::newRb(OdResBuf::kRtNone);
        }
        if (CHmExpressionParser* current = active->GetCurrentParser()) {
            // Made while a token answers the prompt (a command request of
            // the LISP expression given there): its items answer that prompt
            // and the ones after it before the rest of the token's request
            // (the next lines of a script) does.
            if (CHmExpressionParser* answering = CHmExecutionContextImpl::AnsweringParser(document))
                parser->SetAnswersBefore(answering->GetSerial());
            current->SetNextParser(parser.release());
            CHmSystemServices* services = GetHmSystemServices();
            CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
            if (QWidget* widget = frame ? frame->GetWidget() : nullptr) {
                CHmCustomEvent event(document, 1264, QVariant(0));
                QCoreApplication::sendEvent(widget, &event);
            }
            return OdResBuf::newRb(OdResBuf::kRtNone);
        }
    }
    // Callers are often Qt's slots and event handlers: an error of the
    // drawing library that the dispatch did not take ends here as a result.
    try {
        if (CHmExecutionContext::IsFibersEnabled() && options && options->continuousCommand) {
            // A continuous command runs in a context of its own, which stops
            // at a prompt that nothing queued answers and hands control back
            // here; a later request for the document goes on with it.
            OdResBufPtr result = (new CHmExecutionContextImpl())->Start(active, parser.release());
            // Nobody runs a parser here to go on with it afterwards: the
            // command goes on now, with its user answering.
            if (!active->GetCurrentParser())
                active->ResumeFollowing();
            return result;
        }
        std::unique_ptr<CHmMacroUndoGroup> group;
        if (!commandParser)
            group = std::make_unique<CHmMacroUndoGroup>(document);
        return active->RunParser(parser.release());
    } catch (const OdError&) {
        return OdResBuf::newRb(OdResBuf::kRtError);
    }
}

std::unique_ptr<CHmDocumentCommandContext> CHmCommandPartsFactory::CreateCommandContext(CHmDocument& document)
{
    return std::make_unique<CHmCommandContextImpl>(&document);
}

std::unique_ptr<CHmCommandsHistory> CHmCommandPartsFactory::CreateCommandsHistory(CHmDocument&)
{
    return std::make_unique<CHmCommandsHistoryImpl>();
}

std::unique_ptr<CHmLispBridge> CHmCommandPartsFactory::CreateLispBridge(CHmDocument& document)
{
    return std::make_unique<CVaVUVOKernelImpl>(document);
}

CHmCommandProcessing::CHmCommandProcessing()
    : m_root(std::make_unique<CHmExecutionContextImpl>()), m_lisp(std::make_unique<CVaVUVOModule>())
{
    CVaVUVOModule::SetInstance(m_lisp.get());
    m_lisp->Load();
    AddHmDocumentPartsFactory(&m_parts);
    SetHmCommandExecutor(&m_executor);
    m_actionMacros = std::make_unique<CHmActionMacros>();
}

CHmCommandProcessing::~CHmCommandProcessing()
{
    m_actionMacros.reset();
    if (GetHmCommandExecutor() == &m_executor)
        SetHmCommandExecutor(nullptr);
    RemoveHmDocumentPartsFactory(&m_parts);
    ClearHistoryRecorders();
    m_lisp->Unload();
    CVaVUVOModule::SetInstance(nullptr);
}
