#pragma once

// The open documents: which one is current, opening and creating drawings,
// closing them, and the reactors that hear documents come and go.

#include "kernel/CHmString.h"

#include <cstdint>

class CHmDocument;
class OdRxObject;

// How OpenDocumentFile opens a file; the start-up and the hand-over of a
// second start use the defaults.
struct CHmOpenDocumentOptions
{
    int32_t requestCode = 32;
    int32_t flags = 0;
    CHmDocument* document = nullptr;
    int32_t documentNumber = -1;
    int32_t value = 0;
};

// Every notification does nothing unless overridden.
class CHmDocumentManagerReactor
{
public:
    virtual ~CHmDocumentManagerReactor();
    virtual void DocumentCreated(CHmDocument* /*document*/) {}
    virtual void DocumentToBeDestroyed(CHmDocument* /*document*/) {}
    // The document is gone: its pointer only identifies it.
    virtual void DocumentDestroyed(const CHmDocument* /*document*/, const CHmString& /*fileName*/) {}
};

class CHmDocumentManager
{
public:
    virtual ~CHmDocumentManager();

    // Null when no document is open.
    virtual CHmDocument* GetCurrentDocument() = 0;
    // Callers that walk the documents ask for the count again after each step.
    virtual uint16_t GetDocumentCount() = 0;
    // Null outside 0..count-1.
    virtual CHmDocument* GetDocumentAt(uint16_t index) = 0;
    virtual CHmDocument* FindDocumentByDatabase(const OdRxObject* database) = 0;
    virtual CHmDocument* FindDocumentByNumber(int number) = 0;
    // True when the document is one of the open documents.
    virtual bool IsOpen(const CHmDocument* document) = 0;
    virtual void ActivateDocument(CHmDocument* document) = 0;

    // Opens a drawing file in a new document; null when nothing was opened
    // (the reason in error, already reported to the user).
    virtual CHmDocument* OpenDocumentFile(const CHmString& fileName, const CHmString& password,
                                          const CHmOpenDocumentOptions& options, CHmString& error) = 0;
    // A new document from the template (empty: the default new drawing).
    virtual CHmDocument* CreateNewDocument(const CHmString& templateName, int flags,
                                           CHmString& fileName, CHmString& error) = 0;
    virtual void CloseDocument(CHmDocument* document) = 0;
    // Last opened first.
    virtual void CloseAllDocuments() = 0;
    // Every open document's idle step.
    virtual void OnIdle() = 0;

    // Reactors are not owned; one added twice is told once.
    virtual void AddReactor(CHmDocumentManagerReactor* reactor) = 0;
    virtual void RemoveReactor(CHmDocumentManagerReactor* reactor) = 0;
};
