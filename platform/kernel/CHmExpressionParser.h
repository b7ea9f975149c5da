#pragma once

// The bases of command processing: an expression parser reads one request
// list token by token; an execution context is where parsers run.
//
// The token rule, decided here once for every parser:
// - A raw text line (1000) is cut into tokens. A token ends at a blank or a
//   line break that lies outside double quotes and outside the balanced
//   parentheses of a LISP expression; the blank or line break that ends it is
//   taken with it. So "LINE " issues LINE with nothing left over, "LINE  "
//   issues LINE and then an empty token (Enter), and a text that begins with a
//   blank or a line break gives an empty token (Enter) first.
// - A double quote opens a quoted text only where a token begins ("a b" is
//   one token); later in a token it is an ordinary character, the inch or
//   second mark of 1'6" and 12d34'56". Inside a LISP expression every double
//   quote opens or closes one of its strings.
// - With white space ignored only a line break ends a token. With double
//   quotes ignored a quote is an ordinary character. With LISP ignored a "("
//   opens nothing.
// - Unless macro symbols are ignored, ";" and "\" are tokens of their own and
//   "^" with the character after it ("^C", "^P", ...) is one token; each of
//   them also ends a token that runs into it.
// - A raw text line that is empty is one empty token.
// - Every other item comes out whole: a string (5005) is one token however
//   many blanks it holds (an empty one is Enter), points, numbers, entity
//   names, selection sets and cancels are tokens as they are.

#include "drawing/OdResBuf.h"
#include "kernel/CHmString.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

class CHmDocument;
struct CHmScriptSource;
class CHmExecutionContext;

class CHmExpressionParser
{
public:
    // The list is taken as it is (a null list is an empty parser).
    CHmExpressionParser(CHmDocument* document, OdResBuf* request);
    virtual ~CHmExpressionParser();
    CHmExpressionParser(const CHmExpressionParser&) = delete;
    CHmExpressionParser& operator=(const CHmExpressionParser&) = delete;

    // May rewrite a raw text line before it is cut; true when it did.
    virtual bool PrepareStringToParse(CHmString& text);
    // Cuts the next token off the text (which keeps the rest) and makes it
    // the out item; returns the token's text.
    virtual CHmString ParseNextToken(CHmString& text, OdResBufPtr& token);
    virtual void ProcessToken(OdResBuf* token, OdResBufPtr& result) = 0;
    // Nothing is left in the buffer.
    virtual bool IsEmpty() const;

    // The next token; false when nothing is left. Raw text lines are cut
    // (ParseNextToken), every other item comes out whole.
    bool GetToken(OdResBufPtr& token);
    // The rest of the current raw text line up to its line break, taken as
    // one token (a request for arbitrary text); false when the next item is
    // not a raw text line or nothing is left.
    bool GetLineToken(OdResBufPtr& token);
    // Puts an item before the rest of the buffer.
    void PushFront(OdResBuf* item);
    // The position in the request list (counted from 0) of the item that
    // the last token came from; -1 before the first token and for a token
    // put in front. Cutting a raw text line keeps its position.
    int GetTokenItem() const { return m_tokenItem; }
    // The position of the item read next (a partly read raw text line is
    // still the current item), and how many items are put in front of it.
    int GetCurrentItem() const { return m_currentItem; }
    int GetFrontCount() const { return int(m_front.size()); }

    // The first token of the text, empty when none. `consume` (the fourth
    // switch) removes the token and the blank or line break that ends it
    // from the text. The rule is the one at the top of this file.
    static CHmString ExtractToken(CHmString& text, bool whiteSpaceIgnored, bool macroSymbolsIgnored,
                                  bool doubleQuotesIgnored, bool consume, bool lispIgnored);

    // The rest of the buffer (a copy of the chain from the current item on).
    OdResBufPtr GetBuffer() const;
    void SetBuffer(OdResBuf* request);
    void ClearBuffer();
    CHmDocument* GetHmDocument() const { return m_document; }
    CHmExecutionContext* GetExecutionContext() const { return m_context; }
    void SetExecutionContext(CHmExecutionContext* context) { m_context = context; }

    // A parser chained behind this one; its tokens answer the prompt that
    // waits on this one. Owned by this parser.
    void SetNextParser(CHmExpressionParser* parser);
    CHmExpressionParser* GetNextParser() const { return m_next; }
    // Hands the chained parsers over to the caller; none is left here.
    CHmExpressionParser* TakeNextParser() { return std::exchange(m_next, nullptr); }
    // A number of its own for the life of the process (0 is none).
    std::uint64_t GetSerial() const { return m_serial; }
    // A parser chained while a token of another one answered a prompt (a
    // command request of the expression that answers) is read before the
    // rest of that one: the serial of that parser, 0 for none.
    std::uint64_t GetAnswersBefore() const { return m_answersBefore; }
    void SetAnswersBefore(std::uint64_t serial) { m_answersBefore = serial; }

    // The parser of the command being handled; may be null.
    static void SetStaticExpressionParser(CHmExpressionParser* parser);
    static CHmExpressionParser* GetStaticExpressionParser();

