#pragma once

// File streams on QFile, and the file modes of the drawing library's file
// operations (the numeric values are those of the library's interface).

#include "drawing/OdStreamBuf.h"

#include <QByteArray>

#include <memory>

class QFile;

namespace Oda {

enum FileAccessMode : OdUInt32 {
    kFileRead = 0x80000000u,
    kFileWrite = 0x40000000u
};
inline FileAccessMode operator|(FileAccessMode a, FileAccessMode b)
{
    return FileAccessMode(OdUInt32(a) | OdUInt32(b));
}

// Sharing is not enforced on this platform; the values are kept for callers.
enum FileShareMode {
    kShareDenyReadWrite = 0x10,
    kShareDenyWrite = 0x20,
    kShareDenyRead = 0x30,
    kShareDenyNo = 0x40
};

enum FileCreationDisposition {
    kCreateNew = 1,        // fails when the file exists
    kCreateAlways = 2,     // creates or truncates
    kOpenExisting = 3,     // fails when the file does not exist
    kOpenAlways = 4,       // opens or creates
    kTruncateExisting = 5  // fails when the file does not exist, else truncates
};

} // namespace Oda

// A file stream opened with the library's modes. open() raises
// OdError_CantOpenFile when the file cannot be opened as asked (and eNoFilename
// for an empty name).
class OdFileBuf : public OdStreamBuf
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdFileBuf> cast(const OdRxObject* object);

    OdFileBuf();
    ~OdFileBuf() override;

    // accessMode holds Oda::FileAccessMode bits.
    virtual void open(const OdString& fileName, Oda::FileShareMode shareMode, OdUInt32 accessMode,
                      Oda::FileCreationDisposition creation);
    bool isOpen() const;
    void close();

    OdString fileName() override;
    OdUInt64 tell() override;
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override;
    OdUInt64 length() override;
    bool isEof() override;
    OdUInt8 getByte() override;
    void getBytes(void* buffer, OdUInt32 count) override;
    void putByte(OdUInt8 value) override;
    void putBytes(const void* buffer, OdUInt32 count) override;
    void truncate() override;
    void flush() override;
    // A file opened for reading only is read whole into memory, once, on
    // first asking, and lent from there.
    const char* mapRemaining(OdUInt64& size) override;
    // A copy of its own of the bytes from the position to the end, read
    // on several threads, the position left as it was. False, and bytes
    // untouched, when the file cannot be read so (not open for reading, not
    // a file on disk) or no longer holds them all.
    bool copyRemaining(QByteArray& bytes);

private:
    QFile& file() const;
    void dropLent();
    std::unique_ptr<QFile> m_file;
    QByteArray m_lent;
    OdString m_fileName;
};
typedef OdSmartPtr<OdFileBuf> OdFileBufPtr;

// A file opened for reading; by default it must exist.
class OdRdFileBuf : public OdFileBuf
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRdFileBuf> cast(const OdRxObject* object);
    static OdSmartPtr<OdRdFileBuf> createObject();

    void open(const OdString& fileName, Oda::FileShareMode shareMode = Oda::kShareDenyNo,
              OdUInt32 accessMode = Oda::kFileRead,
              Oda::FileCreationDisposition creation = Oda::kOpenExisting) override;
};
typedef OdSmartPtr<OdRdFileBuf> OdRdFileBufPtr;

// A file opened for writing; by default it is created or truncated.
class OdWrFileBuf : public OdFileBuf
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdWrFileBuf> cast(const OdRxObject* object);
    static OdSmartPtr<OdWrFileBuf> createObject();

    void open(const OdString& fileName, Oda::FileShareMode shareMode = Oda::kShareDenyNo,
              OdUInt32 accessMode = Oda::kFileWrite,
              Oda::FileCreationDisposition creation = Oda::kCreateAlways) override;
};
typedef OdSmartPtr<OdWrFileBuf> OdWrFileBufPtr;
