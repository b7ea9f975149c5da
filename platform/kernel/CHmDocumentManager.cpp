/*
 * Supplies default bodies for the opening and creating overloads that take a code page or a
 * drawing name, forwarding them to the pure virtual entries that a concrete manager implements.
 * The error text ends in a local string, so a caller here learns of a failure from the null result
 * alone. A manager that needs the code page or the drawing name has to override these overloads.
 */
#include "kernel/CHmDocumentManager.h"

CHmDocumentManagerReactor::~CHmDocumentManagerReactor() = default;
CHmDocumentManager::~CHmDocumentManager() = default;

// A manager that knows only the older entries opens and creates through them.

CHmDocument* CHmDocumentManager::OpenDocumentFile(const CHmString& fileName, const OdCodePageId*, int32_t code,
                                                  const OdString& password)
{
    CHmOpenDocumentOptions options;
    options.requestCode = code;
    // Codes 0 to 3 are themselves the open flags: 3 gives recover plus read-only, while 32 gives
    // flags 0 and is recognised by requestCode.
    options.flags = (code >= kHmOpenPlain && code <= kHmOpenRecoverReadOnly) ? code : 0;
    CHmString error;
    return OpenDocumentFile(fileName, CHmString(password.qString()), options, error);
}

CHmDocument* CHmDocumentManager::OpenDocumentFile(const CHmString& fileName, const OdCodePageId*,
                                                  const CHmOpenDocumentOptions& options, const OdString& password)
{
    CHmString error;
    return OpenDocumentFile(fileName, CHmString(password.qString()), options, error);
}

CHmDocument* CHmDocumentManager::CreateNewDocument(const CHmString& templateName, int32_t code, const OdString&,
                                                   const CHmString&)
{
    CHmString fileName;
    CHmString error;
    return CreateNewDocument(templateName, int(code), fileName, error);
}

CHmDocument* CHmDocumentManager::CreateNewDocument(const CHmString& templateName,
                                                   const CHmNewDocumentOptions& options, const OdString&,
                                                   const CHmString&)
{
    CHmString fileName;
    CHmString error;
    return CreateNewDocument(templateName, int(options.units), fileName, error);
}
