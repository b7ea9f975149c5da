#include "kernel/CHmExpressionParser.h"

#include <QThread>

#include <cstdint>
#include <exception>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

// The address sanitizer is told of every switch between stacks, or it takes
// the fiber's frames for overflows of the thread's stack.
#if defined(__SANITIZE_ADDRESS__)
#define HM_FIBER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_FIBER_SANITIZER 1
#endif
#endif
#ifdef HM_FIBER_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Before control leaves the stack it runs on for the stack at bottom; a
// stack that will never run again gives no save.
inline void LeaveStack(void** save, const void* bottom, std::size_t size)
{
#ifdef HM_FIBER_SANITIZER
    __sanitizer_start_switch_fiber(save, bottom, size);
#else
    (void)save;
    (void)bottom;
    (void)size;
#endif
}

// Once control has arrived: the stack it came from goes to from/fromSize.
inline void ArriveOnStack(void* save, const void** from, std::size_t* fromSize)
{
#ifdef HM_FIBER_SANITIZER
    __sanitizer_finish_switch_fiber(save, from, fromSize);
#else
    (void)save;
    (void)from;
    (void)fromSize;
#endif
}

} // namespace

namespace {

CHmExpressionParser* g_staticParser = nullptr;
CHmExecutionContext* g_activeContext = nullptr;
std::uint64_t g_lastSerial = 0;

bool IsBlank(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

bool IsLineBreak(QChar ch)
{
    return ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
}

// A macro symbol at the position: its length (1 for ";" and "\", 2 for "^x"),
// 0 when none.
int MacroSymbolAt(const QString& text, int at)
{
    const QChar ch = text.at(at);
    if (ch == QLatin1Char(';') || ch == QLatin1Char('\\'))
        return 1;
    if (ch == QLatin1Char('^') && at + 1 < text.size())
        return 2;
    return 0;
}

bool IsEnd(const OdResBuf* item)
{
    return !item || item->restype() == OdResBuf::kRtNone;
}

} // namespace

CHmExpressionParser::CHmExpressionParser(CHmDocument* document, OdResBuf* request)
    : m_document(document), m_current(request), m_serial(++g_lastSerial)
{
}

CHmExpressionParser::~CHmExpressionParser()
{
    if (g_staticParser == this)
        g_staticParser = nullptr;
    delete m_next;
}

bool CHmExpressionParser::PrepareStringToParse(CHmString&)
{
    return false;
}

CHmString CHmExpressionParser::ParseNextToken(CHmString& text, OdResBufPtr& token)
{
    const CHmString cut = ExtractToken(text, IsWhiteSpaceIgnored(), IsMacroSymbolsIgnored(), IsDoubleQuotesIgnored(),
                                       true, IsLISPIgnored());
    token = OdResBuf::newRb(OdResBuf::kRtString, cut.toOdString());
    return cut;
}

bool CHmExpressionParser::IsEmpty() const
{
    return m_front.empty() && IsEnd(m_current.get());
}

void CHmExpressionParser::Advance()
{
    m_current = m_current->next();
    ++m_currentItem;
    m_rest.clear();
    m_restTaken = false;
}

bool CHmExpressionParser::GetToken(OdResBufPtr& token)
{
    if (!m_front.empty()) {
        token = m_front.front();
        m_front.pop_front();
        m_tokenItem = -1;
        return true;
    }
    if (IsEnd(m_current.get()))
        return false;
    m_tokenItem = m_currentItem;
    if (m_current->restype() != OdResBuf::kRtText) {
        token = OdResBuf::newRb(m_current->restype());
        token->copyFrom(m_current.get());
        token->setNext(nullptr);
        Advance();
        return true;
    }
    if (!m_restTaken) {
        CHmString text(m_current->getString());
        PrepareStringToParse(text);
        m_rest = text.qstring();
        m_restTaken = true;
        if (m_rest.isEmpty()) {
            // An empty line is Enter.
            token = OdResBuf::newRb(OdResBuf::kRtString, OdString());
            Advance();
            return true;
        }
    }
    CHmString rest(m_rest);
    ParseNextToken(rest, token);
    m_rest = rest.qstring();
    if (m_rest.isEmpty())
        Advance();
    return true;
}

bool CHmExpressionParser::GetLineToken(OdResBufPtr& token)
{
    if (!m_front.empty() || IsEnd(m_current.get()) || m_current->restype() != OdResBuf::kRtText)
        return false;
    m_tokenItem = m_currentItem;
    const QString text = m_restTaken ? m_rest : m_current->getString().qString();
    const int lineEnd = int(text.indexOf(QLatin1Char('\n')));
    QString line = lineEnd < 0 ? text : text.left(lineEnd);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    token = OdResBuf::newRb(OdResBuf::kRtString, OdString(line));
    m_rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    m_restTaken = true;
    if (m_rest.isEmpty())
        Advance();
    return true;
}

void CHmExpressionParser::PushFront(OdResBuf* item)
{
    if (item)
        m_front.push_front(OdResBufPtr(item));
}

CHmString CHmExpressionParser::ExtractToken(CHmString& text, bool whiteSpaceIgnored, bool macroSymbolsIgnored,
                                            bool doubleQuotesIgnored, bool consume, bool lispIgnored)
{
    const QString& all = text.qstring();
    const int size = int(all.size());
    int at = 0;
    int end = 0;
    if (!macroSymbolsIgnored && size > 0 && MacroSymbolAt(all, 0) > 0) {
        end = MacroSymbolAt(all, 0);
        at = end;
    } else {
        bool quoted = false;
        int depth = 0;
        const bool lisp = !lispIgnored && size > 0 && all.at(0) == QLatin1Char('(');
        for (; at < size; ++at) {
            const QChar ch = all.at(at);
            // A quote opens a quoted text where the token begins (or a
            // string inside a LISP expression); further in, unless it closes
            // one, it is an inch or second mark: 1'6", 12d34'56".
            if (ch == QLatin1Char('"') && !doubleQuotesIgnored && (quoted || lisp || at == 0)) {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                continue;
            if (lisp && ch == QLatin1Char('(')) {
                ++depth;
                continue;
            }
            if (lisp && ch == QLatin1Char(')')) {
                if (depth > 0)
                    --depth;
                continue;
            }
            if (depth > 0)
                continue;
            if (IsLineBreak(ch) || (!whiteSpaceIgnored && IsBlank(ch)))
                break;
            if (!macroSymbolsIgnored && MacroSymbolAt(all, at) > 0)
                break;
        }
        end = at;
        // The blank or line break that ends the token goes with it ("\r\n" as one).
        if (at < size && (IsLineBreak(all.at(at)) || IsBlank(all.at(at)))) {
            if (all.at(at) == QLatin1Char('\r') && at + 1 < size && all.at(at + 1) == QLatin1Char('\n'))
                ++at;
            ++at;
        }
    }
    const CHmString token(all.left(end));
    if (consume)
        text = CHmString(all.mid(at));
    return token;
}

OdResBufPtr CHmExpressionParser::GetBuffer() const
{
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    auto append = [&](const OdResBufPtr& item) {
        if (tail)
            tail = tail->setNext(item.get());
        else {
            head = item;
            tail = head.get();
        }
    };
    for (const OdResBufPtr& item : m_front) {
        OdResBufPtr copy = OdResBuf::newRb(item->restype());
        copy->copyFrom(item.get());
        copy->setNext(nullptr);
        append(copy);
    }
    if (IsEnd(m_current.get()))
        return head;
    OdResBufPtr rest = m_current->copyChain();
    if (m_restTaken)
        rest->setString(OdString(m_rest));
    append(rest);
    return head;
}

void CHmExpressionParser::SetBuffer(OdResBuf* request)
{
    m_front.clear();
    m_current = request;
    m_rest.clear();
    m_restTaken = false;
    m_currentItem = 0;
}

void CHmExpressionParser::ClearBuffer()
{
    SetBuffer(nullptr);
}

void CHmExpressionParser::SetNextParser(CHmExpressionParser* parser)
{
    if (parser == m_next)
        return;
    if (m_next && parser) {
        // Chained behind the last one: requests keep their order.
        m_next->SetNextParser(parser);
        return;
    }
    delete m_next;
    m_next = parser;
}

void CHmExpressionParser::SetStaticExpressionParser(CHmExpressionParser* parser)
{
    g_staticParser = parser;
}

CHmExpressionParser* CHmExpressionParser::GetStaticExpressionParser()
{
    return g_staticParser;
}

// ---- execution context ----------------------------------------------------------------------

// A fiber: a stack of its own and the two places control switches between,
// the fiber's own and that of whoever switched in last.
struct CHmExecutionContext::Fiber
{
    ucontext_t own{};
    ucontext_t caller{};
    void* stack = nullptr;
    std::size_t size = 0;
    // The context this one follows in the chain.
    CHmExecutionContext* previous = nullptr;
    // Until the fiber takes it.
    CHmExpressionParser* parser = nullptr;
    OdResBufPtr result;
    std::exception_ptr error;
    CHmExecutionContext* resumerActive = nullptr;
    int loopLevel = 0;
    bool running = false;
    bool ended = false;
    // The stack control came from at the last switch into the fiber, and
    // what the sanitizer keeps of the stack left (only its builds use them).
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
    void* callerSave = nullptr;
    void* ownSave = nullptr;

    ~Fiber()
    {
        if (stack)
            munmap(stack, size);
    }
};

namespace {

// Room for a command's own dialogs and drawing; pages are taken only as used.
constexpr std::size_t kFiberStackSize = std::size_t(16) << 20;

} // namespace

CHmExecutionContext::CHmExecutionContext() : m_previousActive(g_activeContext)
{
    g_activeContext = this;
}

CHmExecutionContext::~CHmExecutionContext()
{
    if (g_activeContext == this)
        g_activeContext = m_previousActive;
}

bool CHmExecutionContext::IsFibersEnabled()
{
    return true;
}

OdResBufPtr CHmExecutionContext::Start(CHmExecutionContext* previous, CHmExpressionParser* parser)
{
    // Made for this start: it becomes the running context only while its
    // fiber runs.
    if (g_activeContext == this)
        g_activeContext = m_previousActive;
    m_previousActive = nullptr;

    auto fiber = std::make_unique<Fiber>();
    fiber->size = kFiberStackSize;
    fiber->stack = mmap(nullptr, fiber->size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    const long page = sysconf(_SC_PAGESIZE);
    if (fiber->stack == MAP_FAILED)
        fiber->stack = nullptr;
    if (!fiber->stack || getcontext(&fiber->own) != 0) {
        // No stack to be had: the parser runs where the caller runs.
        std::unique_ptr<CHmExecutionContext> self(this);
        return previous ? previous->RunParser(parser) : OdResBuf::newRb(OdResBuf::kRtError);
    }
    // A stack that overflows faults on its guard page instead of writing
    // into whatever lies below it.
    if (page > 0)
        mprotect(fiber->stack, std::size_t(page), PROT_NONE);
    fiber->own.uc_stack.ss_sp = fiber->stack;
    fiber->own.uc_stack.ss_size = fiber->size;
    fiber->own.uc_link = nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    makecontext(&fiber->own, reinterpret_cast<void (*)()>(&CHmExecutionContext::RunFiber), 2,
                unsigned(address & 0xffffffffu), unsigned(std::uint64_t(address) >> 32));
    fiber->parser = parser;
    // The newest context goes last in the chain: requests for a waiting
    // document go to the last suspended one.
    CHmExecutionContext* last = previous;
    while (last && last->m_next)
        last = last->m_next;
    fiber->previous = last;
    if (last)
        last->m_next = this;
    m_fiber = std::move(fiber);

    SwitchIn();
    if (!m_fiber->ended)
        return OdResBuf::newRb(OdResBuf::kRtNone);
    OdResBufPtr result = m_fiber->result;
    std::exception_ptr error = m_fiber->error;
    delete this;
    if (error)
        std::rethrow_exception(error);
    return result;
}

void CHmExecutionContext::RunFiber(unsigned low, unsigned high)
{
    auto* self = reinterpret_cast<CHmExecutionContext*>(std::uintptr_t(low) | (std::uintptr_t(high) << 32));
    Fiber& fiber = *self->m_fiber;
    ArriveOnStack(nullptr, &fiber.callerBottom, &fiber.callerSize);
    {
        // Nothing unwinds past this frame: there is no caller below it.
        try {
            fiber.result = self->RunParser(std::exchange(fiber.parser, nullptr));
        } catch (...) {
            fiber.error = std::current_exception();
        }
    }
    fiber.ended = true;
    // Out of the chain: the context before it is followed by the one after.
    if (fiber.previous && fiber.previous->m_next == self)
        fiber.previous->m_next = self->m_next;
    if (self->m_next && self->m_next->m_fiber)
        self->m_next->m_fiber->previous = fiber.previous;
    self->m_next = nullptr;
    LeaveStack(nullptr, fiber.callerBottom, fiber.callerSize);
    setcontext(&fiber.caller);
}

void CHmExecutionContext::SwitchIn()
{
    Fiber& fiber = *m_fiber;
    m_suspended = false;
    fiber.resumerActive = g_activeContext;
    g_activeContext = this;
    fiber.loopLevel = QThread::currentThread()->loopLevel();
    fiber.running = true;
    LeaveStack(&fiber.callerSave, fiber.stack, fiber.size);
    swapcontext(&fiber.caller, &fiber.own);
    ArriveOnStack(fiber.callerSave, nullptr, nullptr);
    fiber.running = false;
    g_activeContext = fiber.resumerActive;
}

CHmExecutionContext* CHmExecutionContext::GetPreviousExecutionContext() const
{
    return m_fiber ? m_fiber->previous : nullptr;
}

bool CHmExecutionContext::CanSuspend() const
{
    return m_fiber && m_fiber->running && !m_fiber->ended && g_activeContext == this
           && QThread::currentThread()->loopLevel() == m_fiber->loopLevel;
}

void CHmExecutionContext::Suspend()
{
    if (!CanSuspend()) {
        if (!m_fiber)
            m_suspended = true;
        return;
    }
    m_suspended = true;
    LeaveStack(&m_fiber->ownSave, m_fiber->callerBottom, m_fiber->callerSize);
    swapcontext(&m_fiber->own, &m_fiber->caller);
    ArriveOnStack(m_fiber->ownSave, &m_fiber->callerBottom, &m_fiber->callerSize);
    m_suspended = false;
}

void CHmExecutionContext::Resume()
{
    if (!m_fiber || m_fiber->running || m_fiber->ended || !m_suspended) {
        m_suspended = false;
        return;
    }
    SwitchIn();
    if (!m_fiber->ended)
        return;
    std::exception_ptr error = m_fiber->error;
    delete this;
    if (error)
        std::rethrow_exception(error);
}

void CHmExecutionContext::ResumeFollowing()
{
    // A context resumed here either waits for its user inside (and suspends
    // again at its next prompt) or ends and leaves the chain.
    while (CHmExecutionContext* next = m_next) {
        if (!next->IsSuspended())
            break;
        next->Resume();
    }
}

bool CHmExecutionContext::IsSuspended() const
{
    return m_suspended;
}

int CHmExecutionContext::GetExecutionMode() const
{
    return m_mode;
}

void CHmExecutionContext::SetExecutionMode(int mode)
{
    m_mode = mode;
}

CHmExecutionContext* CHmExecutionContext::GetActiveHmExecutionContext()
{
    return g_activeContext;
}
