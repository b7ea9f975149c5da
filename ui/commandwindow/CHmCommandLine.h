#pragma once

// The two panes of the command window. CHmCommandLine shows the current line
// of the shown document: the prompt, the text the user types and an optional
// suffix; only the typed part between them can be edited. It offers keys to
// the active document's trackers first, sends the line on Return, cancels on
// Escape and recalls the command history with Up and Down. CHmOutputWindow
// shows the document's history, selectable but not editable; keys it does
// not use for moving or copying go on to the command line.

#include "kernel/CHmString.h"

#include <QPointer>
#include <QTextEdit>

#include <memory>

class CHmCommandWindowImpl;
class CHmRecalledPointMark;
struct CHmCommandLineState;

class CHmCommandLine : public QTextEdit
{
    Q_OBJECT

public:
    // owner: the main command window, whose current line this line shows
    // (also for the text window's line, which borrows the main line's text).
    CHmCommandLine(CHmCommandWindowImpl* owner, QWidget* parent);
    ~CHmCommandLine() override;

    // The text window's line shows the main line's text document, which it
    // lets go of before it dies.
    void SetBorrowedDocument(bool borrowed) { m_borrowedDocument = borrowed; }

    // Rebuilds the line from the current line state. With quiet false the
    // typed part is inserted as if typed, so the window examines it.
    void ShowPrompt(bool quiet);
    // The typed text; empty when no document is shown.
    const CHmString& GetInputText();
    // Replaces the typed text and rebuilds the line, also while output is
    // held back.
    void SetInputText(const CHmString& text, bool quiet);
    // Called on every change of the line's text: the typed part's end moves
    // by the change of the text's length.
    void AdjustInputEnd();

    // The shown drawing's line holds typed text (typed ahead included): a
    // key typed now is more of it.
    bool HoldsTypedText();

    int GetInputStart() const { return m_inputStart; }
    int GetInputEnd() const { return m_inputEnd; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CHmCommandLineState* State() const;
    // The line whose positions count: the main line for a borrowed text.
    CHmCommandLine* Primary();
    void HandleKey(QKeyEvent* event);
    void Recall(bool previous);
    bool ShortcutOverride(QKeyEvent* event);
    // A cursor position put into the typed part.
    int ClampToInput(int position);
    void KeepCursorInInput();

    QPointer<CHmCommandWindowImpl> m_owner;
    // Where a point recalled at a point prompt lies in the view.
    std::unique_ptr<CHmRecalledPointMark> m_recalledPoint;
    bool m_borrowedDocument = false;
    int m_inputStart = 0;
    int m_inputEnd = 0;
    bool m_inputCached = false;
    int m_characterCount = 0;
    CHmString m_noInput;
};

class CHmOutputWindow : public QTextEdit
{
    Q_OBJECT

public:
    explicit CHmOutputWindow(QWidget* parent);

    void SetInputLine(QWidget* input) { m_input = input; }
    // The whole lines the pane can show.
    int VisibleLineCount() const;
    void ScrollToEnd();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_input;
};
