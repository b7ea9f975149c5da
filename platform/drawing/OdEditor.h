#pragma once

// The drawing editor: the one event source of the application (odedEditor),
// the editor reactors that hear system-variable changes, modeless operations
// and quitting besides the drawing events, and the LISP-engine reactors.
//
// One registration with the editor delivers every kind of event a reactor
// implements: a reactor that is also an OdEdCommandStackReactor hears the
// command stack's events, one that is also an OdEdLispEngineReactor hears the
// LISP events, without registering anywhere else.

#include "drawing/OdRxEvent.h"

class OdEdCommandContext;

class OdEditorReactor : public OdRxEventReactor
{
    ODRX_DECLARE_MEMBERS(OdEditorReactor);

public:
    // database is null for an application-level variable.
    virtual void sysVarWillChange(OdDbDatabase* database, const OdString& name);
    virtual void sysVarChanged(OdDbDatabase* database, const OdString& name);

    // Work that changes drawings outside a command (a palette setting values).
    virtual void modelessOperationWillStart(const OdString& operation);
    virtual void modelessOperationEnded(const OdString& operation);

    virtual void beginQuit();
    virtual void quitAborted();
    virtual void quitWillStart();

    virtual void mainFrameMovedOrResized(bool moved);
};
typedef OdSmartPtr<OdEditorReactor> OdEditorReactorPtr;

class OdEdLispEngineReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdLispEngineReactor);

public:
    virtual void lispWillStart(OdEdCommandContext* context, const OdString& firstLine);
    virtual void lispEnded(OdEdCommandContext* context);
    virtual void lispCancelled(OdEdCommandContext* context);
};
typedef OdSmartPtr<OdEdLispEngineReactor> OdEdLispEngineReactorPtr;

// The library's editor. The application may register a subclass in its place
// (taking over the reactors with copyFrom); callers reach it through
// odedEditor() and cast it to this class.
class OdEditorImpl : public OdRxEventImpl
{
    ODRX_DECLARE_MEMBERS(OdEditorImpl);

public:
    // Editor reactors only.
    void FireSysVarWillChange(OdDbDatabase* database, const OdString& name);
    void FireSysVarChanged(OdDbDatabase* database, const OdString& name);
    void FireModelessOperationWillStart(const OdString& operation);
    void FireModelessOperationEnded(const OdString& operation);
    void FireBeginQuit();
    void FireQuitAborted();
    void FireQuitWillStart();
    void FireMainFrameMovedOrResized(bool moved);

    // LISP-engine reactors registered with the editor.
    void FireLispWillStart(OdEdCommandContext* context, const OdString& firstLine);
    void FireLispEnded(OdEdCommandContext* context);
    void FireLispCancelled(OdEdCommandContext* context);
};
typedef OdSmartPtr<OdEditorImpl> OdEditorImplPtr;

// The editor registered under "OdEditor" in the system registry, or null
// before odedInitialize.
OdRxEventPtr odedEditor();

// A drawing's header variable changes (its setter, or undo putting it back):
// the editor's reactors hear it besides the database's, as they hear the
// program's own variables. Nothing without an editor of this class.
void odedFireSysVarWillChange(OdDbDatabase* database, const OdString& name);
void odedFireSysVarChanged(OdDbDatabase* database, const OdString& name);

// Registers the run-time classes of the editor, the command stack and the user
// input interfaces, creates the library's editor (entered in the system
// registry under "OdEditor" and "OdRxEvent") and the command stack (under
// "OdEdCommandStack"). Calls nest: only the first initialises and only the
// matching last odedUninitialize removes everything again.
void odedInitialize();
void odedUninitialize();
