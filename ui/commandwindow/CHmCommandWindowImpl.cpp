#include "ui/commandwindow/CHmCommandWindowImpl.h"

#include "drawing/HmFileName.h"

#include "ui/commandwindow/CHmCommandLine.h"
#include "ui/commandwindow/CHmOptionToolBar.h"
#include "ui/commandwindow/HmCommandText.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdError.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmExpressionParser.h"
#include "kernel/CHmPreferences.h"
#include "ui/CHmUIServices.h"
#include "ui/commandwindow/HmUiServices.h"
#include "kernel/CHmSettings.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"
#include "input/CHmModalEventLoop.h"
#include "render/CHmInputPointManager.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCommandWindow", text);
}

const char kGeometryGroup[] = "window";
const char kGeometryKey[] = "second_cmdwnd_geometry";

// Output is shown at once, because it arrives while commands run with the
// event loop standing; within this many milliseconds of the last showing,
// lines are gathered and shown together, so a script is not slowed down by
// laying out and painting every line.
constexpr qint64 kImmediatePaintInterval = 15;

CHmHostAppServicesImpl* HostServices()
{
    return dynamic_cast<CHmHostAppServicesImpl*>(oddbCurrentHostAppServices());
}

bool IsIdle(CHmDocument* document)
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    return !context || context->IsIdle();
}

QString IdlePrompt()
{
    CHmString name;
    if (CHmHostAppServicesImpl* host = HostServices())
        name = CHmString(host->getCMDLNTEXT());
    return QStringLiteral("\n%1: ").arg(name.qstring());
}

CHmSettings* ProfileSettings()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetCurrentProfileSettings() : nullptr;
}

QColor ColourOf(uint32_t value)
{
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

// The parser that reads the document's input now (the user-input object's
// parameter parser), for the switches typed text is cut by: a prompt that
// takes blanks sets its white-space switch while it waits. Null when none
// runs in the document.
CHmExpressionParser* InputParser(CHmDocument* document)
{
    CHmInputPointManager* manager = HmInputPointManager(document);
    CHmExpressionParser* parser = manager ? manager->GetParameterParser() : nullptr;
    return parser && parser->GetHmDocument() == document ? parser : nullptr;
}

// The switches by which the document's waiting prompt cuts typed text.
HmTokenSwitches TypedTextSwitches(CHmDocument* document)
{
    HmTokenSwitches switches;
    if (CHmExpressionParser* parser = InputParser(document)) {
        switches.whiteSpaceIgnored = parser->IsWhiteSpaceIgnored();
        switches.doubleQuotesIgnored = parser->IsDoubleQuotesIgnored();
        switches.lispIgnored = parser->IsLISPIgnored();
    }
    return switches;
}

void AppendBlock(QTextCursor& cursor, const QString& html)
{
    // A new history holds one empty block, which the first line fills.
    if (!cursor.document()->isEmpty())
        cursor.insertBlock();
    // Bytes of file names that are not UTF-8 show as the replacement character.
    cursor.insertHtml(HmFileName::Shown(html));
}

std::function<void(const QString&)>& LineEcho()
{
    static std::function<void(const QString&)> echo;
    return echo;
}

void RunInActiveDocument(const char16_t* command)
{
    CHmDocument* document = HmActiveDocument();
    if (!document)
        return;
    CHmSystemServices::CHmExpressionParserData defaults;
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, &defaults, OdResBuf::kRtCancel, OdResBuf::kRtCancel,
                       OdResBuf::kRtString, command, OdResBuf::kRtNone);
}

} // namespace

QTextDocument* HmCommandHistoryOf(const CHmDocument* document)
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(const_cast<CHmDocument*>(document));
    return impl ? impl->GetCommandLineDocument() : nullptr;
}

// ---- construction -----------------------------------------------------------------------------

