// Files and objects dropped on a document window.

#include "ui/CHmDocumentWindowImpl.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdError.h"
#include "input/CHmGripOverlay.h"
#include "render/CHmViewWidget.h"
#include "ui/CHmDropFiles.h"
#include "ui/CHmUIServices.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>

#include <optional>

namespace {

// What the drop command is told of the dragged objects: the identity of the
// drawing they come from, then their handles, which the command looks up
// only in that drawing. Text that is not a handle is left out.
QString DragReference(const QMimeData* data)
{
    QStringList words{QString::fromUtf8(data->data(QStringLiteral("DATABASE"))).simplified().remove(QLatin1Char(' '))};
    QByteArray bytes = data->data(QStringLiteral("ENTITIES"));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    QVariantList handles;
    stream >> handles;
    if (stream.status() != QDataStream::Ok)
        handles.clear();
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]{1,16}$"));
    for (const QVariant& handle : handles)
        if (const QString text = handle.toString(); hexadecimal.match(text).hasMatch())
            words.append(text);
    return words.join(QLatin1Char(' '));
}

// The world point under a position of the window, in the drawing view.
std::optional<OdGePoint3d> WorldAt(QWidget* window, QWidget* drawing, const QPointF& position)
{
    auto* view = qobject_cast<CHmViewWidget*>(drawing);
    if (!view)
        return std::nullopt;
    return view->View().DeviceToWorld(view->mapFrom(window, position));
}

// Shows or moves the outlines of dragged objects on the drawing view.
void PreviewDrop(CHmDocument& document, QWidget* window, QWidget* drawing, const QDropEvent* event)
{
    CHmGripOverlay* overlay = CHmGripOverlay::Of(drawing);
    const std::optional<OdGePoint3d> at = WorldAt(window, drawing, event->position());
    if (!overlay || !at || !HmDrop::IsGeometryDrag(event->mimeData()))
        return;
    if (overlay->IsDropShown()) {
        overlay->MoveDrop(*at);
        return;
    }
    try {
        overlay->ShowDrop(HmDropOutlines(&document, event->mimeData()), *at);
    } catch (const OdError&) {
        // Objects that cannot be read are not previewed; the drop still runs.
    }
}

void HidePreview(QWidget* drawing)
{
    if (CHmGripOverlay* overlay = CHmGripOverlay::Of(drawing))
        overlay->HideDrop();
}

} // namespace

bool CHmDocumentWindowImpl::AcceptDrag(const QMimeData* data) const
{
    CHmDocumentImpl* impl = CHmDocumentImpl::From(&m_document);
    if (!data || (impl && impl->IsCommandActive()))
        return false;
    return HmDrop::DocumentWindowAccepts(data->urls());
}

void CHmDocumentWindowImpl::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptDrag(event->mimeData()))
        return;
    event->acceptProposedAction();
    PreviewDrop(m_document, this, m_view, event);
}

void CHmDocumentWindowImpl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptDrag(event->mimeData()))
        return;
    event->acceptProposedAction();
    PreviewDrop(m_document, this, m_view, event);
}

void CHmDocumentWindowImpl::dragLeaveEvent(QDragLeaveEvent* event)
{
    HidePreview(m_view);
    event->accept();
}

void CHmDocumentWindowImpl::dropEvent(QDropEvent* event)
{
    HidePreview(m_view);
    const QMimeData* data = event->mimeData();
    if (!data) {
        event->acceptProposedAction();
        return;
    }
    const QList<QUrl> urls = data->urls();
    if (HmDrop::IsGeometryDrag(data) && !urls.isEmpty()) {
        // The drop is not accepted, so the source deletes nothing: the
        // command moves or copies. Ctrl copies.
        const OdGePoint3d point =
            WorldAt(this, m_view, event->position()).value_or(OdGePoint3d(event->position().x(), event->position().y(), 0.0));
        Qt::DropActions action =
            (event->modifiers() & Qt::ControlModifier) ? Qt::DropActions(Qt::CopyAction) : event->dropAction();
        if (!(action & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)))
            action = event->possibleActions();
        OdResBufPtr request = HmDrop::GeometryDropRequest(urls.first().toLocalFile(), point, action,
                                                          DragReference(data));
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
