/*
 * Keeps the process-wide pointer to the registered services and the non-abstract parts of their
 * base class. The variadic request calls only gather their arguments and forward them to the
 * virtual va_list forms, which do the work. Finding the active document goes from that pointer
 * through the document manager, and yields null when either is null.
 */
#include "kernel/CHmSystemServices.h"

#include "kernel/CHmDocumentManager.h"

#include "drawing/OdGiRasterImage.h"

#include <atomic>

namespace {

// Atomic for the pointer alone; registering takes no ownership of the object.
std::atomic<CHmSystemServices*> g_services{nullptr};

} // namespace

CHmSystemServices::~CHmSystemServices() = default;

OdSmartPtr<OdGiRasterImage> CHmSystemServices::GetRasterServices()
{
    return OdSmartPtr<OdGiRasterImage>();
}

OdResBufPtr& CHmSystemServices::ExecuteRequestList(OdResBufPtr& result,
                                                   const CHmExpressionParserData* options,
                                                   int firstType, ...)
{
    va_list values;
    va_start(values, firstType);
    ExecuteRequestV(result, options, firstType, values);
    // Must end the list in the function that started it.
    va_end(values);
    return result;
}

void CHmSystemServices::PostRequestList(int firstType, ...)
{
    va_list values;
    va_start(values, firstType);
    PostRequestV(firstType, values);
    va_end(values);
}

CHmSystemServices* GetHmSystemServices()
{
    return g_services.load();
}

void SetHmSystemServices(CHmSystemServices* services)
{
    g_services.store(services);
}

CHmDocument* HmActiveDocument()
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return nullptr;
    CHmDocumentManager* manager = services->GetDocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}