CHmCommandWindowImpl::CHmCommandWindowImpl(QWidget* parent, bool isTextWindow)
    : QWidget(parent), m_isTextWindow(isTextWindow)
{
    // The in-place note editor leaves the text window its mouse by this name.
    if (isTextWindow)
        setObjectName(QStringLiteral("CHmTextWindow"));
    SetupUi();
    setEnabled(false);
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_output->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_output->SetInputLine(m_input);
    m_output->setLineWrapMode(QTextEdit::WidgetWidth);
    m_input->SetBorrowedDocument(isTextWindow);

    m_input->setContextMenuPolicy(Qt::CustomContextMenu);
    m_output->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_input, &QWidget::customContextMenuRequested, this, &CHmCommandWindowImpl::DisplayContextMenu);
    connect(m_output, &QWidget::customContextMenuRequested, this, &CHmCommandWindowImpl::DisplayContextMenu);
    connect(m_input->document(), &QTextDocument::contentsChanged, this, &CHmCommandWindowImpl::OnInputChanged);

    if (isTextWindow) {
        setFocusProxy(m_input);
    } else {
        if (CHmDocumentManager* manager = HmUI::DocumentManager())
            manager->AddReactor(this);
        m_editorListener.owner = this;
        if (OdRxEventPtr editor = odedEditor()) {
            editor->addReactor(static_cast<CHmEditorReactor*>(&m_editorListener));
            m_listening = true;
        }
        if (CHmSettings* settings = ProfileSettings()) {
            OdResBufPtr value = settings->GetValue(kGeometryGroup, kGeometryKey, CHmSettings::kBytes);
            if (!value.isNull() && value->restype() != OdResBuf::kRtNone)
                m_textWindowGeometry = CHmUtils::ConvertToByteArray(value->getBinaryChunk());
        }
    }
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyDisplaySettings();
    m_inputHeight = 0;
}

void CHmCommandWindowImpl::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CHmCommandWindow"));
    resize(607, 335);
    setMinimumSize(320, 70);
    m_input = new CHmCommandLine(this, this);
    m_input->setObjectName(QStringLiteral("input"));
    m_input->setGeometry(10, 293, 581, 31);
    m_input->setAcceptDrops(false);
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->setUndoRedoEnabled(false);
    m_input->setAcceptRichText(false);
    m_output = new CHmOutputWindow(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setGeometry(10, 10, 581, 271);
    m_output->setFocusPolicy(Qt::ClickFocus);
    m_output->setAcceptDrops(false);
    m_output->setUndoRedoEnabled(false);
    m_output->setAcceptRichText(false);
    setWindowTitle(Tr("Command Window"));
}

CHmCommandWindowImpl::~CHmCommandWindowImpl()
{
    if (!m_isTextWindow) {
        if (CHmDocumentManager* manager = HmUI::DocumentManager())
            manager->RemoveReactor(this);
        if (m_listening)
            if (OdRxEventPtr editor = odedEditor())
                editor->removeReactor(static_cast<CHmEditorReactor*>(&m_editorListener));
    }
    if (CHmCommandWindowImpl* text = FindTextWindow()) {
        m_textWindowGeometry = text->saveGeometry();
        text->hide();
        delete text;
    }
    if (!m_isTextWindow) {
        if (CHmSettings* settings = ProfileSettings()) {
            OdResBufPtr value = OdResBuf::newRb(OdResBuf::kBinaryChunk);
            value->setBinaryChunk(CHmUtils::ConvertToBinaryData(m_textWindowGeometry));
            settings->SetValue(kGeometryGroup, kGeometryKey, value);
        }
    } else if (m_mainWindow) {
        m_mainWindow->m_textWindowGeometry = saveGeometry();
    }
    // The panes may still show a history of a document that outlives them.
    m_output->setDocument(new QTextDocument(m_output));
}

QWidget* CHmCommandWindowImpl::GetInputWidget()
{
    return m_input;
}

CHmCommandWindowImpl* CHmCommandWindowImpl::MainInstance()
{
    return m_isTextWindow && m_mainWindow ? m_mainWindow.data() : this;
}

CHmCommandWindowImpl* CHmCommandWindowImpl::FindTextWindow() const
{
    return m_textWindow.data();
}

CHmCommandLineState* CHmCommandWindowImpl::GetLineState(const CHmDocument* document)
{
    if (!document)
        return nullptr;
    return &m_states[document];
}

CHmCommandLineState* CHmCommandWindowImpl::GetCurrentLineState()
{
    if (m_isTextWindow && m_mainWindow)
        return m_mainWindow->GetCurrentLineState();
    return GetLineState(m_document);
}

// ---- output -----------------------------------------------------------------------------------

