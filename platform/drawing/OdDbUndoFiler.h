#pragma once

// The filer a database hands out through undoFiler(): what an application
// writes there becomes a partial-undo record of the current undo group. The
// undo engine frames each record (object, length) itself, so the writer
// writes only its own data: the class address first, then whatever that
// class's applyPartialUndo reads back.
//
// Every write asks the engine where it goes first; that is how the engine
// sees a record begin. Reads and positions are those of the bytes written
// into the current record.

#include "drawing/OdDbFiler.h"

class OdDbUndoEngine;

class OdDbUndoFiler : public OdDbDwgFiler
{
public:
    explicit OdDbUndoFiler(OdDbUndoEngine* engine);

    FilerType filerType() const override { return kUndoFiler; }
    OdDbDatabase* database() const override;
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
    OdDbMemoryDwgFiler& writer();

    OdDbUndoEngine* m_engine;
    OdDbMemoryDwgFilerPtr m_inner;
};
typedef OdSmartPtr<OdDbUndoFiler> OdDbUndoFilerPtr;
