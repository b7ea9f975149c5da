#include "ui/commandwindow/CHmCommandLine.h"

#include "ui/commandwindow/CHmCommandWindowImpl.h"
#include "ui/commandwindow/HmUiServices.h"

#include "command/CHmCommandsHistoryImpl.h"
#include "document/CHmDocumentImpl.h"
#include "input/CHmMainTracker.h"
#include "ui/commandwindow/CHmRecalledPointMark.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmInputPointManager.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

QString KeepBlanks(const QString& html)
{
    if (html.isEmpty())
        return html;
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + html + QStringLiteral("</span>");
}

bool ClipboardHoldsText()
{
    return !QGuiApplication::clipboard()->text().isEmpty();
}

} // namespace

// ---- command line -----------------------------------------------------------------------------

CHmCommandLine::CHmCommandLine(CHmCommandWindowImpl* owner, QWidget* parent) : QTextEdit(parent), m_owner(owner)
{
    setUndoRedoEnabled(false);
    verticalScrollBar()->blockSignals(true);
}

CHmCommandLine::~CHmCommandLine()
{
    // The borrowed text belongs to the main command line.
    if (m_borrowedDocument)
        setDocument(nullptr);
}

CHmCommandLine* CHmCommandLine::Primary()
{
    if (m_borrowedDocument && m_owner)
        if (CHmCommandWindowImpl* main = m_owner->GetMainWindow())
            return main->GetCommandLineWidget();
    return this;
}

CHmCommandLineState* CHmCommandLine::State() const
{
    return m_owner ? m_owner->GetCurrentLineState() : nullptr;
}

void CHmCommandLine::ShowPrompt(bool quiet)
{
    if (CHmCommandLine* primary = Primary(); primary != this) {
        primary->ShowPrompt(quiet);
        return;
    }
    CHmCommandLineState* state = State();
    if (!state)
        return;
    if (state->deferred) {
        if (m_owner)
            m_owner->update();
        m_inputCached = true;
        return;
    }
    QTextDocument* text = document();
    const bool blocked = text->signalsBlocked();
    const CHmString prompt = state->prompt;
    const CHmString input = state->input;
    const CHmString suffix = state->suffix;
    // The window's own rebuild is never taken as typing.
    text->blockSignals(true);
    text->clear();
    QTextCursor cursor(text);
    // Blanks around the typed text are part of what the program wrote.
    cursor.insertHtml(KeepBlanks(prompt.qstring()));
    m_inputStart = cursor.position();
    cursor.insertText(input.qstring());
    m_inputEnd = cursor.position();
    cursor.insertHtml(KeepBlanks(suffix.qstring()));
    m_inputCached = true;
    m_characterCount = text->characterCount();
    cursor.setPosition(m_inputEnd);
    setTextCursor(cursor);
    ensureCursorVisible();
    text->blockSignals(blocked);
    // An input put in from outside (a paste) is looked at as if typed.
    if (!quiet && m_owner)
        m_owner->OnInputReplaced();
}