bool CHmCommandWindowImpl::CutIntoLines(const QString& text, CHmCommandLineState& state, CHmDocument* document)
{
    bool onlyCurrentLine = true;
    QString buffer;
    bool afterLineFeed = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n')) {
            if (afterLineFeed)
                continue;
            afterLineFeed = true;
            QString line = state.prompt.qstring() + state.input.qstring().toHtmlEscaped() + state.suffix.qstring() + buffer;
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            // A line of blanks alone ends nothing and leaves nothing behind.
            buffer.clear();
            if (!line.isEmpty()) {
                AppendOutputLine(CHmString(line), document);
                state.prompt = CHmString();
                state.input = CHmString();
                state.suffix = CHmString();
                state.answerShown = false;
                onlyCurrentLine = false;
            }
            state.carriageReturnPending = false;
            continue;
        }
        afterLineFeed = false;
        if (ch == QLatin1Char('\r')) {
            state.carriageReturnPending = true;
            continue;
        }
        if (state.carriageReturnPending) {
            buffer.clear();
            state.prompt = CHmString();
            state.input = CHmString();
            state.suffix = CHmString();
        }
        buffer += ch;
        state.carriageReturnPending = false;
    }
    if (state.input.isEmpty())
        state.prompt = CHmString(state.prompt.qstring() + buffer);
    else
        state.suffix = CHmString(state.suffix.qstring() + buffer);
    return onlyCurrentLine;
}

void CHmCommandWindowImpl::WriteOutput(const CHmString& text, CHmDocument* document)
{
    if (!document)
        return;
    try {
        CHmCommandLineState* state = GetLineState(document);
        // Typed but not sent (the program was busy, or the line is about to
        // start anew): it waits for the prompt to come rather than go into
        // the history with this output.
        const QString& printed = text.qstring();
        const bool breaksLine = printed.contains(QLatin1Char('\n')) || printed.contains(QLatin1Char('\r'));
        if (!state->input.isEmpty() && (breaksLine || !TakesAnswer(document))) {
            // The answer being sent stays for the history; what was typed
            // after it waits.
            const QString typed = state->input.qstring();
            const QString answer = state->answerShown && typed.startsWith(state->shownAnswer) ? state->shownAnswer
                                   : state->answerShown                                      ? typed
                                                                                            : QString();
            state->typedAhead += typed.mid(answer.size());
            state->input = CHmString(answer);
        }
        // Only the program's formatting survives; whatever else the text
        // holds is shown as written.
        CutIntoLines(HmSafeOutputMarkup(HmCutLongLines(text.qstring(), state->shownLength)), *state, document);
        if (IsIdle(document) && (state->prompt.isEmpty() || (!text.isEmpty() && state->input.isEmpty())))
            CutIntoLines(HmCutLongLines(IdlePrompt(), state->shownLength), *state, document);
        // The next prompt shows: what was typed ahead for it comes back onto
        // the line, and its first answer goes when the event loop turns.
        if (!state->typedAhead.isEmpty() && !state->answerShown && !state->prompt.isEmpty()
            && TakesAnswer(document)) {
            state->input = CHmString(state->typedAhead + state->input.qstring());
            state->typedAhead.clear();
        }
        if (document == m_document && !state->answerShown && !state->input.isEmpty() && TakesAnswer(document))
            ScheduleDispatch();
        if (document != m_document)
            return;
        if (state->deferred) {
            m_input->ShowPrompt(true);
            return;
        }
        m_currentLineStale = true;
        // Output arriving in a burst (a script, a listing) is shown a few
        // times a second rather than after every line.
        if (m_lastFlush.isValid() && m_lastFlush.elapsed() < kImmediatePaintInterval) {
            ScheduleFlush();
            return;
        }
        FlushOutput();
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    }
}

void CHmCommandWindowImpl::ScheduleFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(0, this, &CHmCommandWindowImpl::FlushOutput);
}

void CHmCommandWindowImpl::FlushOutput()
{
    m_flushScheduled = false;
    m_lastFlush.restart();
    CHmCommandLineState* state = GetLineState(m_document);
    const bool linesAdded = !m_shownLines.empty();
    if (linesAdded) {
        std::deque<CHmString> lines;
        lines.swap(m_shownLines);
        AppendHistoryLines(lines, false);
        if (CHmCommandWindowImpl* text = FindTextWindow())
            text->m_output->ScrollToEnd();
    }
    if (!state || state->deferred || !m_currentLineStale)
        return;
    m_currentLineStale = false;
    const int heightBefore = m_input->height();
    m_input->ShowPrompt(true);
    FitInputLine();
    if (m_optionToolBar)
        m_optionToolBar->ShowKeywords();
    // Painted at once: output arrives while commands run and the event
    // loop may not be turning.
    const bool onlyCurrentLine = !linesAdded && m_input->height() == heightBefore;
    PaintNow(onlyCurrentLine ? static_cast<QWidget*>(m_input) : this);
}

