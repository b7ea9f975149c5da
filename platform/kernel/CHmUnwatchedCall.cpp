/*
 * Keeps the running calls as a stack linked through m_outer, with g_innermost at its top.
 * Construction pushes and destruction pops, while TellInstead adds a text to the top call only.
 */
#include "kernel/CHmUnwatchedCall.h"

namespace {

CHmUnwatchedCall* g_innermost = nullptr;

// Message-box buttons (type bits 0..3) and the numeric answers.
enum
{
    kOk = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerIgnore = 5,
    kAnswerNo = 7,
};

} // namespace

CHmUnwatchedCall::CHmUnwatchedCall() : m_outer(g_innermost)
{
    g_innermost = this;
}

CHmUnwatchedCall::~CHmUnwatchedCall()
{
    // Calls must end in reverse order of construction, or this restores the wrong one.
    g_innermost = m_outer;
}

bool CHmUnwatchedCall::IsRunning()
{
    return g_innermost != nullptr;
}

int CHmUnwatchedCall::TellInstead(const QString& text, int type)
{
    if (g_innermost)
        g_innermost->m_told << text;
    // Only the low four bits choose the answer: type 0x24 becomes 4, so No (7).
    switch (type & 0xF) {
    case kOkCancel:
    case kYesNoCancel:
    case kRetryCancel: return kAnswerCancel;
    case kAbortRetryIgnore: return kAnswerIgnore;
    case kYesNo: return kAnswerNo;
    case kOk:
    default: return kAnswerOk;
    }
}

QString CHmUnwatchedCall::Told() const
{
    return m_told.join(QLatin1Char('\n'));
}
