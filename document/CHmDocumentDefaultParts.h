#pragma once

// The document's own least parts, used where no registered factory makes
// one (tests, and parts whose layer is not built yet). Each keeps what the
// document and its callers observe and does nothing more.

#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmScriptEngine.h"

#include <vector>

class CHmDefaultCommandContext : public CHmDocumentCommandContext
{
public:
    void SetArbitraryObject(OdRxObject* object) override { m_object = object; }
    OdRxObjectPtr GetArbitraryObject() const override { return m_object; }
    CHmString GetCurrentCommandName() const override;
    bool IsIdle() const override { return m_commands.empty(); }
    bool IsCommandOutputSuppressed() const override { return false; }
    bool GetRepeatFlag() const override { return m_repeat; }
    void SetRepeatFlag(bool repeat) override { m_repeat = repeat; }

    // Around each command that runs in the document.
    void BeginCommand(const CHmString& globalName) { m_commands.push_back(globalName); }
    void EndCommand();

private:
    OdRxObjectPtr m_object;
    std::vector<CHmString> m_commands;
    bool m_repeat = false;
};

// The history file holds one entered command a line, oldest first, in UTF-8.
class CHmDefaultCommandsHistory : public CHmCommandsHistory
{
public:
    void AddCommand(const CHmString& command) override { m_commands.push_back(command); }
    std::vector<CHmString> GetCommands() const override { return m_commands; }
    CHmString GetLastCommand() const override;
    void Clear() override { m_commands.clear(); }
    bool SaveHistory(const CHmString& path) const override;

private:
    std::vector<CHmString> m_commands;
};

class CHmDefaultUserIO : public CHmUserIO
{
public:
    void AddInputContextReactor(CHmInputContextReactor* reactor) override;
    void RemoveInputContextReactor(CHmInputContextReactor* reactor) override;
    void FireBeginQuiescentState() override;
    void FireEndQuiescentState() override;
    void ResetInputContexts() override {}
    void ResetCurrentInputContext() override {}
    bool GetInputRequestFlag(int) const override { return false; }
    void SetMainTrackerActive(bool) override {}
    void ReleaseInputPointManager() override {}
    void OnIdle() override {}

private:
    std::vector<CHmInputContextReactor*> m_reactors;
};

// Without a LISP module there is no engine and no LISP command group.
class CHmDefaultLispBridge : public CHmLispBridge
{
public:
    void AttachEngine(CHmAddOnWrapper*) override {}
    void DetachEngine() override {}
    bool HasEngine() const override { return false; }
    CHmString GetLispGroupName() const override { return CHmString(); }
};

// Runs no scripts: the command processing that would run them is not there.
class CHmDefaultScriptEngine : public CHmScriptEngine
{
public:
    bool RunScript(const CHmString&) override { return false; }
    void ReservedOperation1() override {}
    void ReservedOperation2() override {}
    bool RerunScript() override { return true; }
    bool IsRunning() const override { return m_running; }
    void SetRunning(bool running) override { m_running = running; }
    std::shared_ptr<const CHmScriptSource> GetScriptSource() const override { return nullptr; }
    void ScriptStopped(const CHmScriptSource&, int, const CHmString&) override {}

private:
    bool m_running = false;
};

class CHmDefaultActionRecorder : public CHmActionRecorder
{
public:
    void SetDocument(CHmDocument* document) override { m_document = document; }
    CHmDocument* GetDocument() const override { return m_document; }

private:
    CHmDocument* m_document = nullptr;
};

// No add-on applications are loaded: events reach nobody.
class CHmDefaultAddOnWrapper : public CHmAddOnWrapper
{
public:
    void BindDocument(CHmDocument* document) override { m_document = document; }
    void ResetCallState() override {}
    int FireObjectEvent(int, const OdDbObjectId&) override { return 0; }
    OdDbObjectId GetWatchedObjectId() const override { return m_watched; }
    void SetWatchedObjectId(const OdDbObjectId& id) override { m_watched = id; }
    void NotifyApps(int, const CHmString*) override {}

private:
    CHmDocument* m_document = nullptr;
    OdDbObjectId m_watched;
};

// A document without a window (no main window).
class CHmDefaultDocumentWindow : public CHmDocumentWindow
{
public:
    QWidget* GetWidget() override { return nullptr; }
    QWidget* GetDrawingWidget() override { return nullptr; }
    QSize GetDrawingSize() const override { return QSize(); }
    void UpdateTitle() override {}
    void LayoutTabBar() override {}
    void DeleteLater() override { delete this; }
};
