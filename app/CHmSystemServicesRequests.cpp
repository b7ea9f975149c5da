// Command requests: run now in a document, or queued for the main window,
// which runs the first one once the event loop is free; the command
// processing runs the rest after each command.

#include "app/CHmSystemServicesImpl.h"

#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmCustomEvent.h"
#include "document/CHmDocumentManagerImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/HmCommandExecution.h"

#include <QCoreApplication>
#include <QWidget>

OdResBufPtr& CHmSystemServicesImpl::ExecuteRequest(OdResBufPtr& result, CHmDocument* document,
                                                   const CHmExpressionParserData* options, OdResBuf* request)
{
    CHmExpressionParserData defaults;
    if (!options) {
        defaults.reserved = true;
        options = &defaults;
    }
    OdResBufPtr held(request);
    return ExecuteResBufList(result, true, document, options, request);
}

OdResBufPtr& CHmSystemServicesImpl::ExecuteRequestInActiveDocument(OdResBufPtr& result,
                                                                   const CHmExpressionParserData* options,
                                                                   OdResBuf* request)
{
    return ExecuteRequest(result, m_documentManager->GetCurrentDocument(), options, request);
}

OdResBufPtr& CHmSystemServicesImpl::ExecuteRequestV(OdResBufPtr& result, const CHmExpressionParserData* options,
                                                    int firstType, va_list values)
{
    OdResBufPtr request = BuildResBufListV(firstType, values);
    return ExecuteRequestInActiveDocument(result, options, request.get());
}

OdResBufPtr& CHmSystemServicesImpl::ExecuteString(OdResBufPtr& result, const CHmString& text,
                                                  const CHmExpressionParserData* options)
{
    // With options the text is typed input; without, a menu macro.
    CHmExpressionParserData defaults;
    const bool commandParser = options != nullptr;
    if (!options)
        options = &defaults;
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtText, text.toOdString());
    return ExecuteResBufList(result, commandParser, m_documentManager->GetCurrentDocument(), options,
                             request.get());
}

void CHmSystemServicesImpl::PostRequest(OdResBuf* request)
{
    if (!request)
        return;
    // One wake-up per batch: only the request that finds the list empty
    // posts it, the others wait their turn behind it.
    if (!m_application.AppendPendingCommand(request))
        return;
    if (QWidget* widget = HmMainWindowWidget(this))
        QCoreApplication::postEvent(widget, new QEvent(QEvent::Type(kHmEventRunPendingRequest)));
}

void CHmSystemServicesImpl::PostRequestV(int firstType, va_list values)
{
    OdResBufPtr request = BuildResBufListV(firstType, values);
    PostRequest(request.get());
}
