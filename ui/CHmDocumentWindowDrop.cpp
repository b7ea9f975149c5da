// Files and objects dropped on a document window.

#include "ui/CHmDocumentWindowImpl.h"

#include "document/CHmDocumentImpl.h"
#include "render/CHmViewWidget.h"
#include "ui/CHmDropFiles.h"
#include "ui/CHmUIServices.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>

bool CHmDocumentWindowImpl::AcceptDrag(const QMimeData* data) const
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&m_document);
    if (!data || (impl && impl->IsCommandActive()))
        return false;
    return HmDrop::DocumentWindowAccepts(data->urls());
}

void CHmDocumentWindowImpl::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptDrag(event->mimeData()))
        event->acceptProposedAction();
}

void CHmDocumentWindowImpl::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptDrag(event->mimeData()))
        event->acceptProposedAction();
}

void CHmDocumentWindowImpl::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void CHmDocumentWindowImpl::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data) {
        event->acceptProposedAction();
        return;
    }
    const QList<QUrl> urls = data->urls();
    if (HmDrop::IsGeometryDrag(data) && !urls.isEmpty()) {
        // The command finds the drag data by its token while the drop is
        // handled; the drop is not accepted, so the source deletes nothing.
        const HmDrop::CHmLiveDrag live(data);
        OdGePoint3d point(event->position().x(), event->position().y(), 0.0);
        if (auto* view = qobject_cast<CHmViewWidget*>(m_view.data()))
            point = view->View().DeviceToWorld(view->mapFrom(this, event->position()));
        OdResBufPtr request = HmDrop::GeometryDropRequest(urls.first().toLocalFile(), point,
                                                          event->possibleActions(), live.Token());
        HmUI::Run(&m_document, request.get());
        return;
    }
    if (urls.size() != 1)
        return;
    DropFile(QFileInfo(urls.first().toLocalFile()).absoluteFilePath());
    event->acceptProposedAction();
}

void CHmDocumentWindowImpl::DropFile(const QString& path)
{
    if (HmDrop::RunsCode(HmDrop::KindOfName(path)) && !HmDrop::ConfirmRunningCode(path))
        return;
    OdResBufPtr request = HmDrop::FileDropRequest(path);
    HmUI::Run(&m_document, request.get());
}
