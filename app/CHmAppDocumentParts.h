#pragma once

// The per-document parts the application makes for every document until the
// command, input and view subsystems bring their own: the command context the
// basic command processing works with, the script engine, and the document
// window that the main window shows in its multiple-document area. The other
// parts stay the document's own least ones.

#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmDocumentPartsFactory.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

// The commands that run in a document, the object a module leaves for the
// command processing (a script's request list) and the output switch of the
// running request.
class CHmAppCommandContext : public CHmDocumentCommandContext
{
public:
    void SetArbitraryObject(OdRxObject* object) override { m_object = object; }
    OdRxObjectPtr GetArbitraryObject() const override { return m_object; }
    CHmString GetCurrentCommandName() const override;
    bool IsIdle() const override { return m_commands.empty(); }
    bool IsCommandOutputSuppressed() const override { return m_suppressCommandOutput; }
    // Neither transparent nor LISP commands run here: the plain local names.
    CHmString GetActiveCommandNames() const override;
    bool GetRepeatFlag() const override { return m_repeat; }
    void SetRepeatFlag(bool repeat) override { m_repeat = repeat; }

    // Around each command that runs in the document. Without a local name the
    // global one stands for it.
    void BeginCommand(const CHmString& globalName, const CHmString& localName = CHmString());
    void EndCommand();
    // Returns the setting it replaces.
    bool SetCommandOutputSuppressed(bool suppressed);

    // The document's context when it is one of these; null otherwise.
    static CHmAppCommandContext* Of(CHmDocument* document);

private:
    struct ActiveCommand
    {
        CHmString globalName;
        CHmString localName;
    };

    OdRxObjectPtr m_object;
    std::vector<ActiveCommand> m_commands;
    bool m_suppressCommandOutput = false;
    bool m_repeat = false;
};

// The commands ended in a document, oldest first, with the position from
// which they are recalled one by one. An entry equal to the newest is not
// stored again.
class CHmAppCommandsHistory : public CHmCommandsHistory
{
public:
    void AddCommand(const CHmString& command) override;
    std::vector<CHmString> GetCommands() const override { return m_commands; }
    // Also puts the recall position back at the end.
    CHmString GetLastCommand() const override;
    void Clear() override;
    // One command a line, oldest first, in UTF-8.
    bool SaveHistory(const CHmString& path) const override;

    // The command before the recall position, which moves onto it; empty
    // when the oldest was recalled already.
    CHmString RecallPrevious();

private:
    std::vector<CHmString> m_commands;
    // An index from 0 to the count; reading the last command is a const
    // question that still ends a recall.
    mutable size_t m_recall = 0;
};

// A document's window: a widget holding the drawing view, and a label with
// the drawing's name while no drawing is shown. It is made without a
// parent; the main window's reactor puts it into a frame of the
// multiple-document area.
class CHmAppDocumentWindow : public CHmDocumentWindow
{
public:
    explicit CHmAppDocumentWindow(CHmDocument& document);
    ~CHmAppDocumentWindow() override;

    QWidget* GetWidget() override { return m_window.data(); }
    QWidget* GetDrawingWidget() override;
    QSize GetDrawingSize() const override;
    // The file's name, or the document's "Drawing<n>" while it has none.
    void UpdateTitle() override;
    void LayoutTabBar() override {}
    void DeleteLater() override;

    QString GetDisplayName() const;
    // Shows the view of the attached drawing in place of the label; null
    // shows the label again. The window does not own the view.
    void SetDrawingView(QWidget* view);

private:
    CHmDocument& m_document;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_drawing;
};

class CHmAppDocumentPartsFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmDocumentCommandContext> CreateCommandContext(CHmDocument& document) override;
    std::unique_ptr<CHmCommandsHistory> CreateCommandsHistory(CHmDocument& document) override;
    std::unique_ptr<CHmScriptEngine> CreateScriptEngine(CHmDocument& document) override;
    CHmDocumentWindowPtr CreateDocumentWindow(CHmDocument& document) override;
    // The drawing's view, shown in the document's window.
    std::unique_ptr<CHmDisplayDevice> CreateDisplayDevice(CHmDocument& document) override;
};
