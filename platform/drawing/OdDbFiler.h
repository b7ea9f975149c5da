#pragma once

// Filers: the typed readers and writers through which objects are saved,
// copied and recorded for undo.
//
// OdDbFiler is the root every filer shares (its kind, the drawing-format
// version, the database, the position). OdDbDwgFiler reads and writes binary
// values in a fixed order: whatever a writer writes, the reader reads back with
// the matching rd... in the same order. OdDbMemoryDwgFiler is a DWG filer over
// a byte stream, in memory by default.

#include "drawing/OdDbDate.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdGe.h"
#include "drawing/OdRxObject.h"
#include "drawing/OdStreamBuf.h"
#include "drawing/OdString.h"

class OdDbDatabase;

class OdDbFiler : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdDbFiler> cast(const OdRxObject* object);

    enum FilerType {
        kFileFiler = 0,
        kCopyFiler = 1,
        kUndoFiler = 2,
        kBagFiler = 3,
        kIdXlateFiler = 4,
        kPageFiler = 5,
        kDeepCloneFiler = 6,
        kIdFiler = 7,
        kPurgeFiler = 8,
        kWblockCloneFiler = 9
    };

    virtual FilerType filerType() const = 0;
    // The version the data is read or written in; the current one by default.
    virtual OdDb::DwgVersion dwgVersion() const;
    // The database the filer works for; none by default.
    virtual OdDbDatabase* database() const;
    // Position within the filer's data; filers without positions answer 0 and
    // ignore seek.
    virtual OdUInt64 tell() const;
    virtual void seek(OdInt64 offset, OdDb::FilerSeekType whence);
};
typedef OdSmartPtr<OdDbFiler> OdDbFilerPtr;

class OdDbDwgFiler : public OdDbFiler
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdDbDwgFiler> cast(const OdRxObject* object);

    virtual bool rdBool() = 0;
    virtual OdInt8 rdInt8() = 0;
    virtual OdUInt8 rdUInt8() = 0;
    virtual OdInt16 rdInt16() = 0;
    virtual OdInt32 rdInt32() = 0;
    virtual OdInt64 rdInt64() = 0;
    virtual double rdDouble() = 0;
    virtual OdString rdString() = 0;
    virtual void rdBytes(void* buffer, OdUInt32 count) = 0;
    virtual OdGePoint2d rdPoint2d() = 0;
    virtual OdGePoint3d rdPoint3d() = 0;
    virtual OdGeVector2d rdVector2d() = 0;
    virtual OdGeVector3d rdVector3d() = 0;
    // An address within this process (class descriptors in undo records); it
    // means nothing to another process.
    virtual const void* rdAddress() = 0;
    virtual OdDbHandle rdHandle() = 0;
    virtual OdDbDate rdDate() = 0;
    // The four kinds of reference differ in meaning to the database, not in
    // form: an id written as one kind reads back as any other.
    virtual OdDbObjectId rdSoftOwnershipId() = 0;
    virtual OdDbObjectId rdHardOwnershipId() = 0;
    virtual OdDbObjectId rdSoftPointerId() = 0;
    virtual OdDbObjectId rdHardPointerId() = 0;

    virtual void wrBool(bool value) = 0;
    virtual void wrInt8(OdInt8 value) = 0;
    virtual void wrUInt8(OdUInt8 value) = 0;
    virtual void wrInt16(OdInt16 value) = 0;
    virtual void wrInt32(OdInt32 value) = 0;
    virtual void wrInt64(OdInt64 value) = 0;
    virtual void wrDouble(double value) = 0;
    virtual void wrString(const OdString& value) = 0;
    virtual void wrBytes(const void* buffer, OdUInt32 count) = 0;
    virtual void wrPoint2d(const OdGePoint2d& value) = 0;
    virtual void wrPoint3d(const OdGePoint3d& value) = 0;
    virtual void wrVector2d(const OdGeVector2d& value) = 0;
    virtual void wrVector3d(const OdGeVector3d& value) = 0;
    virtual void wrAddress(const void* address) = 0;
    virtual void wrHandle(const OdDbHandle& value) = 0;
    virtual void wrDate(const OdDbDate& value) = 0;
    virtual void wrSoftOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrHardOwnershipId(const OdDbObjectId& id) = 0;
    virtual void wrSoftPointerId(const OdDbObjectId& id) = 0;
    virtual void wrHardPointerId(const OdDbObjectId& id) = 0;
};
typedef OdSmartPtr<OdDbDwgFiler> OdDbDwgFilerPtr;

