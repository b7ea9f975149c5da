#pragma once

// What the add-on application registry asks of the rest of the program:
// documents and their add-on interface, the support-file search, the start-up
// switches' script, command execution and the customization groups. The
// registry sits below the documents and the command processing, so it reaches
// them only through this interface, which the system services implement.
//
// Every operation answers as a program without documents, add-on interface
// or support files would: nothing is found, nothing is loaded, nothing runs.

#include "kernel/CHmString.h"

#include <vector>

class CHmDocument;
class OdRxModule;
class OdRxObject;

class CHmApplicationRegistryHost
{
public:
    // Result codes of the add-on interface.
    enum { kAddOnOk = 5100, kAddOnError = -5001 };
    // The add-on interface's error number for a DLL that was not loaded.
    enum { kErrnoNotLoaded = 51 };
    // Messages sent to the loaded add-on applications around a document's end.
    enum { kMessageDocumentToBeDestroyed = 6, kMessageDocumentDestroyed = 7 };
    // The kernel's module events that the registry fires.
    enum { kModuleLoaded = 1, kModuleUnloading = 2, kModuleInitialised = 3 };

    virtual ~CHmApplicationRegistryHost() = default;

    // ---- documents ----
    virtual CHmDocument* GetActiveDocument() { return nullptr; }
    // The open documents in the document manager's order.
    virtual std::vector<CHmDocument*> GetOpenDocuments() { return {}; }
    // The document's drawing database; null while it has none.
    virtual OdRxObject* GetDatabase(CHmDocument* /*document*/) { return nullptr; }
    // The drawing's full file name (its file facts).
    virtual CHmString GetDrawingFileName(CHmDocument* /*document*/) { return CHmString(); }
    // The per-drawing variables LSPALOAD and ERRNO.
    virtual CHmString GetLspaload(CHmDocument* /*document*/) { return CHmString(); }
    virtual int GetErrno(CHmDocument* /*document*/) { return 0; }
    // Tells the document's LISP engine, when it has one, that its start-up
    // loading begins.
    virtual void BeginLispDocumentLoading(CHmDocument* /*document*/) {}

    // ---- the document's add-on interface ----
    virtual bool HasAddOnInterface(CHmDocument* /*document*/) { return false; }
    // True when the interface is bound to a drawing database.
    virtual bool AddOnInterfaceHasDatabase(CHmDocument* /*document*/) { return false; }
    // Each answers kAddOnOk on success.
    virtual int LoadLisp(CHmDocument* /*document*/, const CHmString& /*file*/) { return kAddOnError; }
    virtual int LoadAddOn(CHmDocument* /*document*/, const CHmString& /*file*/) { return kAddOnError; }
    virtual int UnloadAddOn(CHmDocument* /*document*/, const CHmString& /*file*/) { return kAddOnError; }
    // Evaluates LISP source text in the document and frees the result.
    virtual int EvalLisp(CHmDocument* /*document*/, const CHmString& /*source*/) { return kAddOnError; }
    // Sends an application message to the loaded add-on applications through
    // the document's add-on interface; a null document (one already gone)
    // leaves the choice of interface to the host.
    virtual void NotifyApps(CHmDocument* /*document*/, int /*code*/, const CHmString& /*text*/) {}

    // ---- services ----
    // The full path of a support file, or empty text. The registry never asks
    // for a name that is a URL, so nothing is downloaded on its behalf.
    virtual CHmString FindFile(const CHmString& /*name*/, OdRxObject* /*database*/) { return CHmString(); }
    // The script file of the start-up switches, cleared as it is taken so that
    // only one document runs it.
    virtual CHmString TakeStartupScript() { return CHmString(); }
    // Runs one line of typed input for the document being initialised (the
    // active one) with system and command output suppressed.
    virtual void ExecuteString(CHmDocument* /*document*/, const CHmString& /*text*/) {}
    // The customization files of the user-interface manager's groups, in the
    // order of its group iterator.
    virtual std::vector<CHmString> GetMenuGroupFiles() { return {}; }
    // The program name reported by the host-application services.
    virtual CHmString GetProgramName() { return CHmString("Orlix"); }
    virtual void FireModuleEvent(int /*event*/, OdRxModule* /*module*/) {}
};
