#pragma once

// The command window: the palette in which the user types commands and reads
// what the program prints for the shown drawing. A history pane above shows
// the completed lines of one document; the command line below shows that
// document's current line (prompt, typed text, suffix).
//
// Printed text (WriteOutput) is cut into lines: "\n" ends a line (a run of
// line feeds ends one), "\r" makes the next character start the line anew,
// and the unfinished tail stays on the current line. Completed lines go into
// the document's history (its own text document, which keeps a bounded
// number of lines) and become LASTPROMPT. While idle the window ends output
// with the idle prompt. Typed text is sent to the shown document as one raw
// text line as soon as it holds a complete token, and on Return.
//
// The window keeps one line state per document, follows the active document
// through the document manager, holds its output back while one of the bulk
// commands ("_CHECK", "_ROPEN", "_REPLACERECOVER", "_DOCINIT") runs, and paints
// new output at once, because output arrives while commands run and the
// event loop may not be turning. A second instance, the text window (F2),
// is a top-level window that shows the same history and line.

#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmEditor.h"
#include "kernel/CHmMainFrame.h"

#include "drawing/OdEdCommandStack.h"
#include "drawing/OdRxObjectImpl.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <vector>

class CHmCommandLine;
class CHmOutputWindow;
#include "ui/commandwindow/CHmOptionToolBar.h"
class QTextDocument;

// The current line of one document in the command window.
struct CHmCommandLineState
{
    // The text typed after the prompt, plain text.
    CHmString input;
    // Before the typed text and after it; rich-text fragments.
    CHmString prompt;
    CHmString suffix;
    bool carriageReturnPending = false;
    // How much printed text the current line shows (HmCutLongLines).
    int shownLength = 0;
    // Output is queued instead of shown (a bulk command runs).
    bool deferred = false;
    // Completed lines queued while deferred, oldest first; no more than the
    // history keeps.
    std::deque<CHmString> pendingLines;
    // Typed ahead: what followed the answer last sent, kept for the prompts
    // to come. It comes back onto the line once the next prompt shows (or
    // the command has ended), before anything typed since.
    QString typedAhead;
    // The line shows the answer last sent (shownAnswer, what is typed after
    // it follows it), not yet moved into the history.
    bool answerShown = false;
    QString shownAnswer;
};

class CHmCommandWindowImpl : public QWidget, public CHmCommandWindow, public CHmDocumentManagerReactor
{
    Q_OBJECT

public:
    // The most lines a history or the queue of held-back output keeps.
    static constexpr int kHistoryLines = 100;
    // LASTPROMPT holds at most this many characters of a line.
    static constexpr int kLastPromptLength = 32767;
    // The lines of history a new command window shows above its line.
    static constexpr int kShownHistoryLines = 3;

    // The main instance listens to the documents and the editor; a text
    // window (isTextWindow) shows what its main instance shows.
    explicit CHmCommandWindowImpl(QWidget* parent = nullptr, bool isTextWindow = false);
    ~CHmCommandWindowImpl() override;

    // CHmCommandWindow
    void WriteOutput(const CHmString& text, CHmDocument* document) override;
    CHmDocument* GetDocument() override { return m_document; }
    QWidget* GetInputWidget() override;

    void SetDocument(CHmDocument* document);
    // Sends the text to the shown document when it holds a complete token.
    void DispatchCommandInput(const CHmString& text);
    // True while the shown document's line holds typed text, typed ahead
    // text included: a key typed now is more of it.
    bool HoldsTypedText();
    // Escape: what was typed, typed ahead included, goes with the command.
    void DropTypedText();
    // The document takes an answer now: no command runs, or one waits for
    // input and has none yet (a wait that has its answer is ending).
    static bool TakesAnswer(CHmDocument* document);
    CHmCommandLine* GetCommandLineWidget() const { return m_input; }
    CHmOutputWindow* GetOutputWidget() const { return m_output; }
    CHmCommandWindowImpl* FindTextWindow() const;
    bool IsTextWindow() const { return m_isTextWindow; }
    // The main command window of a text window; null for the main one.
    CHmCommandWindowImpl* GetMainWindow() const { return m_mainWindow.data(); }
    // The typed text was replaced from outside (a paste): look at it as typed.
    void OnInputReplaced();
    void FitInputLine();

    // The current line of the shown document; null when none is shown.
    CHmCommandLineState* GetCurrentLineState();
    // The document's line state, made when it has none; null for null.
    CHmCommandLineState* GetLineState(const CHmDocument* document);

