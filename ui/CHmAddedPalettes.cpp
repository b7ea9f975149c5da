/*
 * Keeps a table of text palettes by object name, each with the address of its adder and guarded
 * pointers to its shell and text widget. Add checks its arguments and the ownership of the name
 * before it docks a shell through the main frame and records it. Remove and RemoveAll take the
 * entry out of the table first and then destroy the widgets. A shell destroyed elsewhere reads as
 * null, and its entry no longer reserves the name.
 */
#include "ui/CHmAddedPalettes.h"

#include "kernel/CHmMainFrame.h"
#include "ui/CHmUIServices.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include <map>

namespace {

struct AddedPalette
{
    // An identity only: it is compared by address and not dereferenced here.
    const void* adder = nullptr;
    QPointer<QWidget> shell;
    QPointer<QPlainTextEdit> content;
};

// By object name: the name is a palette's identity in the window.
std::map<QString, AddedPalette>& Added()
{
    static std::map<QString, AddedPalette> palettes;
    return palettes;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmAddedPalettes", text);
}

bool Fail(QString* problem, const QString& text)
{
    if (problem)
        *problem = text;
    return false;
}

// The name is taken by a palette of the window that this adder did not add.
bool TakenByAnother(CHmMainFrame& frame, const void* adder, const QString& objectName)
{
    // A live entry is decided by its adder alone. Without one, a widget of that name anywhere
    // under the main window blocks the name, while a plain object such as an action does not.
    auto found = Added().find(objectName);
    if (found != Added().end() && found->second.shell)
        return found->second.adder != adder;
    QWidget* window = frame.GetWidget();
    if (!window)
        return false;
    for (QObject* child : window->findChildren<QObject*>(objectName))
        if (child->isWidgetType())
            return true;
    return false;
}

void Destroy(AddedPalette& palette)
{
    // The window lets go of the shell before it is deleted. The guarded pointers make a widget
    // that has already gone a harmless delete of null.
    CHmMainFrame* frame = HmUI::MainFrame();
    if (palette.shell && frame)
        frame->RemoveDockWidget(palette.shell);
    delete palette.content.data();
    delete palette.shell.data();
}

} // namespace

namespace HmAddedPalettes {

bool IsArea(int area)
{
    // Exactly one area is accepted: 3, left and right together, is refused.
    return area == 0 || area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
           || area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool Add(const void* adder, const QString& objectName, const QString& title, int area, const QString& text,
         QString* problem)
{
    CHmMainFrame* frame = HmUI::MainFrame();
    if (!frame || !frame->GetWidget())
        return Fail(problem, Tr("There is no main window."));
    if (objectName.trimmed().isEmpty())
        return Fail(problem, Tr("A palette needs a name."));
    if (!IsArea(area))
        return Fail(problem, Tr("%1 is no palette place: 0 floating, 1 left, 2 right, 4 top, 8 bottom.").arg(area));
    if (TakenByAnother(*frame, adder, objectName))
        return Fail(problem, Tr("The name \"%1\" is another palette's.").arg(objectName));

    auto* content = new QPlainTextEdit;
    content->setReadOnly(true);
    content->setPlainText(text);
    // This may create an empty entry, which is erased again below if no shell comes back and the
    // name had none before.
    AddedPalette& entry = Added()[objectName];
    QPointer<QPlainTextEdit> earlier = entry.content;
    // A floating palette still needs an area to be added to: 0 becomes the right side, and the
    // shell is floated further down.
    const Qt::DockWidgetArea dockArea = area == 0 ? Qt::RightDockWidgetArea : Qt::DockWidgetArea(area);
    QWidget* shell = frame->AddDockWidget(content, dockArea, Qt::AllDockWidgetAreas, CHmString(title),
                                          CHmString(objectName), -1, -1, -1, -1, -1, -1, true);
    if (!shell) {
        delete content;
        if (!entry.shell)
            Added().erase(objectName);
        return Fail(problem, Tr("The palette \"%1\" could not be added.").arg(objectName));
    }
    // A palette given anew keeps its shell; its earlier text goes.
    if (earlier && earlier != content)
        delete earlier.data();
    entry.adder = adder;
    entry.shell = shell;
    entry.content = content;
    if (auto* dock = qobject_cast<QDockWidget*>(shell); dock && area == 0)
        dock->setFloating(true);
    shell->show();
    shell->raise();
    return true;
}

bool Remove(const void* adder, const QString& objectName)
{
    auto found = Added().find(objectName);
    // An entry whose shell is gone is dropped here whoever added it, but the answer is still
    // false.
    if (found == Added().end() || found->second.adder != adder || !found->second.shell) {
        if (found != Added().end() && !found->second.shell)
            Added().erase(found);
        return false;
    }
    AddedPalette palette = found->second;
    Added().erase(found);
    Destroy(palette);
    return true;
}

void RemoveAll(const void* adder)
{
    for (auto it = Added().begin(); it != Added().end();) {
        if (it->second.adder != adder) {
            ++it;
            continue;
        }
        // The copy keeps the pointers usable once the entry is erased.
        AddedPalette palette = it->second;
        it = Added().erase(it);
        Destroy(palette);
    }
}

} // namespace HmAddedPalettes
