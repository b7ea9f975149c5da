// Dragging the pick-first objects out of a drawing view.
//
// The drag carries the text "._DROPGEOMETRY", a temporary drawing with
// copies of the objects (its insertion base point is the point that follows
// the cursor), and three fields: "DATABASE", the identity of the source
// drawing (unique to this run of the program and that document; never an
// address), "ENTITIES", the objects' handles as a data-stream list of
// strings, and "BASE_POINT", the base point as a data-stream vector of
// three doubles. A drop on a document window becomes "._DROPGEOMETRY ".
//
// A drop may read the file after the drag returns, so it is kept until the
// next drag starts or the program ends.

#include "input/CHmMainTracker.h"

#include "commands/HmInsertCommands.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <memory>

namespace {

// Raised while a drag is being started or runs, so that the events of the
// drag's own event loop cannot start another.
int g_dragDepth = 0;

CHmMainTracker::DragRunner& Runner()
{
    static CHmMainTracker::DragRunner runner;
    return runner;
}

// The temporary drawings of earlier drags.
QStringList& DragFiles()
{
    static QStringList files;
    return files;
}

void RemoveDragFiles()
{
    for (const QString& file : DragFiles())
        QFile::remove(file);
    DragFiles().clear();
}

void KeepDragFile(const QString& path)
{
    static const bool atExit = [] {
        qAddPostRoutine(&RemoveDragFiles);
        return true;
    }();
    (void)atExit;
    RemoveDragFiles();
    DragFiles().append(path);
}

void PrintLine(const char* text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(QCoreApplication::translate("CHmMainTracker", text)));
}

template <class Value>
QByteArray Streamed(const Value& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << value;
    return bytes;
}

} // namespace

void CHmMainTracker::SetDragRunner(DragRunner runner)
{
    Runner() = std::move(runner);
}

void CHmMainTracker::DragSelectionOut(const OdGePoint3d& base)
{
    if (g_dragDepth != 0)
        return;
    ++g_dragDepth;
    struct Restore
    {
        ~Restore() { --g_dragDepth; }
    } restore;

    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    OdDbDatabase* database = dynamic_cast<OdDbDatabase*>(m_document->GetHmDatabase());
    if (!main || !database)
        return;
    OdDbObjectIdArray ids;
    QVariantList handles;
    for (const OdDbObjectId& id : main->GetIds()) {
        if (id.isNull() || id.isErased())
            continue;
        ids.push_back(id);
        handles.append(id.getHandle().ascii().qString());
    }

    // The copies go to a temporary drawing that outlives the drag, for the
    // window or program that takes the drop.
    QString path;
    {
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.dxf"));
        file.setAutoRemove(false);
        if (!file.open()) {
            PrintLine("Unable to create temporary file.");
            return;
        }
        path = file.fileName();
    }
    KeepDragFile(path);
    try {
        HmWriteEntitiesToDrawing(database, ids, base, path);
    } catch (const OdError&) {
        PrintLine("Can't create temporary file");
        return;
    }

    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("._DROPGEOMETRY"));
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setData(QStringLiteral("DATABASE"), HmDrawingDragIdentity(database).toUtf8());
    data->setData(QStringLiteral("ENTITIES"), Streamed(handles));
    data->setData(QStringLiteral("BASE_POINT"), Streamed(QVector<double>{base.x, base.y, base.z}));

    QWidget* source = m_document->GetDocumentWindowWidget();
    QDrag drag(source ? source : m_view.data());
    drag.setMimeData(data.release());
    if (Runner())
        Runner()(drag);
    else
        drag.exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}