void CHmCommandWindowImpl::PaintNow(QWidget* widget)
{
    if (widget->isVisible())
        widget->repaint();
    else
        widget->update();
}

void CHmCommandWindowImpl::SetLineEcho(std::function<void(const QString&)> echo)
{
    LineEcho() = std::move(echo);
}

void CHmCommandWindowImpl::AppendOutputLine(const CHmString& line, CHmDocument* document)
{
    if (line.isEmpty() || !document)
        return;
    if (const auto& echo = LineEcho())
        echo(HmPlainOutputLine(line.qstring()));
    CHmCommandLineState* state = GetLineState(document);
    if (state->deferred) {
        state->pendingLines.push_back(line);
        while (int(state->pendingLines.size()) > kHistoryLines)
            state->pendingLines.pop_front();
        update();
        return;
    }
    if (document != m_document) {
        if (QTextDocument* history = HmCommandHistoryOf(document)) {
            QTextCursor cursor(history);
            cursor.movePosition(QTextCursor::End);
            AppendBlock(cursor, line.qstring());
        }
        return;
    }
    // The variable follows every line at once; the pane catches up at the
    // next flush.
    SetLastPrompt(line);
    m_shownLines.push_back(line);
    while (int(m_shownLines.size()) > kHistoryLines)
        m_shownLines.pop_front();
}

void CHmCommandWindowImpl::SetLastPrompt(const CHmString& line)
{
    CHmHostAppServicesImpl* host = HostServices();
    if (!host)
        return;
    // The variable holds what the user read, not its formatting.
    QString plain = HmPlainOutputLine(line.qstring());
    if (plain.size() > kLastPromptLength)
        plain.truncate(kLastPromptLength);
    try {
        host->setLASTPROMPT(OdString(plain));
    } catch (const OdError&) {
        // A refused value leaves the variable as it was.
    }
}

void CHmCommandWindowImpl::AppendHistoryLines(const std::deque<CHmString>& lines, bool setLastPrompt)
{
    if (lines.empty() || !m_document)
        return;
    if (setLastPrompt)
        SetLastPrompt(lines.back());
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // Only the lines the history keeps are laid out.
    const size_t skip = lines.size() > size_t(kHistoryLines) ? lines.size() - size_t(kHistoryLines) : 0;
    for (size_t i = skip; i < lines.size(); ++i)
        AppendBlock(cursor, lines[i].qstring());
    cursor.endEditBlock();
    m_output->setTextCursor(cursor);
    m_output->ensureCursorVisible();
    m_output->ScrollToEnd();
}

void CHmCommandWindowImpl::FlushPendingOutput()
{
    CHmCommandLineState* state = GetLineState(m_document);
    if (!state)
        return;
    const bool deferred = state->deferred;
    state->deferred = false;
    std::deque<CHmString> lines;
    lines.swap(state->pendingLines);
    AppendHistoryLines(lines, true);
    m_input->ShowPrompt(true);
    FitInputLine();
    state->deferred = deferred;
}

void CHmCommandWindowImpl::ClearHistory()
{
    m_shownLines.clear();
    if (QTextDocument* history = HmCommandHistoryOf(m_document))
        history->clear();
}

// ---- typed input ------------------------------------------------------------------------------

