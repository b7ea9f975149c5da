#pragma once

// The user interface's two editor reactors, alive for the run once the
// drawing library is up: the editor reactor keeps the interface in step with
// commands, saves and system variables (the window title after a save, the
// language, the tool-bar lock, a redraw after each command, ORTHOMODE
// reported to the main window as event 1257); the grip-update reactor
// empties the pick-first selection after top-level commands.

#include "drawing/OdEdCommandStack.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmEditor.h"

class CHmDocument;
class OdEdCommandContext;

class CHmEditorReactorImpl : public CHmEditorReactor, public OdEdCommandStackReactor
{
public:
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    // Application messages to the add-on applications around a save.
    enum { kAppMessageBeginSave = 4, kAppMessageSaveComplete = 5 };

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
};

class CHmGripUpdateReactorImpl : public CHmEditorReactor, public OdEdCommandStackReactor
{
public:
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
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
