/*
 * Builds OdResBuf chains from C-style argument lists and passes them to whichever command executor
 * is installed. The executor is a process-wide pointer, and until one is set every request answers
 * with an error item. A second process-wide hook holds the function that loads a document's LISP
 * applications. Small helpers recognise error items and non-finite numbers in the answers.
 */
#include "kernel/HmCommandExecution.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"

#include <atomic>
#include <cmath>

namespace {

// The pointer is not owned here. Whoever installs an executor must keep it alive while calls may
// use it, and install null or another one before destroying it.
std::atomic<CHmCommandExecutor*> g_executor{nullptr};

// Takes the list by reference so that each va_arg moves the caller's position on to the next type
// code.
OdResBufPtr ItemFor(int type, va_list& values)
{
    switch (type) {
    case OdResBuf::kRtText:
    case OdResBuf::kRtString: {
        const OdChar* text = va_arg(values, const OdChar*);
        return OdResBuf::newRb(type, text ? OdString(text) : OdString());
    }
    case OdResBuf::kRtInt16:
        // Variadic arguments narrower than int arrive promoted to int, so the value is read as int
        // and then narrowed.
        return OdResBuf::newRb(type, OdInt16(va_arg(values, int)));
    case OdResBuf::kRtInt32:
        return OdResBuf::newRb(type, OdInt32(va_arg(values, int)));
    case OdResBuf::kRtDouble:
    case OdResBuf::kRtAngle:
        return OdResBuf::newRb(type, va_arg(values, double));
    case OdResBuf::kRtPoint2d:
    case OdResBuf::kRtPoint3d: {
        // Points are passed by address, and a 2-D item also expects an OdGePoint3d. A null pointer
        // gives a default point.
        const OdGePoint3d* point = va_arg(values, const OdGePoint3d*);
        return OdResBuf::newRb(type, point ? *point : OdGePoint3d());
    }
    case OdResBuf::kRtEntName: {
        const OdDbObjectId* id = va_arg(values, const OdDbObjectId*);
        return OdResBuf::newRb(type, id ? *id : OdDbObjectId());
    }
    case OdResBuf::kRtPickSet: {
        OdResBufPtr item = OdResBuf::newRb(type);
        item->setPickSet(va_arg(values, const OdRxObject*));
        return item;
    }
    default:
        // No argument is consumed here, so such a code must be passed without a value. Otherwise
        // the value would be taken for the next type code.
        return OdResBuf::newRb(type);
    }
}

} // namespace

CHmCommandExecutor::~CHmCommandExecutor() = default;

namespace {

std::function<void(CHmDocument*)>& LispApplicationsLoader()
{
    // Built on first use, so a loader can be set even during static initialisation of another
    // source file.
    static std::function<void(CHmDocument*)> loader;
    return loader;
}

} // namespace

void SetHmLispApplicationsLoader(std::function<void(CHmDocument*)> loader)
{
    LispApplicationsLoader() = std::move(loader);
}

void HmLoadDocumentLispApplications(CHmDocument* document)
{
    // A copy: loading may run commands that set another loader.
    const std::function<void(CHmDocument*)> loader = LispApplicationsLoader();
    if (loader && document)
        loader(document);
}

void SetHmCommandExecutor(CHmCommandExecutor* executor)
{
    g_executor.store(executor);
}

CHmCommandExecutor* GetHmCommandExecutor()
{
    return g_executor.load();
}

OdResBufPtr BuildResBufList(int firstType, ...)
{
    va_list values;
    va_start(values, firstType);
    OdResBufPtr chain = BuildResBufListV(firstType, values);
    va_end(values);
    return chain;
}

OdResBufPtr BuildResBufListV(int firstType, va_list values)
{
    va_list copy;
    // ItemFor needs a true va_list to bind its reference to. Where va_list is an array type, the
    // parameter has decayed to a pointer, and only this local copy qualifies.
    va_copy(copy, values);
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    // The list ends at 0 or kRtNone, and the caller must supply one of them. For example kRtInt16,
    // 5, kRtDouble, 2.0, 0 gives two items, while a terminator in first place gives a null chain.
    for (int type = firstType; type != 0 && type != OdResBuf::kRtNone; type = va_arg(copy, int)) {
        OdResBufPtr item = ItemFor(type, copy);
        if (tail)
            tail = tail->setNext(item.get());
        else {
            head = item;
            tail = head.get();
        }
    }
    va_end(copy);
    return head;
}

OdResBufPtr& ExecuteResBufList(OdResBufPtr& result, bool commandParser, CHmDocument* document,
                               const CHmSystemServices::CHmExpressionParserData* options,
                               OdResBuf* request)
{
    // Fetched once, so the null test and the call use the same executor even if another is
    // installed in between.
    CHmCommandExecutor* executor = GetHmCommandExecutor();
    result = executor ? executor->ExecuteResBufList(commandParser, document, options, request)
                      : HmErrorResult();
    return result;
}

OdResBufPtr& ExecuteCommandList(OdResBufPtr& result, bool commandParser, CHmDocument* document,
                                const CHmSystemServices::CHmExpressionParserData* options,
                                int firstType, ...)
{
    va_list values;
    va_start(values, firstType);
    OdResBufPtr request = BuildResBufListV(firstType, values);
    va_end(values);
    // The request stays referenced by the local pointer for the whole call; an executor that needs
    // it afterwards must hold its own reference.
    return ExecuteResBufList(result, commandParser, document, options, request.get());
}

OdResBufPtr HmErrorResult()
{
    return OdResBuf::newRb(OdResBuf::kRtError);
}

bool HmIsErrorResult(const OdResBuf* result)
{
    // A null result does not count as an error, and only the first item is examined.
    return result && result->restype() == OdResBuf::kRtError;
}

bool HmIsNonFiniteAnswer(const OdResBuf* answer)
{
    // Only this item is tested, not those chained after it. Both NaN and the infinities count as
    // non-finite.
    if (!answer)
        return false;
    switch (answer->restype()) {
    case OdResBuf::kRtDouble:
    case OdResBuf::kRtAngle: return !std::isfinite(answer->getDouble());
    case OdResBuf::kRtPoint2d:
    case OdResBuf::kRtPoint3d: {
        const OdGePoint3d point = answer->getPoint3d();
        return !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z);
    }
    default: return false;
    }
}
