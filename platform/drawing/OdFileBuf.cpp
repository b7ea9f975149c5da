/*
 * Reads and writes files on disk through a QFile behind the library's stream interface, turning
 * failed calls into OdError exceptions. open() closes what was open, checks the file against the
 * creation mode, translates the access bits to Qt's and records the name once it succeeds. Reads,
 * writes and seeks then share the QFile's single position. Two bulk routes leave that position
 * where it was: mapRemaining lends from a copy kept in the stream, and copyRemaining gives the
 * caller bytes of its own.
 */
#include "drawing/OdFileBuf.h"

#include "drawing/HmRegularFile.h"
#include "drawing/OdError.h"
#include "drawing/OdFileBytes.h"
#include "drawing/OdRxInternal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

ODRX_DEFINE_CORE_MEMBERS(OdFileBuf)
ODRX_DEFINE_CORE_MEMBERS(OdRdFileBuf)
ODRX_DEFINE_CORE_MEMBERS(OdWrFileBuf)

OdFileBuf::OdFileBuf() : m_file(new QFile) {}

OdFileBuf::~OdFileBuf()
{
    dropLent();
}

void OdFileBuf::dropLent()
{
    // Must become a null array, since mapRemaining takes null to mean not read yet. Pointers it
    // lent out are invalid from here on.
    m_lent = QByteArray();
}

const char* OdFileBuf::mapRemaining(OdUInt64& size)
{
    size = 0;
    // Exactly ReadOnly: on a stream that can also write, the kept copy could fall behind the file.
    if (!m_file->isOpen() || m_file->openMode() != QIODevice::ReadOnly)
        return nullptr;
    if (m_lent.isNull()) {
        // The bytes are copied, not mapped: a mapping of a file that another
        // program shortens faults (a bus error) where the file no longer
        // reaches, and would end the program.
        const qint64 pos = m_file->pos();
        if (m_file->size() <= 0 || !m_file->seek(0))
            return nullptr;
        m_lent = m_file->readAll();
        m_file->seek(pos);
        if (m_lent.isEmpty()) {
            // An empty array need not be null; resetting it lets the next call try the read again.
            m_lent = QByteArray();
            return nullptr;
        }
    }
    // With 100 bytes kept and the position at 40, the caller gets 60 bytes starting at the 41st. A
    // position beyond the copy is clamped to its end, giving size 0 and a pointer that is not
    // null.
    const OdUInt64 at = std::min(OdUInt64(m_file->pos()), OdUInt64(m_lent.size()));
    size = OdUInt64(m_lent.size()) - at;
    return m_lent.constData() + at;
}

bool OdFileBuf::copyRemaining(QByteArray& bytes)
{
    if (!m_file->isOpen() || !(m_file->openMode() & QIODevice::ReadOnly) || m_file->handle() < 0
        || m_file->isSequential())
        return false;
    const qint64 at = m_file->pos();
    const qint64 size = m_file->size() - at;
    // At the end of the file nothing remains, and that too is answered with false.
    if (size <= 0)
        return false;
    // The whole file read ahead (the drawing the program started with) is
    // taken instead of read again.
    QByteArray copy;
    // The bytes read ahead are a whole file, so they fit only when the position is 0; otherwise
    // the rest is read by descriptor, which does not move the QFile's position.
    if (at != 0 || !odTakeFileBytesAhead(m_file->handle(), copy))
        copy = odReadFileAt(m_file->handle(), at, qsizetype(size));
    // The file may have shrunk since its size was taken; a short copy is refused before the
    // caller's array is touched.
    if (copy.size() != size)
        return false;
    bytes = std::move(copy);
    return true;
}

QFile& OdFileBuf::file() const
{
    return *m_file;
}

