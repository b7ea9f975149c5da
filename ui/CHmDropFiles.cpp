/*
 * Classifies dropped files by extension and builds the request lists that a drop runs, each a
 * chain of result buffers starting with a command name or a LISP expression. A drag is first
 * tested against its URLs, and only then is a request built for a single path. Drops of objects go
 * another way: the drag data is registered under a token, the token travels as text at the end of
 * the request, and FindDrag turns it back into the data while the registration lasts.
 */
#include "ui/CHmDropFiles.h"

#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>

#include <map>

namespace HmDrop
{

const char* const kDropGeometryText = "._DROPGEOMETRY";

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDocumentWindow", text);
}

// Chains the items in order.
OdResBufPtr Chain(std::initializer_list<OdResBufPtr> items)
{
    // The head keeps the chain reachable, while tail moves to whatever setNext returns, so each
    // item lands behind the one before. An empty list gives a null pointer.
    OdResBufPtr head;
    OdResBuf* tail = nullptr;
    for (const OdResBufPtr& item : items) {
        if (tail)
            tail = tail->setNext(item.get());
        else {
            head = item;
            tail = head.get();
        }
    }
    return head;
}

OdResBufPtr Text(const QString& text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}

// The existing local files of the drag.
QList<QString> LocalFiles(const QList<QUrl>& urls)
{
    QList<QString> files;
    for (const QUrl& url : urls) {
        const QString file = url.toLocalFile();
        // toLocalFile is empty for a URL that is not a local file, and isFile drops folders and
        // paths that do not exist.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            files.append(file);
    }
    return files;
}

// Numbers are not reused after a drag ends, so an old token cannot find a later drag. The QPointer
// turns null if the data is deleted while still registered.
struct LiveDrags
{
    quint64 next = 1;
    std::map<QString, QPointer<const QMimeData>> drags;
};

LiveDrags& Drags()
{
    static LiveDrags drags;
    return drags;
}

} // namespace

FileKind KindOfName(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // "plan.v2.DWG" gives "dwg"; a name without a dot is taken whole.
    const QString extension = name.section(QLatin1Char('.'), -1).toLower();
    if (extension == QLatin1String("dwg") || extension == QLatin1String("dxf"))
        return FileKind::kDrawing;
    if (extension == QLatin1String("lsp"))
        return FileKind::kLisp;
    if (extension == QLatin1String("scr") || extension == QLatin1String("mcr"))
        return FileKind::kScript;
    static const char* const images[] = {"jpeg", "jpg", "png", "bmp", "gif"};
    for (const char* image : images)
        if (extension == QLatin1String(image))
            return FileKind::kImage;
    return FileKind::kNone;
}

bool RunsCode(FileKind kind)
{
    return kind == FileKind::kLisp || kind == FileKind::kScript;
}

// One known file is enough, so a mixed drag passes and the kind of each file still has to be
// tested.
bool DocumentWindowAccepts(const QList<QUrl>& urls)
{
    for (const QString& file : LocalFiles(urls))
        if (KindOfName(file) != FileKind::kNone)
            return true;
    return false;
}

bool MainWindowAccepts(const QList<QUrl>& urls)
{
    for (const QString& file : LocalFiles(urls)) {
        const FileKind kind = KindOfName(file);
        if (kind == FileKind::kDrawing || RunsCode(kind))
            return true;
    }
    return false;
}

QString LispLoadExpression(const QString& path)
{
    QString escaped;
    escaped.reserve(path.size() + 8);
    for (const QChar c : path) {
        // C:\a\b.lsp becomes (LOAD "C:\\a\\b.lsp").
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QStringLiteral("(LOAD \"%1\")\n").arg(escaped);
}

OdResBufPtr FileDropRequest(const QString& path)
{
    switch (KindOfName(path)) {
    case FileKind::kLisp:
        return Chain({Text(LispLoadExpression(path))});
    case FileKind::kScript:
        // The path is an item of its own here, not part of a LISP string, so it stays unescaped.
        return Chain({Text(QStringLiteral("_LOADSCRIPT")), Text(path)});
    case FileKind::kImage:
        return Chain({Text(QStringLiteral("_-ATTACHIMAGE")), Text(path)});
    default:
        return Chain({Text(QStringLiteral("_-INSERTBLOCK")), Text(path)});
    }
}

bool IsGeometryDrag(const QMimeData* data)
{
    return data && data->text().compare(QLatin1String(kDropGeometryText), Qt::CaseInsensitive) == 0;
}

QString RegisterDrag(const QMimeData* data)
{
    LiveDrags& live = Drags();
    const QString token = QStringLiteral("DRAG%1").arg(live.next++);
    live.drags[token] = data;
    return token;
}

void UnregisterDrag(const QString& token)
{
    Drags().drags.erase(token);
}

const QMimeData* FindDrag(const QString& token)
{
    const auto& drags = Drags().drags;
    // GeometryDropRequest puts a blank before the token, which would not match the key untrimmed.
    const auto found = drags.find(token.trimmed());
    return found == drags.end() ? nullptr : found->second.data();
}

OdResBufPtr GeometryDropRequest(const QString& drawing, const OdGePoint3d& point, Qt::DropActions actions,
                                const QString& token)
{
    QString action;
    // With several actions offered, move wins over copy and copy over link. With none, the word is
    // left out and the token directly follows the point.
    if (actions & Qt::MoveAction)
        action = QStringLiteral("MOVE");
    else if (actions & Qt::CopyAction)
        action = QStringLiteral("COPY");
    else if (actions & Qt::LinkAction)
        action = QStringLiteral("LINK");
    OdResBufPtr head = Chain({Text(QStringLiteral("._DROPGEOMETRY ")), Text(drawing),
                              OdResBuf::newRb(OdResBuf::kRtPoint3d, point)});
    OdResBuf* tail = head.get();
    while (tail->next())
        tail = tail->next().get();
    if (!action.isEmpty())
        tail = tail->setNext(Text(action).get());
    tail->setNext(Text(QLatin1Char(' ') + token).get());
    return head;
}

bool ConfirmRunningCode(const QString& path)
{
    CHmSystemServices* services = GetHmSystemServices();
    // Without services nobody can be asked, which counts as a refusal.
    if (!services)
        return false;
    const int answer = services->MessageBox(
        CHmString(Tr("\"%1\" runs commands in the drawing. Run it?").arg(QFileInfo(path).fileName())),
        CHmString(QCoreApplication::applicationName()),
        CHmSystemServices::kMbYesNo | CHmSystemServices::kMbIconQuestion);
    return answer == CHmSystemServices::kIdYes;
}

} // namespace HmDrop