void CHmCommandWindowImpl::DispatchCommandInput(const CHmString& text)
{
    CHmDocument* document = m_document;
    if (!document)
        return;
    CHmExpressionParser* parser = InputParser(document);
    CHmSystemServices::CHmExpressionParserData options;
    const HmTokenSwitches switches = TypedTextSwitches(document);
    if (parser) {
        options.suppressSystemOutput = parser->IsSystemOutputSuppressed();
        options.suppressCommandOutput = parser->IsCommandOutputSuppressed();
        options.suppressCommandNames = parser->IsCommandNamesSuppressed();
        options.ignoreLisp = switches.lispIgnored;
        options.ignoreDoubleQuotes = switches.doubleQuotesIgnored;
        options.ignoreWhiteSpace = switches.whiteSpaceIgnored;
    }
    if (!HmHoldsCompleteToken(text, switches))
        return;
    // What the user typed is shown on the line already: the command's name
    // is not echoed a second time.
    options.userInput = true;
    CHmDocumentPtr keptAlive(document);
    OdResBufPtr result;
    ExecuteCommandList(result, true, document, &options, OdResBuf::kRtText, text.utf16(), OdResBuf::kRtNone);
    // Output that followed moved the line into the history. When nothing
    // did, the sent text goes there now, so the next answer starts afresh.
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager || !manager->IsOpen(document))
        return;
    CHmCommandLineState* state = GetLineState(document);
    QString sent = text.qstring();
    while (sent.endsWith(QLatin1Char('\n')))
        sent.chop(1);
    if (!state->input.isEmpty() && state->input.qstring() == sent)
        WriteOutput(CHmString("\n"), document);
}

void CHmCommandWindowImpl::ScheduleDispatch()
{
    if (m_isTextWindow && m_mainWindow) {
        m_mainWindow->ScheduleDispatch();
        return;
    }
    if (m_dispatchScheduled)
        return;
    m_dispatchScheduled = true;
    QTimer::singleShot(0, this, &CHmCommandWindowImpl::RunScheduledDispatch);
}

void CHmCommandWindowImpl::RunScheduledDispatch()
{
    // Return may have sent the text already.
    if (!std::exchange(m_dispatchScheduled, false))
        return;
    SendTypedText(false);
}

bool CHmCommandWindowImpl::TakesAnswer(CHmDocument* document)
{
    if (IsIdle(document))
        return true;
    CHmUserIO* io = document->GetHmUserIO();
    if (!io || !io->IsInputPending())
        return false;
    // A wait that has its answer is ending: what comes now is for the next.
    if (CHmEventFilter* filter = CHmEventFilter::Instance()) {
        const std::vector<CHmModalEventLoop*>& loops = filter->Loops();
        for (auto loop = loops.rbegin(); loop != loops.rend(); ++loop)
            if ((*loop)->GetDocument() == document)
                return !(*loop)->IsResultTaken();
    }
    return true;
}

void CHmCommandWindowImpl::RestoreTypedAhead(CHmCommandLineState& state)
{
    if (state.typedAhead.isEmpty())
        return;
    const QString text = state.typedAhead + m_input->GetInputText().qstring();
    state.typedAhead.clear();
    m_input->SetInputText(CHmString(text), true);
}

bool CHmCommandWindowImpl::HoldsTypedText()
{
    CHmCommandLineState* state = GetCurrentLineState();
    return state && (!state->typedAhead.isEmpty() || !m_input->GetInputText().isEmpty());
}

void CHmCommandWindowImpl::DropTypedText()
{
    if (CHmCommandLineState* state = GetCurrentLineState()) {
        state->typedAhead.clear();
        state->answerShown = false;
    }
}

void CHmCommandWindowImpl::SendTypedText(bool withReturn)
{
    CHmDocument* document = m_document;
    if (!document)
        return;
    try {
        CHmCommandLineState* state = GetLineState(document);
        QString text = m_input->GetInputText().qstring();
        if (!TakesAnswer(document)) {
            // Busy: Return waits on the line, as the end of the answer it ends.
            if (withReturn)
                m_input->SetInputText(CHmString(text + QLatin1Char('\n')), true);
            return;
        }
        // The answer sent before went without a word back: it moves into
        // the history, and what was typed after it comes back.
        if (state->answerShown)
            WriteOutput(CHmString("\n"), document);
        RestoreTypedAhead(*state);
        text = m_input->GetInputText().qstring();
        if (withReturn)
            text += QLatin1Char('\n');
        const int length = HmFirstAnswerLength(CHmString(text), TypedTextSwitches(document));
        if (length == 0)
            return;
        // The line shows the answer as it goes; the rest waits for its prompt.
        QString answer = text.left(length);
        state->typedAhead = text.mid(length);
        QString shown = answer;
        if (shown.endsWith(QLatin1Char('\n')))
            shown.chop(1);
        m_input->SetInputText(CHmString(shown), true);
        state->answerShown = true;
        state->shownAnswer = shown;
        CHmDocumentPtr keptAlive(document);
        DispatchCommandInput(CHmString(answer));
        CHmDocumentManager* manager = HmUI::DocumentManager();
        if (!manager || !manager->IsOpen(document) || document != m_document)
            return;
        // The next answer goes once the program can take it.
        if (!GetLineState(document)->typedAhead.isEmpty())
            ScheduleDispatch();
    } catch (const OdError& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.description().qString().toUtf8().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Orlix: %s\n", error.what());
    }
}

