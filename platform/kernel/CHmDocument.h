#pragma once

// One open drawing as the modules see it: its number, its database, its file,
// its command context and script engine, and its windows. The document
// manager (CHmDocumentManager.h) owns the documents; others borrow them, or
// hold a reference while they must stay alive.

#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"

class CHmActionRecorder;
class CHmCommandContext;
class CHmScriptEngine;
class CHmUserIO;
class QWidget;

class CHmDocument : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(CHmDocument);

public:
    // Unique among the documents of a run; never reused.
    virtual int GetHmNumber() const = 0;
    // The document's drawing as a plain object (the database subsystem's
    // class is reached with a cast); null while it has none.
    virtual OdRxObject* GetHmDatabase() = 0;
    // The drawing's full file name; empty for a drawing never saved.
    virtual CHmString GetFileName() const = 0;
    // Never null for an open document.
    virtual CHmScriptEngine* GetHmScriptEngine() = 0;
    virtual CHmCommandContext* GetHmCommandContext() = 0;
    // The drawing widget and the document's window; null without a main window.
    virtual QWidget* GetWidget() = 0;
    virtual QWidget* GetDocumentWindowWidget() = 0;
    // The document's action recorder; null for a document without one.
    virtual CHmActionRecorder* GetHmActionRecorder() const { return nullptr; }
    // The document's user-input part; null for a document without one.
    virtual CHmUserIO* GetHmUserIO() const { return nullptr; }
};
typedef OdSmartPtr<CHmDocument> CHmDocumentPtr;
