#pragma once

// What files dropped on the main window and on document windows become:
// the tests a drag must pass, the request lists a drop runs and the table of
// live drags through which a drop of objects names its drag data. DGN files
// are not taken: nothing here reads them.
//
// A dropped LISP file, script or action-recorder script runs code, so it
// runs only after the user confirmed it; its path is escaped where it
// stands inside a LISP string.

#include "drawing/OdResBuf.h"

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

namespace HmDrop
{

// The marker text of a drag of objects out of a drawing.
extern const char* const kDropGeometryText;

enum class FileKind
{
    kNone,     // not handled
    kDrawing,  // dwg, dxf
    kLisp,     // lsp
    kScript,   // scr, mcr
    kImage     // jpeg, jpg, png, bmp, gif
};

// The kind by the part of the file name after its last dot, any case.
FileKind KindOfName(const QString& fileName);
// Whether the kind runs code in a document when dropped.
bool RunsCode(FileKind kind);

// A document window takes any file of a known kind.
bool DocumentWindowAccepts(const QList<QUrl>& urls);
// The main window takes drawings, LISP files and scripts.
bool MainWindowAccepts(const QList<QUrl>& urls);

// The LISP text that loads the file, with backslashes and double quotes of
// the path escaped.
QString LispLoadExpression(const QString& path);

// The request a file dropped on a document window runs, by its kind.
OdResBufPtr FileDropRequest(const QString& path);

// Whether the drag carries objects ("._DROPGEOMETRY", any case).
bool IsGeometryDrag(const QMimeData* data);

// The live drags: a drop of objects names its drag data by a token that
// the command looks up here while the drop is being handled.
QString RegisterDrag(const QMimeData* data);
void UnregisterDrag(const QString& token);
const QMimeData* FindDrag(const QString& token);

// Registered for the life of the object.
class CHmLiveDrag
{
public:
    explicit CHmLiveDrag(const QMimeData* data) : m_token(RegisterDrag(data)) {}
    ~CHmLiveDrag() { UnregisterDrag(m_token); }
    CHmLiveDrag(const CHmLiveDrag&) = delete;
    CHmLiveDrag& operator=(const CHmLiveDrag&) = delete;
    const QString& Token() const { return m_token; }

private:
    QString m_token;
};

// The request of a drop of objects: "._DROPGEOMETRY " with the temporary
// drawing, the drop point, the action word and the drag's token.
OdResBufPtr GeometryDropRequest(const QString& drawing, const OdGePoint3d& point, Qt::DropActions actions,
                                const QString& token);

// Asks whether code from the file may run; true when the user agreed.
bool ConfirmRunningCode(const QString& path);

} // namespace HmDrop
