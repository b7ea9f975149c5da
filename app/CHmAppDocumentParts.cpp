/*
 * Makes the script engine, add-on interface, window and display device of a document, each as a
 * new object handed to the caller. The device alone depends on what the document already has: its
 * database must be there, while the window is looked up only when the device passes a view on.
 */
#include "app/CHmAppDocumentParts.h"

#include "api/CZEBWrapper.h"
#include "app/CHmScriptEngineImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "render/CHmViewDisplayDevice.h"
#include "ui/CHmDocumentWindowImpl.h"

// ---- factory --------------------------------------------------------------------------------

std::unique_ptr<CHmScriptEngine> CHmAppDocumentPartsFactory::CreateScriptEngine(CHmDocument& document)
{
    return std::make_unique<CHmScriptEngineImpl>(document);
}

std::unique_ptr<CHmAddOnWrapper> CHmAppDocumentPartsFactory::CreateAddOnWrapper(CHmDocument&)
{
    return std::make_unique<CZEBWrapper>();
}

CHmDocumentWindowPtr CHmAppDocumentPartsFactory::CreateDocumentWindow(CHmDocument& document)
{
    return CHmDocumentWindowPtr(new CHmDocumentWindowImpl(document));
}

std::unique_ptr<CHmDisplayDevice> CHmAppDocumentPartsFactory::CreateDisplayDevice(CHmDocument& document)
{
    OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document.GetHmDatabase());
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&document);
    // Without a library database there is nothing to draw. The callback below keeps impl as a
    // plain pointer, so the document must outlive the device.
    if (!db || !impl)
        return nullptr;
    // The window may go before the device: ask for it by the document each time.
    return std::make_unique<CHmViewDisplayDevice>(db, [impl](CHmViewWidget* view) {
        if (auto* window = dynamic_cast<CHmDocumentWindowImpl*>(impl->GetHmDocumentWindow()))
            window->SetDrawingView(view);
    });
}
