#pragma once

// The open documents: which one is current, opening and creating drawings,
// closing them, and the reactors that hear documents come and go.
//
// Making a drawing takes two phases. The first call makes an empty document,
// adds it to the list and runs "._DOCINIT" in it; that command decides what
// to load and calls the manager back in the same document with the options
// record's code 43 (read the file) or 44 (make the new drawing). A bare code
// and an options record are two overloads: a code never doubles as an
// address.

#include "drawing/OdCodePage.h"
#include "drawing/OdString.h"
#include "kernel/CHmDocumentIterator.h"
#include "kernel/CHmString.h"

#include <cstdint>

class CHmDocument;
class OdRxObject;
class QWidget;

// Request codes of OpenDocumentFile and CreateNewDocument.
enum CHmDocumentRequest : int32_t
{
    // OpenDocumentFile: the code is the open flags.
    kHmOpenPlain = 0,
    kHmOpenRecover = 1,
    kHmOpenReadOnly = 2,
    kHmOpenRecoverReadOnly = 3,
    // OpenDocumentFile, short requests ("._DOCINIT" decides); the user
    // interface uses 32.
    kHmOpenShort = 32,
    kHmOpenShort34 = 34,
    kHmOpenShort35 = 35,
    kHmOpenShort36 = 36,
    // CreateNewDocument: the code is the units flag (0 metric, 1 imperial).
    kHmNewMetric = 0,
    kHmNewImperial = 1,
    // CreateNewDocument, short requests.
    kHmNewShort38 = 38,
    kHmNewShort40 = 40,
    // The request kinds that "._DOCINIT" receives for codes 0-3 of opening
    // and 0-1 of creating.
    kHmDocInitOpen = 41,
    kHmDocInitNew = 42,
    // The call-backs of "._DOCINIT".
    kHmDocInitReadFile = 43,
    kHmDocInitMakeNew = 44
};

// Open flags: bits of CHmOpenDocumentOptions::flags.
enum CHmOpenFlags : int32_t
{
    kHmOpenFlagRecover = 1,  // file type by content, recovery and audit
    kHmOpenFlagReadOnly = 2
};

// What OpenDocumentFile is asked to do; the user interface passes the
// defaults.
struct CHmOpenDocumentOptions
{
    int32_t requestCode = kHmOpenShort;
    int32_t flags = 0;
    // The document to read into (the call-back, code 43).
    CHmDocument* document = nullptr;
    // The number of the document that was active before, or -1.
    int32_t previousNumber = -1;
    // Passed on unchanged in the request list.
    int32_t value = 0;
};

// What CreateNewDocument is asked to do.
struct CHmNewDocumentOptions
{
    int32_t requestCode = kHmNewMetric;
    // 0 metric, 1 imperial, for a drawing made without template.
    int32_t units = 0;
    // The document to fill (the call-back, code 44).
    CHmDocument* document = nullptr;
    int32_t previousNumber = -1;
};

// Every notification does nothing unless overridden. The manager calls its
// reactors in registration order over the entries present when a
// notification starts; a reactor may add or remove reactors, and open,
// activate or close documents, from inside a notification.
class CHmDocumentManagerReactor
{
public:
    virtual ~CHmDocumentManagerReactor();
    // The document exists but has no number, no database and is not listed.
    virtual void DocumentCreateStarted(CHmDocument* /*document*/) {}
    // The document has its database.
    virtual void DocumentCreated(CHmDocument* /*document*/) {}
    virtual void DocumentToBeDestroyed(CHmDocument* /*document*/) {}
    // The document is closed and out of the list; its pointer only
    // identifies it.
    virtual void DocumentDestroyed(const CHmDocument* /*document*/, const CHmString& /*fileName*/) {}
    virtual void DatabaseAttached(CHmDocument* /*document*/) {}
    virtual void DatabaseDetached(CHmDocument* /*document*/) {}
    virtual void DocumentToBeActivated(CHmDocument* /*document*/) {}
    virtual void DocumentToBeDeactivated(CHmDocument* /*document*/) {}
    virtual void DocumentActivated(CHmDocument* /*document*/) {}
    virtual void DocumentCreateCanceled(CHmDocument* /*document*/) {}
    virtual void DocumentBecameCurrent(CHmDocument* /*document*/) {}
    // Declared for the modules; this program never sends it.
    virtual void DocumentActivationModified(bool /*activated*/) {}
    // Before a file is read; document is null, codePage 0 when none was
    // given.
    virtual void DocumentPreOpen(CHmDocument* /*document*/, const CHmString& /*fileName*/, int /*codePage*/,
                                 int /*openFlags*/)
    {
    }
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
    // The first document whose drawing has that file; null when none.
    virtual CHmDocument* FindDocumentByFileName(const CHmString& /*fileName*/) { return nullptr; }
    // True when the document is one of the open documents.
    virtual bool IsOpen(const CHmDocument* document) = 0;
    // A new walk over the open documents, at the first one; null where the
    // manager offers none.
    virtual CHmDocumentIteratorPtr NewIterator() { return CHmDocumentIteratorPtr(); }
    virtual void ActivateDocument(CHmDocument* document) = 0;
    // Makes an open document current; returns the document current before
    // (unchanged, and nothing told, for a document that is not open).
    virtual CHmDocument* SetCurrentDocument(CHmDocument* document)
    {
        CHmDocument* before = GetCurrentDocument();
        ActivateDocument(document);
        return before;
    }
    // The same, naming the document by its document window.
    virtual CHmDocument* SetCurrentDocumentByWindow(QWidget* /*window*/) { return GetCurrentDocument(); }

    // Opens a drawing file. code is a request code (CHmDocumentRequest);
    // codePage may be null. The document, or null when nothing was opened
    // (the user has been told why). The document comes back before its
    // drawing is read when "._DOCINIT" had to wait for the command line.
    virtual CHmDocument* OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage, int32_t code,
                                          const OdString& password);
    virtual CHmDocument* OpenDocumentFile(const CHmString& fileName, const OdCodePageId* codePage,
                                          const CHmOpenDocumentOptions& options, const OdString& password);
    // A new drawing. An empty template name: none; an empty drawing name:
    // an automatic one.
    virtual CHmDocument* CreateNewDocument(const CHmString& templateName, int32_t code, const OdString& password,
                                           const CHmString& drawingName);
    virtual CHmDocument* CreateNewDocument(const CHmString& templateName, const CHmNewDocumentOptions& options,
                                           const OdString& password, const CHmString& drawingName);

    // The older entries of start-up, the main window and the add-on
    // interface. Opens a drawing file in a new document; null when nothing
    // was opened (the reason in error, already reported to the user).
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