const CHmString& CHmCommandLine::GetInputText()
{
    if (CHmCommandLine* primary = Primary(); primary != this)
        return primary->GetInputText();
    CHmCommandLineState* state = State();
    if (!state)
        return m_noInput;
    if (!m_inputCached) {
        QTextCursor cursor(document());
        cursor.setPosition(std::min(m_inputStart, document()->characterCount() - 1));
        cursor.setPosition(std::clamp(m_inputEnd, cursor.position(), document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        // Lines pasted into the line come back as paragraph separators; the
        // commands read them as the line breaks they were.
        QString typed = cursor.selectedText();
        typed.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        state->input = CHmString(typed);
        m_inputCached = true;
    }
    return state->input;
}

void CHmCommandLine::SetInputText(const CHmString& text, bool quiet)
{
    if (CHmCommandLine* primary = Primary(); primary != this) {
        primary->SetInputText(text, quiet);
        return;
    }
    CHmCommandLineState* state = State();
    if (!state)
        return;
    state->input = text;
    const bool deferred = state->deferred;
    state->deferred = false;
    ShowPrompt(quiet);
    state->deferred = deferred;
}

void CHmCommandLine::AdjustInputEnd()
{
    const int count = document()->characterCount();
    m_inputEnd += count - m_characterCount;
    m_inputEnd = std::max(m_inputEnd, m_inputStart);
    m_characterCount = count;
    m_inputCached = false;
}

int CHmCommandLine::ClampToInput(int position)
{
    CHmCommandLine* primary = Primary();
    return std::clamp(position, primary->m_inputStart, std::max(primary->m_inputStart, primary->m_inputEnd));
}

void CHmCommandLine::KeepCursorInInput()
{
    QTextCursor cursor = textCursor();
    const int anchor = ClampToInput(cursor.anchor());
    const int position = ClampToInput(cursor.position());
    if (anchor == cursor.anchor() && position == cursor.position())
        return;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CHmCommandLine::Recall(bool previous)
{
    CHmDocumentImpl* document = CHmDocumentImpl::From(HmActiveDocument());
    if (!document)
        return;
    auto* history = dynamic_cast<CHmCommandsHistoryImpl*>(document->GetCommandsHistory());
    if (!history)
        return;
    // The history of the waiting prompt's kind (the command prompt's when
    // none waits); without a drawing nothing is recalled and the position
    // stays.
    const bool hasDatabase = document->GetDatabase() != nullptr;
    const OdResBufPtr item =
        previous ? history->RecallPrevious(true, hasDatabase) : history->RecallNext(true, hasDatabase);
    // A recalled point is marked in the view until the prompt ends.
    if (!m_recalledPoint)
        m_recalledPoint = std::make_unique<CHmRecalledPointMark>();
    m_recalledPoint->Show(document, history->GetRecalledPoint());
    CHmString recalled;
    // With nothing to recall in that direction the typed text stays. A
    // value comes back as it is typed, whole: an angle in the drawing's units.
    if (item.isNull()
        || !CHmCommandsHistoryImpl::InputText(recalled, item.get(), history->GetCurrentInputKind(),
                                              document->GetDatabase()))
        return;
    SetInputText(recalled, true);
}

void CHmCommandLine::HandleKey(QKeyEvent* event)
{
    CHmCommandLine* primary = Primary();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int position = textCursor().position();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (CHmDocument* document = HmActiveDocument()) {
            // Escape that ends no command lets go of the selection, as in the view.
            const bool idle = CHmMainTracker::IsDocumentIdle(document);
            if (primary->m_owner)
                primary->m_owner->DropTypedText();
            OdResBufPtr result;
            ExecuteCommandList(result, true, document, nullptr, OdResBuf::kRtCancel, OdResBuf::kRtNone);
            // What was typed is cancelled with the command.
            if (!GetInputText().isEmpty())
                SetInputText(CHmString(), true);
            if (idle)
                CHmMainTracker::LetGoOfSelectionAtIdle(document);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_owner)
            m_owner->OnReturn();
        return;
    case Qt::Key_Up:
        Recall(true);
        return;
    case Qt::Key_Down:
        Recall(false);
        return;
    case Qt::Key_Home:
    case Qt::Key_End: {
        QTextCursor cursor = textCursor();
        cursor.setPosition(event->key() == Qt::Key_Home ? primary->m_inputStart : primary->m_inputEnd,
                           event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        return;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        if (position <= primary->m_inputStart && !textCursor().hasSelection())
            return;
        break;
    case Qt::Key_Right:
        if (position >= primary->m_inputEnd && !textCursor().hasSelection())
            return;
        break;
    case Qt::Key_Delete:
        // The suffix after the typed text is not the user's to delete.
        if (position >= primary->m_inputEnd && !textCursor().hasSelection())
            return;
        break;
    case Qt::Key_Tab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return;
    case Qt::Key_A:
        if (ctrl)
            return;
        break;
    default:
        break;
    }
    KeepCursorInInput();
    QTextEdit::keyPressEvent(event);
    KeepCursorInInput();
}

bool CHmCommandLine::HoldsTypedText()
{
    CHmCommandLine* primary = Primary();
    return primary->m_owner && primary->m_owner->HoldsTypedText();
}

void CHmCommandLine::keyPressEvent(QKeyEvent* event)
{
    // The key goes after the line as the program last wrote it: output not
    // shown yet (a new prompt, the typed ahead text back) is shown first.
    if (CHmCommandLine* primary = Primary(); primary->m_owner)
        primary->m_owner->FlushOutput();
    // The trackers of the request that waits see every key first.
    if (CHmInputPointManager* manager = HmInputPointManager(HmActiveDocument())) {
        manager->UpdateTrackers(event);
        // A raw read of the keyboard took the key: it is not typed text.
        if (manager->GetHitTestInfo().IsKeyConsumed()) {
            event->accept();
            return;
        }
    }
    if (event->modifiers() & Qt::KeypadModifier) {
        QKeyEvent plain(event->type(), event->key(), Qt::NoModifier, event->text(), false, 1);
        HandleKey(&plain);
    } else {
        HandleKey(event);
    }
    event->accept();
}

bool CHmCommandLine::ShortcutOverride(QKeyEvent* event)
{
    event->ignore();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    if (key == Qt::Key_Delete) {
        QTextEdit::event(event);
        if (GetInputText().isEmpty())
            event->ignore();
        return true;
    }
    if (modifiers & Qt::ShiftModifier) {
        QTextEdit::event(event);
        if (key == Qt::Key_Insert)
            event->accept();
        return true;
    }
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A:
            event->accept();
            break;
        case Qt::Key_Z:
        case Qt::Key_Y:
            // Undo and redo are the drawing's: a shortcut bound to the key
            // takes it; only an unbound key reaches the typed text.
            break;
        case Qt::Key_C:
        case Qt::Key_Insert:
        case Qt::Key_X:
            QTextEdit::event(event);
            event->ignore();
            break;
        case Qt::Key_V:
            event->setAccepted(ClipboardHoldsText());
            break;
        default:
            QTextEdit::event(event);
            break;
        }
    }
    return true;
}

bool CHmCommandLine::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return ShortcutOverride(static_cast<QKeyEvent*>(event));
    return QTextEdit::event(event);
}

void CHmCommandLine::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void CHmCommandLine::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

void CHmCommandLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    // A click on the prompt or the suffix puts the cursor at the nearest end
    // of the typed text.
    QTextCursor cursor = cursorForPosition(event->position().toPoint());
    cursor.setPosition(ClampToInput(cursor.position()));
    setTextCursor(cursor);
    event->accept();
}