    // Font and colours from the Display preferences of the current profile.
    void ApplyDisplaySettings();
    // Makes, shows or hides the text window.
    void ShowTextWindow(bool show);
    // Returns 5100.
    int FillWindowState(CHmCommandWindowState& state) const;
    bool TextWindowHasFocus() const;

    // The command-options tool bar refreshed after output; may be null.
    void SetOptionToolBar(CHmOptionToolBar* toolBar) { m_optionToolBar = toolBar; }
    // Clears the shown document's history.
    void ClearHistory();
    // Every completed line of every document also goes, as plain text, to
    // the echo while one is set (a run that copies the command window's text
    // to standard output); null sets none.
    static void SetLineEcho(std::function<void(const QString&)> echo);
    // Shows the output gathered since it was last shown: lines arriving in
    // quick succession reach the history pane together, within a few
    // milliseconds or when the event loop next turns.
    void FlushOutput();

    // Tall enough for the command line and kShownHistoryLines lines of
    // history in the window's font: the size a new palette opens at.
    QSize sizeHint() const override;

    // CHmDocumentManagerReactor
    void DocumentCreateStarted(CHmDocument* document) override;
    void DocumentToBeDestroyed(CHmDocument* document) override;
    void DocumentDestroyed(const CHmDocument* document, const CHmString& fileName) override;
    void DocumentActivated(CHmDocument* document) override;

public slots:
    void OnInputChanged();
    void DisplayContextMenu(const QPoint& position);
    void OnCopy();
    void OnCopyHistory();
    void OnPaste();
    void OnPasteToCmd();
    void OnOptions();
    void OnDSettings();
    // Sends the typed text with a line break (Return).
    void OnReturn();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Hears the command stack for the bulk commands.
    class EditorListener : public CHmEditorReactor, public OdEdCommandStackReactor
    {
    public:
        CHmCommandWindowImpl* owner = nullptr;
        OdRxClass* isA() const override { return CHmEditorReactor::desc(); }
        void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
        void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
    };

    void SetupUi();
    // The main command window: this one, or the one a text window belongs to.
    CHmCommandWindowImpl* MainInstance();
    // One pass over the text; true when only the current line changed.
    bool CutIntoLines(const QString& text, CHmCommandLineState& state, CHmDocument* document);
    void AppendOutputLine(const CHmString& line, CHmDocument* document);
    void AppendHistoryLines(const std::deque<CHmString>& lines, bool setLastPrompt);
    void ScheduleFlush();
    void FlushPendingOutput();
    void SetLastPrompt(const CHmString& line);
    void PaintNow(QWidget* widget);
    void OnCommandEnded();
    // Posted so that a command that waits for input never runs inside the
    // text edit's own handling of the key that completed its name.
    void ScheduleDispatch();
    void RunScheduledDispatch();
    // The typed text is one queue of answers in the order typed: the line
    // (after what is typed ahead). The first whole answer goes to the shown
    // drawing when it can take one (it is idle or a prompt waits); the rest
    // waits for its prompt. Return ends the answer being typed.
    void SendTypedText(bool withReturn);
    // Puts the typed ahead text back onto the line before what was typed since.
    void RestoreTypedAhead(CHmCommandLineState& state);
    void PasteText(const QString& text);

    CHmCommandLine* m_input = nullptr;
    CHmOutputWindow* m_output = nullptr;
    QPointer<CHmCommandWindowImpl> m_textWindow;
    QPointer<CHmCommandWindowImpl> m_mainWindow;
    bool m_isTextWindow = false;
    QByteArray m_textWindowGeometry;
    std::map<const CHmDocument*, CHmCommandLineState> m_states;
    int m_inputHeight = -1;
    CHmDocument* m_document = nullptr;
    QPointer<CHmOptionToolBar> m_optionToolBar;
    OdStaticRxObject<EditorListener> m_editorListener;
    bool m_listening = false;
    bool m_dispatchScheduled = false;
    // Completed lines of the shown document not yet in its history, and
    // whether the current line changed since it was last shown.
    std::deque<CHmString> m_shownLines;
    bool m_currentLineStale = false;
    bool m_flushScheduled = false;
    QElapsedTimer m_lastFlush;
};

// The history of a document as the command window shows it; null for null.
QTextDocument* HmCommandHistoryOf(const CHmDocument* document);
