/*
 * Runs a request as the one step of a one-item parser in the active execution context, or calls it
 * directly when there is no context. The parser refers to the request and to the code variable
 * without copying them, so RunParser has to be finished with both before HmRunUserRequest returns.
 */
#include "automation/HmUserRequest.h"

#include "drawing/OdResBuf.h"
#include "kernel/CHmExpressionParser.h"

namespace {

// A parser of one item whose step is the request.
class RequestParser : public CHmExpressionParser
{
public:
    RequestParser(CHmDocument* document, OdResBuf* item, const std::function<int()>& request, int& code)
        : CHmExpressionParser(document, item), m_request(request), m_code(code)
    {
    }
    void ProcessToken(OdResBuf*, OdResBufPtr& result) override
    {
        m_code = m_request();
        result = OdResBuf::newRb(OdResBuf::kRtNone);
    }

private:
    const std::function<int()>& m_request;
    int& m_code;
};

} // namespace

int HmRunUserRequest(CHmDocument* document, const std::function<int()>& request)
{
    CHmExecutionContext* context = CHmExecutionContext::GetActiveHmExecutionContext();
    if (!context)
        return request();
    constexpr int kNotRun = -5001;
    // Stays -5001 when RunParser returns without having run the step, so the caller can tell this
    // from an answer.
    int code = kNotRun;
    OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(0));
    context->RunParser(new RequestParser(document, item.get(), request, code));
    return code;
}