void CHmCommandLine::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    bar->setValue((bar->maximum() + bar->minimum()) / 2);
}

// ---- history pane -----------------------------------------------------------------------------

CHmOutputWindow::CHmOutputWindow(QWidget* parent) : QTextEdit(parent)
{
    setTabStopDistance(20);
    setDocument(new QTextDocument(this));
    setUndoRedoEnabled(false);
}

int CHmOutputWindow::VisibleLineCount() const
{
    const int spacing = QFontMetrics(font()).lineSpacing();
    return spacing > 0 ? height() / spacing : 0;
}

void CHmOutputWindow::ScrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    if (bar)
        bar->setValue(bar->maximum());
}

bool CHmOutputWindow::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
            QTextEdit::event(event);
            event->accept();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_V) {
            event->setAccepted(ClipboardHoldsText());
            return true;
        }
        return QTextEdit::event(event);
    }
    if (event->type() == QEvent::KeyPress) {
        const bool handled = QTextEdit::event(event);
        if (!event->isAccepted() && m_input) {
            event->accept();
            return QCoreApplication::sendEvent(m_input, event);
        }
        return handled;
    }
    return QTextEdit::event(event);
}

void CHmOutputWindow::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QTextEdit::keyPressEvent(event);
        event->accept();
        return;
    default:
        break;
    }
    if (ctrl && event->key() != Qt::Key_V) {
        QTextEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    // Typing in the history types into the command line.
    if (m_input)
        m_input->setFocus();
    event->ignore();
}

void CHmOutputWindow::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    if (verticalScrollBar()->isVisible())
        ScrollToEnd();
}