void CHmCommandWindowImpl::OnInputChanged()
{
    FitInputLine();
    if (!m_document)
        return;
    CHmCommandLine* line = m_input;
    line->AdjustInputEnd();
    // The state's input follows what the user typed.
    line->GetInputText();
    ScheduleDispatch();
}

void CHmCommandWindowImpl::OnInputReplaced()
{
    FitInputLine();
    ScheduleDispatch();
}

void CHmCommandWindowImpl::OnReturn()
{
    if (m_isTextWindow && m_mainWindow) {
        m_mainWindow->OnReturn();
        return;
    }
    // Sent at once, with what a dispatch still to come would have sent: an
    // Enter or text typed right after it then follows it in order, instead
    // of joining it. Return's key handling does nothing after this, so a
    // command that now waits for input waits outside the text edit's work.
    m_dispatchScheduled = false;
    SendTypedText(true);
}

// ---- fitting and painting ---------------------------------------------------------------------

void CHmCommandWindowImpl::FitInputLine()
{
    int content = 0;
    QTextDocument* text = m_input->document();
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        content = int(content + text->documentLayout()->blockBoundingRect(block).height());
    const int fitted = std::min(content, height());
    if (fitted != m_inputHeight) {
        m_inputHeight = fitted;
        m_input->setGeometry(0, height() - fitted, width(), fitted);
        m_output->setGeometry(0, 0, width(), height() - fitted);
        m_input->ensureCursorVisible();
    }
    if (CHmCommandWindowImpl* textWindow = FindTextWindow())
        textWindow->FitInputLine();
}

QSize CHmCommandWindowImpl::sizeHint() const
{
    // Each pane's text sits inside its document's margins; the history pane
    // has a frame as well. Half a line more keeps the last line whole.
    const int spacing = QFontMetrics(font()).lineSpacing();
    const int history = kShownHistoryLines * spacing + 2 * int(m_output->document()->documentMargin())
                        + 2 * m_output->frameWidth();
    const int line = spacing + 2 * int(m_input->document()->documentMargin()) + 2 * m_input->frameWidth();
    return QSize(QWidget::sizeHint().width(), history + line + spacing / 2);
}

void CHmCommandWindowImpl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_inputHeight = -1;
    FitInputLine();
}

void CHmCommandWindowImpl::paintEvent(QPaintEvent* event)
{
    CHmCommandLineState* state = GetLineState(m_document);
    if (state && state->deferred)
        FlushPendingOutput();
    QWidget::paintEvent(event);
}

void CHmCommandWindowImpl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window hidden since before its line had text has fitted the line to
    // nothing: it is fitted again now that it has a size.
    m_inputHeight = -1;
    FitInputLine();
    // The commands library's update manager hears the window come up.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kHmEventCommandWindowShown)));
}

void CHmCommandWindowImpl::closeEvent(QCloseEvent* event)
{
    // The text window's close box hides it; it lives as long as the main one.
    if (m_isTextWindow && m_mainWindow) {
        event->ignore();
        m_mainWindow->ShowTextWindow(false);
        return;
    }
    QWidget::closeEvent(event);
}

// ---- documents --------------------------------------------------------------------------------

void CHmCommandWindowImpl::SetDocument(CHmDocument* document)
{
    if (document == m_document)
        return;
    // Lines gathered for the document shown so far go into its history.
    if (m_document && !m_shownLines.empty())
        FlushOutput();
    m_document = document;
    CHmCommandLineState* state = GetLineState(document);
    if (state && state->deferred)
        FlushPendingOutput();
    if (CHmCommandWindowImpl* text = FindTextWindow())
        text->SetDocument(document);
    QTextDocument* history = HmCommandHistoryOf(document);
    if (document && history) {
        history->setDefaultFont(font());
        m_output->setDocument(history);
        m_output->ScrollToEnd();
        if (!m_isTextWindow)
            m_input->ShowPrompt(true);
        FitInputLine();
        setEnabled(true);
    } else {
        m_output->setDocument(new QTextDocument(m_output));
        setEnabled(document != nullptr);
    }
}

