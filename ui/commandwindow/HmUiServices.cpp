/*
 * Casts the document's user-input object to the input-point manager; a document without one gives
 * null.
 */
#include "ui/commandwindow/HmUiServices.h"

#include "document/CHmDocumentImpl.h"
#include "render/CHmInputPointManager.h"

CHmInputPointManager* HmInputPointManager(CHmDocument* document)
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(document);
    return impl ? dynamic_cast<CHmInputPointManager*>(impl->GetHmUserIO()) : nullptr;
}