// A DWG filer over a byte stream (a growing stream in memory unless another
// is given). The layout is fixed and little-endian: bool, 8-bit 1 byte; 16,
// 32, 64-bit integers 2, 4, 8 bytes; reals 8 bytes IEEE (NaNs and -0.0 kept
// bit for bit); points and vectors their coordinates in order; strings a
// 32-bit count of UTF-16 units, then the units; handles 8 bytes; dates the
// day number and the milliseconds into the day, 4 bytes each. Addresses and
// object ids are written as their 64-bit value in this process, so the data
// can go through a temporary file but must be read back by the same run.
// Reading past the end raises OdError(eUnexpectedEndOfFile).
class OdDbMemoryDwgFiler : public OdDbDwgFiler
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdDbMemoryDwgFiler> cast(const OdRxObject* object);
    static OdSmartPtr<OdDbMemoryDwgFiler> createObject();

    OdDbMemoryDwgFiler();

    // The stream read and written from its current position; null restores a
    // new empty stream in memory.
    void setStream(OdStreamBuf* stream);
    OdStreamBuf* stream() const { return m_stream.get(); }
    // All bytes of the stream, whatever the position (which stays).
    QByteArray bytes() const;

    void setFilerType(FilerType type) { m_filerType = type; }
    void setDwgVersion(OdDb::DwgVersion version) { m_version = version; }
    void setDatabase(OdDbDatabase* database) { m_database = database; }

    FilerType filerType() const override { return m_filerType; }
    OdDb::DwgVersion dwgVersion() const override { return m_version; }
    OdDbDatabase* database() const override { return m_database; }
    OdUInt64 tell() const override;
    void seek(OdInt64 offset, OdDb::FilerSeekType whence) override;

    bool rdBool() override;
    OdInt8 rdInt8() override;
    OdUInt8 rdUInt8() override;
    OdInt16 rdInt16() override;
    OdInt32 rdInt32() override;
    OdInt64 rdInt64() override;
    double rdDouble() override;
    OdString rdString() override;
    void rdBytes(void* buffer, OdUInt32 count) override;
    OdGePoint2d rdPoint2d() override;
    OdGePoint3d rdPoint3d() override;
    OdGeVector2d rdVector2d() override;
    OdGeVector3d rdVector3d() override;
    const void* rdAddress() override;
    OdDbHandle rdHandle() override;
    OdDbDate rdDate() override;
    OdDbObjectId rdSoftOwnershipId() override;
    OdDbObjectId rdHardOwnershipId() override;
    OdDbObjectId rdSoftPointerId() override;
    OdDbObjectId rdHardPointerId() override;

    void wrBool(bool value) override;
    void wrInt8(OdInt8 value) override;
    void wrUInt8(OdUInt8 value) override;
    void wrInt16(OdInt16 value) override;
    void wrInt32(OdInt32 value) override;
    void wrInt64(OdInt64 value) override;
    void wrDouble(double value) override;
    void wrString(const OdString& value) override;
    void wrBytes(const void* buffer, OdUInt32 count) override;
    void wrPoint2d(const OdGePoint2d& value) override;
    void wrPoint3d(const OdGePoint3d& value) override;
    void wrVector2d(const OdGeVector2d& value) override;
    void wrVector3d(const OdGeVector3d& value) override;
    void wrAddress(const void* address) override;
    void wrHandle(const OdDbHandle& value) override;
    void wrDate(const OdDbDate& value) override;
    void wrSoftOwnershipId(const OdDbObjectId& id) override;
    void wrHardOwnershipId(const OdDbObjectId& id) override;
    void wrSoftPointerId(const OdDbObjectId& id) override;
    void wrHardPointerId(const OdDbObjectId& id) override;

private:
    OdUInt64 readUnsigned(int size);
    void writeUnsigned(OdUInt64 value, int size);
    OdDbObjectId readId();
    void writeId(const OdDbObjectId& id);

    OdStreamBufPtr m_stream;
    FilerType m_filerType = kFileFiler;
    OdDb::DwgVersion m_version = OdDb::kDHL_CURRENT;
    OdDbDatabase* m_database = nullptr;
};
typedef OdSmartPtr<OdDbMemoryDwgFiler> OdDbMemoryDwgFilerPtr;
