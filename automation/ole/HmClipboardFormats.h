#pragma once

// The formats under which drawings travel through the clipboard, as MIME
// types of QMimeData: the drawing data (a DXF of the copied entities), its
// pictures and a descriptor of names and extent. Only data ever goes on the
// clipboard, never an address; whatever is read back is checked before the
// drawing library sees it.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class QMimeData;

namespace HmClipboardFormats {

enum class Role {
    DrawingData,  // our own DXF of the copied entities
    ForeignDrawing, // drawing data another program put there, read if it is DXF
    Picture,
    Descriptor,
};

struct Format
{
    const char* name; // the clipboard format name on the other platform
    const char* mime; // what carries it here
    Role role;
};

// Every format, in the order a paste looks for drawing data.
const std::vector<Format>& Formats();

// The MIME type of a format name; empty for a name not in the table.
QString MimeOf(const QString& formatName);

// Our own drawing data, the descriptor, and the two pictures.
QString DrawingMime();
QString DescriptorMime();
QString SvgMime();
QString PngMime();

// The largest drawing data a paste reads: anything larger is refused
// before it is parsed.
constexpr qint64 kMaxDrawingBytes = 256ll * 1024 * 1024;

// A new drawing holding copies of the entities, with the lower left corner
// of their extents as its insertion base (INSBASE).
OdDbDatabasePtr DrawingOf(OdDbDatabase* source, const OdDbObjectIdArray& ids);

// The DXF text of a drawing.
QByteArray DxfOf(OdDbDatabase* drawing);

// Fills mime data with the drawing data, the pictures and the descriptor of
// a drawing made by DrawingOf; `source` names the drawing it came from.
void Package(OdDbDatabase* drawing, const QString& source, QMimeData& mime);

// The drawing the mime data carries: our own data first, then a foreign
// drawing format. Null, with the reason in `error`, when there is none or it
// does not read; nothing of a refused drawing is kept.
OdDbDatabasePtr ReadDrawing(const QMimeData* mime, QString& error);

// The drawing in DXF bytes; null with the reason when they are not a whole
// DXF drawing.
OdDbDatabasePtr ReadDxf(const QByteArray& bytes, QString& error);

// The insertion base of a clipboard drawing.
OdGePoint3d InsertionBase(OdDbDatabase* drawing);

} // namespace HmClipboardFormats