void OdFileBuf::open(const OdString& fileName, Oda::FileShareMode /*shareMode*/, OdUInt32 accessMode,
                     Oda::FileCreationDisposition creation)
{
    // Comes before any check, so a failed open leaves the stream closed and without a name, not on
    // its previous file.
    close();
    if (fileName.isEmpty())
        throw OdError(eNoFilename);

    const QString path = fileName;
    // kCreateAlways and kOpenAlways pass this test whether the file exists or not.
    const bool exists = HmRegularFile::Exists(path);
    if ((creation == Oda::kCreateNew && exists)
        || ((creation == Oda::kOpenExisting || creation == Oda::kTruncateExisting) && !exists))
        throw OdError_CantOpenFile(fileName);

    QIODevice::OpenMode mode;
    if (accessMode & Oda::kFileRead)
        mode |= QIODevice::ReadOnly;
    if (accessMode & Oda::kFileWrite) {
        // Writing alone with kCreateAlways becomes WriteOnly and Truncate; with kOpenAlways it
        // becomes WriteOnly and ReadOnly, which keeps the old bytes but also makes mapRemaining
        // refuse the stream.
        mode |= QIODevice::WriteOnly;
        // Without truncation, an existing file keeps its bytes beyond what is written.
        if (creation == Oda::kCreateAlways || creation == Oda::kTruncateExisting)
            mode |= QIODevice::Truncate;
        else if (!(accessMode & Oda::kFileRead))
            mode |= QIODevice::ReadOnly; // QFile truncates a write-only open otherwise
    }
    // accessMode held neither the read nor the write bit.
    if (mode == QIODevice::NotOpen)
        throw OdError_CantOpenFile(fileName);

    // Only regular files: a named pipe or a device would block or never end.
    if (!HmRegularFile::Open(*m_file, path, mode))
        throw OdError_CantOpenFile(fileName);
    m_fileName = fileName;
}

bool OdFileBuf::isOpen() const
{
    return m_file->isOpen();
}

void OdFileBuf::close()
{
    dropLent();
    if (m_file->isOpen())
        m_file->close();
    m_fileName = OdString();
}

OdString OdFileBuf::fileName()
{
    return m_fileName;
}

OdUInt64 OdFileBuf::tell()
{
    return OdUInt64(file().pos());
}

OdUInt64 OdFileBuf::seek(OdInt64 offset, OdDb::FilerSeekType from)
{
    // Offsets may be negative: -10 from the end of a 100-byte file goes to 90. A target before the
    // start raises eInvalidInput.
    OdInt64 to = offset;
    if (from == OdDb::kSeekFromCurrent)
        to += file().pos();
    else if (from == OdDb::kSeekFromEnd)
        to += file().size();
    if (to < 0 || !file().seek(to))
        throw OdError(eInvalidInput);
    return OdUInt64(to);
}

OdUInt64 OdFileBuf::length()
{
    return OdUInt64(file().size());
}

bool OdFileBuf::isEof()
{
    return file().atEnd();
}

OdUInt8 OdFileBuf::getByte()
{
    char c = 0;
    if (!file().getChar(&c))
        throw OdError(eUnexpectedEndOfFile);
    return OdUInt8(c);
}

void OdFileBuf::getBytes(void* buffer, OdUInt32 count)
{
    // Asking for nothing succeeds even at the end of the file.
    if (count == 0)
        return;
    const qint64 start = file().pos();
    const qint64 read = file().read(static_cast<char*>(buffer), count);
    if (read != qint64(count)) {
        // With 5 bytes left and 8 asked for, the position goes back to where it was before the
        // error is raised, though the buffer may already hold some of the bytes.
        file().seek(start);
        throw OdError(eUnexpectedEndOfFile);
    }
}

void OdFileBuf::putByte(OdUInt8 value)
{
    if (!file().putChar(char(value)))
        throw OdError(eFileWriteError);
}

void OdFileBuf::putBytes(const void* buffer, OdUInt32 count)
{
    if (count == 0)
        return;
    // Unlike getBytes, a short write does not put the position back.
    if (file().write(static_cast<const char*>(buffer), count) != qint64(count))
        throw OdError(eFileWriteError);
}

// Cuts at the current position: at 40 in a 100-byte file, 40 bytes remain.
void OdFileBuf::truncate()
{
    if (!file().resize(file().pos()))
        throw OdError(eFileWriteError);
}

// QFile buffers writes, so a failure to store them may first show here; close() reports none. On a
// closed stream this does nothing.
void OdFileBuf::flush()
{
    if (file().isOpen() && !file().flush())
        throw OdError(eFileWriteError);
}

OdSmartPtr<OdRdFileBuf> OdRdFileBuf::createObject()
{
    return OdRxObjectImpl<OdRdFileBuf>::createObject();
}

// Overridden for the default arguments declared with it. Defaults follow the static type, so a
// call through OdFileBuf must give all four.
void OdRdFileBuf::open(const OdString& fileName, Oda::FileShareMode shareMode, OdUInt32 accessMode,
                       Oda::FileCreationDisposition creation)
{
    OdFileBuf::open(fileName, shareMode, accessMode, creation);
}

OdSmartPtr<OdWrFileBuf> OdWrFileBuf::createObject()
{
    return OdRxObjectImpl<OdWrFileBuf>::createObject();
}

void OdWrFileBuf::open(const OdString& fileName, Oda::FileShareMode shareMode, OdUInt32 accessMode,
                       Oda::FileCreationDisposition creation)
{
    OdFileBuf::open(fileName, shareMode, accessMode, creation);
}
