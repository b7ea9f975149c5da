#pragma once

// The user interface's two editor reactors, alive for the run once the
// drawing library is up: the editor reactor keeps the interface in step with
// commands, saves, drawing attachments, LISP evaluations and system
// variables (the window title after a save, the language, the tool-bar lock,
// a redraw after each command, ORTHOMODE reported to the main window as event
// 1257, the add-on modules told of saves and attachments, their undo grouping
// reset by each LISP evaluation); the grip-update reactor empties the
// pick-first selection after top-level commands, but for the commands that
// LISP defined.

#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEditor.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmEditor.h"

class CHmDocument;
class OdEdCommandContext;

class CHmEditorReactorImpl : public CHmEditorReactor, public OdEdCommandStackReactor, public OdEdLispEngineReactor
{
public:
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    // Application messages to the add-on applications around a save and an
    // attachment of a drawing.
    enum
    {
        kAppMessageBeginSave = 4,
        kAppMessageSaveComplete = 5,
        kAppMessageBeginAttach = 15,
        kAppMessageEndAttach = 16
    };

    void beginAttach(OdDbDatabase* to, const OdString& fileName, OdDbDatabase* from) override;
    void abortAttach(OdDbDatabase* from) override;
    void endAttach(OdDbDatabase* to) override;
    void lispWillStart(OdEdCommandContext* context, const OdString& firstLine) override;
    void lispEnded(OdEdCommandContext* context) override;
    void lispCancelled(OdEdCommandContext* context) override;

    void sysVarChanged(OdDbDatabase* database, const OdString& name) override;
    // Each drawing has inference points from when it is made until it goes;
    // they are erased before it is saved.
    void databaseConstructed(OdDbDatabase* database) override;
    void databaseToBeDestroyed(OdDbDatabase* database) override;
    void beginSaveEx(OdDbDatabase* database, const OdString& fileName, int fileType, int version) override;
    void saveComplete(OdDbDatabase* database, const OdString& fileName) override;
    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
    OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }

private:
    // Attachments begun and not yet ended or aborted, and the drawing the
    // outermost one went into.
    int m_attachDepth = 0;
    OdDbDatabase* m_attachDatabase = nullptr;
};

class CHmGripUpdateReactorImpl : public CHmEditorReactor, public OdEdCommandStackReactor
{
public:
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
    // A pick cancelled or failed leaves the pick-first set in add mode too.
    void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
    void commandFailed(OdEdCommand* command, OdEdCommandContext* context) override;
    OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }
};

// The document an event of the context concerns: the context's drawing's
// document, else the active one.
CHmDocument* HmDocumentOfContext(OdEdCommandContext* context);

// Registers both reactors with the application's editor for its lifetime,
// and has the editor told of every drawing made and destroyed meanwhile.
class CHmUIEditorReactors
{
public:
    CHmUIEditorReactors();
    ~CHmUIEditorReactors();
    CHmUIEditorReactors(const CHmUIEditorReactors&) = delete;
    CHmUIEditorReactors& operator=(const CHmUIEditorReactors&) = delete;

private:
    OdStaticRxObject<CHmEditorReactorImpl> m_editorReactor;
    OdStaticRxObject<CHmGripUpdateReactorImpl> m_gripReactor;
    CHmEditorPtr m_editor;
};
