/*
 * Holds one shared pair of functions, one making a new drawing and one reading a drawing from a
 * file. The pair starts as the placeholder functions; setting replaces either half on its own and
 * resetting puts both back. Callers get a reference to the shared pair, so a reference kept across
 * a set or reset shows the new functions.
 */
#include "kernel/CHmDrawingIO.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdDxfSniff.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmFindFileDatabaseData.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// A drawing that is not read yet: the file it came from and what the
// support-file search found for it.
class CHmPlaceholderDrawing : public OdRxObject, public CHmFindFileDataOwner
{
public:
    explicit CHmPlaceholderDrawing(const CHmString& fileName) : m_fileName(fileName) {}
    CHmFindFileDatabaseData* GetFindFileData() override { return &m_findFileData; }
    const CHmString& GetFileName() const { return m_fileName; }

private:
    CHmString m_fileName;
    CHmFindFileDatabaseData m_findFileData;
};

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDrawingIO", text);
}

OdRxObjectPtr CreatePlaceholder(const CHmString&, CHmString&)
{
    // Carries no file name, whatever template was asked for, and leaves the error text untouched.
    return OdRxObjectImpl<CHmPlaceholderDrawing>::createObject(CHmString());
}

// Judges a file by its content, not its extension: at most the first 65536 bytes are sniffed and
// nothing is parsed. The password is not used.
OdRxObjectPtr ReadPlaceholder(const CHmString& fileName, const CHmString&, CHmString& error)
{
    QFile file;
    if (!HmRegularFile::Open(file, fileName, QIODevice::ReadOnly)) {
        error = Tr("Cannot open %1.").arg(HmFileName::Shown(fileName.qstring()));
        return OdRxObjectPtr();
    }
    const OdDxfSniffResult kind = odDxfSniff(file.read(64 * 1024));
    switch (kind.kind) {
    case OdDxfContentKind::DxfAscii:
    case OdDxfContentKind::DxfBinary:
        return OdRxObjectImpl<CHmPlaceholderDrawing>::createObject(fileName);
    case OdDxfContentKind::Dwg:
        error = Tr("%1 is a DWG drawing; this version reads DXF drawings only.").arg(fileName.qstring());
        return OdRxObjectPtr();
    case OdDxfContentKind::Unknown:
        break;
    }
    error = Tr("%1 is not a drawing file.").arg(fileName.qstring());
    return OdRxObjectPtr();
}

CHmDrawingIO& Installed()
{
    // Built on the first call, so functions can be installed even while other static objects are
    // still being constructed.
    static CHmDrawingIO io{&CreatePlaceholder, &ReadPlaceholder};
    return io;
}

} // namespace

void SetHmDrawingIO(const CHmDrawingIO& io)
{
    // Each half is tested separately: passing only readDrawing leaves createDrawing as it was.
    if (io.createDrawing)
        Installed().createDrawing = io.createDrawing;
    if (io.readDrawing)
        Installed().readDrawing = io.readDrawing;
}

const CHmDrawingIO& GetHmDrawingIO()
{
    return Installed();
}

void ResetHmDrawingIO()
{
    Installed() = CHmDrawingIO{&CreatePlaceholder, &ReadPlaceholder};
}