void CHmCommandWindowImpl::DocumentCreateStarted(CHmDocument* document)
{
    SetDocument(document);
}

void CHmCommandWindowImpl::DocumentActivated(CHmDocument* document)
{
    SetDocument(document);
}

void CHmCommandWindowImpl::DocumentToBeDestroyed(CHmDocument* document)
{
    if (document != m_document)
        return;
    // The panes let go of the history before it goes with its document.
    FlushOutput();
    m_output->setDocument(new QTextDocument(m_output));
    if (CHmCommandWindowImpl* text = FindTextWindow())
        text->m_output->setDocument(new QTextDocument(text->m_output));
}

void CHmCommandWindowImpl::DocumentDestroyed(const CHmDocument* document, const CHmString&)
{
    m_states.erase(document);
    if (document != m_document)
        return;
    // The history belonged to the document: nothing of it may stay shown.
    m_document = nullptr;
    m_shownLines.clear();
    if (CHmCommandWindowImpl* text = FindTextWindow())
        text->SetDocument(nullptr);
    CHmDocumentManager* manager = HmUI::DocumentManager();
    SetDocument(manager && manager->GetDocumentCount() > 0 ? manager->GetCurrentDocument() : nullptr);
    if (!m_document) {
        m_output->setDocument(new QTextDocument(m_output));
        setEnabled(false);
    }
}

// ---- bulk commands ----------------------------------------------------------------------------

void CHmCommandWindowImpl::EditorListener::commandWillStart(OdEdCommand* command, OdEdCommandContext*)
{
    static const char* const kBulk[] = {"_CHECK", "_ROPEN", "_REPLACERECOVER", "_DOCINIT"};
    if (!owner || !owner->m_document || !command)
        return;
    const QString name = command->globalName().qString();
    for (const char* bulk : kBulk)
        if (name == QLatin1String(bulk))
            owner->GetLineState(owner->m_document)->deferred = true;
}

void CHmCommandWindowImpl::OnCommandEnded()
{
    CHmCommandLineState* state = GetLineState(m_document);
    if (!state)
        return;
    state->deferred = false;
    FlushPendingOutput();
}

void CHmCommandWindowImpl::EditorListener::commandEnded(OdEdCommand*, OdEdCommandContext*)
{
    if (owner)
        owner->OnCommandEnded();
}

void CHmCommandWindowImpl::EditorListener::commandCancelled(OdEdCommand*, OdEdCommandContext*)
{
    if (owner)
        owner->OnCommandEnded();
}

void CHmCommandWindowImpl::EditorListener::commandFailed(OdEdCommand*, OdEdCommandContext*)
{
    if (owner)
        owner->OnCommandEnded();
}

// ---- menu, clipboard, display settings, text window ------------------------------------------

