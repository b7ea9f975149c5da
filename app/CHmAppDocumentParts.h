#pragma once

// The per-document parts the application makes for every document until the
// input and view subsystems bring their own: the script engine and the
// document window that the main window shows in its multiple-document area.
// The command processing makes the command context, the history and the
// LISP bridge (command/CHmCommandProcessing.h); the other parts stay the
// document's own least ones.

#include "kernel/CHmDocumentParts.h"
#include "kernel/CHmDocumentPartsFactory.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <vector>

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
    std::unique_ptr<CHmScriptEngine> CreateScriptEngine(CHmDocument& document) override;
    CHmDocumentWindowPtr CreateDocumentWindow(CHmDocument& document) override;
    // The drawing's view, shown in the document's window.
    std::unique_ptr<CHmDisplayDevice> CreateDisplayDevice(CHmDocument& document) override;
};
