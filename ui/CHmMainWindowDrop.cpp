// Files dropped on the main window outside the document windows: drawings
// open, LISP files and scripts run in the active drawing once confirmed.

#include "ui/CHmMainWindow.h"

#include "document/CHmDocumentImpl.h"
#include "kernel/CHmDocumentManager.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmDropFiles.h"
#include "ui/CHmUIServices.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>

// Decides whether a drag over the main window is taken and, on the drop, handles the files one
// after another. AcceptDrag is the common test: enter, move and the drop itself ask it, so a
// command that starts while the drag is under way still keeps the files from being handled. The
// drop adds tests of its own for geometry drags and for a document window under the pointer.
bool CHmMainWindowImpl::AcceptDrag(const QMimeData* data) const
{
    CHmDocumentImpl* active = CHmDocumentImpl::From(HmUI::ActiveDocument());
    if (!data || (active && active->IsCommandActive()))
        return false;
    return HmDrop::MainWindowAccepts(data->urls());
}

void CHmMainWindowImpl::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptDrag(event->mimeData()))
        event->acceptProposedAction();
}

void CHmMainWindowImpl::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptDrag(event->mimeData()))
        event->acceptProposedAction();
}

void CHmMainWindowImpl::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void CHmMainWindowImpl::dropEvent(QDropEvent* event)
{
    bool overDocument = false;
    // Climbs from the innermost child under the pointer towards the main window. Over bare window
    // area childAt gives null, the loop does not run and overDocument stays false.
    for (QWidget* widget = childAt(event->position().toPoint()); widget && widget != this;
         widget = widget->parentWidget())
        if (auto* window = qobject_cast<CHmDocumentWindowImpl*>(widget); window && window->GetDocument()) {
            overDocument = true;
            break;
        }
    const QMimeData* data = event->mimeData();
    if (data) {
        if (HmDrop::IsGeometryDrag(data)) {
            event->ignore();
            return;
        }
        if (!overDocument && AcceptDrag(data)) {
            CHmDocumentManager* manager = HmUI::DocumentManager();
            for (const QUrl& url : data->urls()) {
                const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
                // A URL that is no local file gives an empty path here, and a folder fails isFile;
                // both are skipped and the next URL is tried.
                if (url.toLocalFile().isEmpty() || !QFileInfo(path).isFile())
                    continue;
                const HmDrop::FileKind kind = HmDrop::KindOfName(path);
                if (kind == HmDrop::FileKind::kDrawing && manager) {
                    CHmOpenDocumentOptions options;
                    CHmString error;
                    manager->OpenDocumentFile(CHmString(path), CHmString(), options, error);
                } else if (HmDrop::RunsCode(kind) && HmUI::ActiveDocument() && HmDrop::ConfirmRunningCode(path)) {
                    // The active document is asked for anew with each file, so a script listed
                    // after a drawing runs in whichever document is active by then.
                    OdResBufPtr request = HmDrop::FileDropRequest(path);
                    HmUI::Run(HmUI::ActiveDocument(), request.get());
                }
            }
        }
    }
    event->acceptProposedAction();
}