    // The switches of a run; each is set to true by the request entry.
    void SuppressSystemOutput(bool on) { m_suppressSystemOutput = on; }
    void SuppressCommandOutput(bool on) { m_suppressCommandOutput = on; }
    void SuppressCommandNames(bool on) { m_suppressCommandNames = on; }
    void SetIgnoreLISP(bool on) { m_ignoreLisp = on; }
    void DisableHistory(bool on) { m_disableHistory = on; }
    void ProhibitSelectionSetModifications(bool on) { m_prohibitSelectionSetModifications = on; }
    void SetIgnoreDoubleQuotes(bool on) { m_ignoreDoubleQuotes = on; }
    void SetUserInput(bool on) { m_userInput = on; }
    void SetUCS(bool on) { m_ucs = on; }
    void SetLispResultWanted(bool on) { m_lispResultWanted = on; }
    void SetIgnoreWhiteSpace(bool on) { m_ignoreWhiteSpace = on; }
    void SetContinuousCommand(bool on) { m_continuousCommand = on; }
    void SetIgnoreMacroSymbols(bool on) { m_ignoreMacroSymbols = on; }
    // The script the request list was read from; null for any other input.
    void SetScriptSource(std::shared_ptr<const CHmScriptSource> source) { m_scriptSource = std::move(source); }
    const std::shared_ptr<const CHmScriptSource>& GetScriptSource() const { return m_scriptSource; }

    bool IsSystemOutputSuppressed() const { return m_suppressSystemOutput; }
    bool IsCommandOutputSuppressed() const { return m_suppressCommandOutput; }
    bool IsCommandNamesSuppressed() const { return m_suppressCommandNames; }
    bool IsLISPIgnored() const { return m_ignoreLisp; }
    bool IsHistoryDisabled() const { return m_disableHistory; }
    bool IsSelectionSetModificationProhibited() const { return m_prohibitSelectionSetModifications; }
    bool IsDoubleQuotesIgnored() const { return m_ignoreDoubleQuotes; }
    bool IsUserInput() const { return m_userInput; }
    bool IsUCS() const { return m_ucs; }
    bool IsLispResultWanted() const { return m_lispResultWanted; }
    bool IsWhiteSpaceIgnored() const { return m_ignoreWhiteSpace; }
    bool IsContinuousCommand() const { return m_continuousCommand; }
    bool IsMacroSymbolsIgnored() const { return m_ignoreMacroSymbols; }

private:
    // Drops the current item and moves to the next one.
    void Advance();

    CHmDocument* m_document;
    // Items put before the rest, taken first.
    std::deque<OdResBufPtr> m_front;
    // The current item and what follows it; the list is not changed, a cut
    // raw text line keeps its rest here.
    OdResBufPtr m_current;
    QString m_rest;
    bool m_restTaken = false;
    // Positions in the request list: of the current item, and of the item
    // the last token came from.
    int m_currentItem = 0;
    int m_tokenItem = -1;
    std::shared_ptr<const CHmScriptSource> m_scriptSource;
    CHmExecutionContext* m_context = nullptr;
    CHmExpressionParser* m_next = nullptr;
    std::uint64_t m_serial;
    std::uint64_t m_answersBefore = 0;

    bool m_suppressSystemOutput = false;
    bool m_suppressCommandOutput = false;
    bool m_suppressCommandNames = false;
    bool m_ignoreLisp = false;
    bool m_disableHistory = false;
    bool m_prohibitSelectionSetModifications = false;
    bool m_ignoreDoubleQuotes = false;
    bool m_userInput = false;
    bool m_ucs = false;
    bool m_lispResultWanted = false;
    bool m_ignoreWhiteSpace = false;
    bool m_continuousCommand = false;
    bool m_ignoreMacroSymbols = true;
};

// Where parsers run. The root context runs a parser at once on the caller's
// stack. A context started with Start runs its parser on a fiber of its own
// (a stack of its own on the GUI thread): a continuous command that waits for
// input suspends it, which hands control back to whoever started or resumed
// it, and a request for the waiting document resumes it where it stopped. A
// context started that way deletes itself once its parser has ended.
class CHmExecutionContext : public QObject
{
public:
    enum ExecutionMode { kIdle = 0, kCommand = 1, kLisp = 2 };

    CHmExecutionContext();
    ~CHmExecutionContext() override;

    // Runs the parser after the previous context; the run's result, or 5000
    // when the run was suspended before it ended.
    virtual OdResBufPtr Start(CHmExecutionContext* previous, CHmExpressionParser* parser);
    // On the context's own fiber: gives control back until Resume. Elsewhere
    // only marks the context.
    virtual void Suspend();
    // Continues a suspended fiber until it suspends again or ends.
    virtual void Resume();
    virtual bool IsSuspended() const;
    // Whether Suspend would hand control back now: this context runs on its
    // own fiber, is the running one, and every event loop it started has
    // ended (a loop is never left open on a stack that stops).
    bool CanSuspend() const;
    // The parser running on top of this context; null when none.
    virtual CHmExpressionParser* GetCurrentParser() const = 0;
    // Runs the parser (taken over) to its end here; the run's result.
    virtual OdResBufPtr RunParser(CHmExpressionParser* parser) = 0;
    virtual int GetExecutionMode() const;
    virtual void SetExecutionMode(int mode);

    CHmExecutionContext* GetNextExecutionContext() const { return m_next; }
    // The context this one follows in the chain (the one whose run started
    // it, or the last one then); null for the root context.
    CHmExecutionContext* GetPreviousExecutionContext() const;
    void SetNextExecutionContext(CHmExecutionContext* next) { m_next = next; }
    // Resumes the contexts that follow this one, as long as one is
    // suspended there (each one resumed waits for its user or ends).
    void ResumeFollowing();

    // The running context: the newest one made and not yet destroyed, or the
    // one whose fiber runs.
    static CHmExecutionContext* GetActiveHmExecutionContext();
    static bool IsFibersEnabled();

private:
    struct Fiber;
    static void RunFiber(unsigned low, unsigned high);
    // Runs the fiber until it suspends or ends; deletes this context when it
    // ended (the caller must not touch it then).
    void SwitchIn();

    CHmExecutionContext* m_previousActive = nullptr;
    CHmExecutionContext* m_next = nullptr;
    bool m_suspended = false;
    int m_mode = kIdle;
    std::unique_ptr<Fiber> m_fiber;
};
