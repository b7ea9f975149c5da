/*
 * Presents the undo engine's current record as an ordinary dwg filer by forwarding reads, writes
 * and positioning to a single in-memory filer, m_inner. Writes pass through writer(), which
 * fetches the engine's stream and attaches it to m_inner before the value goes out. Reads, seek()
 * and tell() skip that step and work on whatever stream the last write attached, so they depend on
 * a write having come first.
 */
#include "drawing/OdDbUndoFiler.h"

#include "drawing/OdDbUndoEngine.h"

// Keeps a plain pointer to the engine, which must stay alive for as long as the filer is used. No
// stream is attached yet; the first write does that.
OdDbUndoFiler::OdDbUndoFiler(OdDbUndoEngine* engine) : m_engine(engine), m_inner(OdDbMemoryDwgFiler::createObject())
{
    // Makes the inner filer report the same type as filerType() does here, so the two agree on
    // what kind of filing is under way.
    m_inner->setFilerType(kUndoFiler);
}

OdDbDatabase* OdDbUndoFiler::database() const
{
    return m_engine->database();
}

// The stream is fetched again for each value rather than cached, so a value lands in whichever
// stream the engine names at that moment. Any new write method has to go through here; calling
// m_inner directly would write to the stream of an earlier call without the engine knowing.
OdDbMemoryDwgFiler& OdDbUndoFiler::writer()
{
    m_inner->setStream(m_engine->applicationRecordStream());
    return *m_inner;
}

// Does not ask the engine for a stream, so looking up the position cannot start a record.
OdUInt64 OdDbUndoFiler::tell() const
{
    return m_inner->tell();
}

void OdDbUndoFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence)
{
    m_inner->seek(offset, whence);
}

void OdDbUndoFiler::rdBytes(void* buffer, OdUInt32 count)
{
    m_inner->rdBytes(buffer, count);
}

void OdDbUndoFiler::wrBytes(const void* buffer, OdUInt32 count)
{
    writer().wrBytes(buffer, count);
}

// This and the typed reads below go straight to m_inner, because asking the engine for its stream
// is reserved for writes. Values have to be read in the order and with the types they were
// written.
bool OdDbUndoFiler::rdBool()
{
    return m_inner->rdBool();
}

OdInt8 OdDbUndoFiler::rdInt8()
{
    return m_inner->rdInt8();
}

OdUInt8 OdDbUndoFiler::rdUInt8()
{
    return m_inner->rdUInt8();
}

OdInt16 OdDbUndoFiler::rdInt16()
{
    return m_inner->rdInt16();
}

OdInt32 OdDbUndoFiler::rdInt32()
{
    return m_inner->rdInt32();
}

OdInt64 OdDbUndoFiler::rdInt64()
{
    return m_inner->rdInt64();
}

double OdDbUndoFiler::rdDouble()
{
    return m_inner->rdDouble();
}

OdString OdDbUndoFiler::rdString()
{
    return m_inner->rdString();
}

OdGePoint2d OdDbUndoFiler::rdPoint2d()
{
    return m_inner->rdPoint2d();
}

OdGePoint3d OdDbUndoFiler::rdPoint3d()
{
    return m_inner->rdPoint3d();
}

OdGeVector2d OdDbUndoFiler::rdVector2d()
{
    return m_inner->rdVector2d();
}

OdGeVector3d OdDbUndoFiler::rdVector3d()
{
    return m_inner->rdVector3d();
}

const void* OdDbUndoFiler::rdAddress()
{
    return m_inner->rdAddress();
}

OdDbHandle OdDbUndoFiler::rdHandle()
{
    return m_inner->rdHandle();
}

OdDbDate OdDbUndoFiler::rdDate()
{
    return m_inner->rdDate();
}

OdDbObjectId OdDbUndoFiler::rdSoftOwnershipId()
{
    return m_inner->rdSoftOwnershipId();
}

OdDbObjectId OdDbUndoFiler::rdHardOwnershipId()
{
    return m_inner->rdHardOwnershipId();
}

OdDbObjectId OdDbUndoFiler::rdSoftPointerId()
{
    return m_inner->rdSoftPointerId();
}

OdDbObjectId OdDbUndoFiler::rdHardPointerId()
{
    return m_inner->rdHardPointerId();
}

// Each typed write below asks the engine once per value. A point or a string is therefore one
// request, however many bytes the inner filer makes of it.
void OdDbUndoFiler::wrBool(bool value)
{
    writer().wrBool(value);
}

void OdDbUndoFiler::wrInt8(OdInt8 value)
{
    writer().wrInt8(value);
}

void OdDbUndoFiler::wrUInt8(OdUInt8 value)
{
    writer().wrUInt8(value);
}

void OdDbUndoFiler::wrInt16(OdInt16 value)
{
    writer().wrInt16(value);
}

void OdDbUndoFiler::wrInt32(OdInt32 value)
{
    writer().wrInt32(value);
}

void OdDbUndoFiler::wrInt64(OdInt64 value)
{
    writer().wrInt64(value);
}

void OdDbUndoFiler::wrDouble(double value)
{
    writer().wrDouble(value);
}

void OdDbUndoFiler::wrString(const OdString& value)
{
    writer().wrString(value);
}

void OdDbUndoFiler::wrPoint2d(const OdGePoint2d& value)
{
    writer().wrPoint2d(value);
}

void OdDbUndoFiler::wrPoint3d(const OdGePoint3d& value)
{
    writer().wrPoint3d(value);
}

void OdDbUndoFiler::wrVector2d(const OdGeVector2d& value)
{
    writer().wrVector2d(value);
}

void OdDbUndoFiler::wrVector3d(const OdGeVector3d& value)
{
    writer().wrVector3d(value);
}

void OdDbUndoFiler::wrAddress(const void* value)
{
    writer().wrAddress(value);
}

void OdDbUndoFiler::wrHandle(const OdDbHandle& value)
{
    writer().wrHandle(value);
}

void OdDbUndoFiler::wrDate(const OdDbDate& value)
{
    writer().wrDate(value);
}

// The four kinds of reference each keep their own call on the inner filer, so the distinction
// between soft and hard, owner and pointer is not lost on the way.
void OdDbUndoFiler::wrSoftOwnershipId(const OdDbObjectId& value)
{
    writer().wrSoftOwnershipId(value);
}

void OdDbUndoFiler::wrHardOwnershipId(const OdDbObjectId& value)
{
    writer().wrHardOwnershipId(value);
}

void OdDbUndoFiler::wrSoftPointerId(const OdDbObjectId& value)
{
    writer().wrSoftPointerId(value);
}

void OdDbUndoFiler::wrHardPointerId(const OdDbObjectId& value)
{
    writer().wrHardPointerId(value);
}
