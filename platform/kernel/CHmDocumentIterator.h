#pragma once

// A walk over the open documents, handed out by the document manager. The
// walk stays valid while documents are opened and closed during it: a
// document closed meanwhile is skipped (the walk goes on after it when it was
// the current one), and a document opened meanwhile is met at the end.

#include "drawing/OdRxObject.h"

class CHmDocument;

class CHmDocumentIterator : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(CHmDocumentIterator);

public:
    // True past the last open document.
    virtual bool Done() = 0;
    // Nothing once done.
    virtual void Next() = 0;
    // Null once done.
    virtual CHmDocument* GetHmDocument() = 0;
    // The first entry that is this document, from the start; done when none.
    virtual void Seek(const CHmDocument* document) = 0;
    // The first open document (done when there is none).
    virtual void Start() = 0;
};
typedef OdSmartPtr<CHmDocumentIterator> CHmDocumentIteratorPtr;