void CHmCommandWindowImpl::DisplayContextMenu(const QPoint& position)
{
    auto* pane = qobject_cast<QWidget*>(sender());
    if (!pane)
        return;
    // The menu offers what the history holds, the newest lines included.
    MainInstance()->FlushOutput();
    CHmSystemServices* services = GetHmSystemServices();
    CHmMainFrame* frame = services ? services->GetMainFrame() : nullptr;
    auto* menu = new QMenu(frame ? frame->GetWidget() : window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto add = [&](const char* label, void (CHmCommandWindowImpl::*slot)(), bool enabled) {
        auto* action = new QAction(Tr(label), menu);
        action->setToolTip(action->text());
        action->setEnabled(enabled);
        // The dialogs of Options... and Drafting Options... open once the
        // menu, deleted when it has closed, is done with the click.
        const bool dialog = slot == &CHmCommandWindowImpl::OnOptions || slot == &CHmCommandWindowImpl::OnDSettings;
        connect(action, &QAction::triggered, this, slot, dialog ? Qt::QueuedConnection : Qt::AutoConnection);
        menu->addAction(action);
    };
    const bool selection = m_output->textCursor().hasSelection();
    const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();
    add("Copy", &CHmCommandWindowImpl::OnCopy, selection);
    add("Copy History", &CHmCommandWindowImpl::OnCopyHistory, !m_output->toPlainText().isEmpty());
    add("Paste", &CHmCommandWindowImpl::OnPaste, clipboardText);
    add("Paste into command", &CHmCommandWindowImpl::OnPasteToCmd, selection);
    menu->addSeparator();
    add("Options...", &CHmCommandWindowImpl::OnOptions, true);
    add("Drafting Options...", &CHmCommandWindowImpl::OnDSettings, true);
    menu->popup(pane->mapToGlobal(position));
}

void CHmCommandWindowImpl::OnCopy()
{
    m_output->copy();
}

void CHmCommandWindowImpl::OnCopyHistory()
{
    MainInstance()->FlushOutput();
    QGuiApplication::clipboard()->setText(m_output->toPlainText());
}

void CHmCommandWindowImpl::PasteText(const QString& text)
{
    CHmCommandLine* line = MainInstance()->m_input;
    line->SetInputText(CHmString(line->GetInputText().qstring() + text), false);
}

void CHmCommandWindowImpl::OnPaste()
{
    PasteText(QGuiApplication::clipboard()->text());
}

void CHmCommandWindowImpl::OnPasteToCmd()
{
    const QString selected = m_output->textCursor().selection().toPlainText();
    QGuiApplication::clipboard()->setText(selected);
    PasteText(selected);
}

void CHmCommandWindowImpl::OnOptions()
{
    RunInActiveDocument(u"'_OPTIONS");
}

void CHmCommandWindowImpl::OnDSettings()
{
    RunInActiveDocument(u"'_DRAFTINGOPTIONS");
}

void CHmCommandWindowImpl::ApplyDisplaySettings()
{
    CHmPreferencesDisplay* display = HmUI::DisplayPreferences();
    if (!display)
        return;
    QPalette colours = palette();
    const QColor background = ColourOf(uint32_t(display->GetTextWinBackgrndColor()));
    const QColor text = ColourOf(uint32_t(display->GetTextWinTextColor()));
    // Text in the colour of its background could not be read: such a pair
    // (the preferences' defaults among them) keeps the style's colours.
    if (background != text) {
        colours.setColor(QPalette::Base, background);
        colours.setColor(QPalette::Text, text);
    }
    QFont textFont(CHmString(display->GetTextFont()).qstring(), int(display->GetTextFontSize()));
    textFont.setBold(false);
    textFont.setItalic(false);
    textFont.setUnderline(false);
    textFont.setStrikeOut(false);
    textFont.setWeight(QFont::Normal);
    setFont(textFont);
    setPalette(colours);
    if (CHmCommandWindowImpl* text = FindTextWindow()) {
        text->m_input->setPalette(colours);
        text->m_output->setPalette(colours);
        text->setFont(textFont);
    }
}

void CHmCommandWindowImpl::ShowTextWindow(bool show)
{
    CHmCommandWindowImpl* text = FindTextWindow();
    if (!text && !show)
        return;
    if (!text) {
        text = new CHmCommandWindowImpl(nullptr, true);
        text->m_mainWindow = this;
        // Both lines show and edit one text; the main line follows its changes.
        text->m_input->setDocument(m_input->document());
        text->setPalette(palette());
        text->setFont(font());
        text->SetDocument(m_document);
        text->m_input->moveCursor(QTextCursor::End);
        text->FitInputLine();
        m_textWindow = text;
    }
    if (show) {
        if (!m_textWindowGeometry.isEmpty() && text->isHidden())
            text->restoreGeometry(m_textWindowGeometry);
        if (text->windowState() & Qt::WindowMaximized)
            text->showMaximized();
        else
            text->showNormal();
        text->activateWindow();
        text->setEnabled(true);
        text->m_input->setEnabled(m_input->isEnabled());
        text->setFocus();
        text->m_output->ScrollToEnd();
    } else {
        m_textWindowGeometry = text->saveGeometry();
        text->hide();
    }
}

int CHmCommandWindowImpl::FillWindowState(CHmCommandWindowState& state) const
{
    state.commandWindowVisible = isVisible();
    state.commandWindowLines = m_output->VisibleLineCount();
    state.textWindowVisible = false;
    state.textWindowLines = -1;
    if (CHmCommandWindowImpl* text = FindTextWindow()) {
        state.textWindowVisible = text->isVisible();
        state.textWindowLines = text->m_output->VisibleLineCount();
    }
    return 5100;
}

bool CHmCommandWindowImpl::TextWindowHasFocus() const
{
    CHmCommandWindowImpl* text = FindTextWindow();
    return text && text->isActiveWindow();
}
