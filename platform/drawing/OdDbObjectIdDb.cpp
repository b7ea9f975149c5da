// The operations of OdDbObjectId that need the database.

#include "drawing/OdDbObjectId.h"

#include "drawing/OdDbObject.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdError.h"

bool OdDbObjectId::isErased() const
{
    return m_stub && m_stub->isErased();
}

OdDbHandle OdDbObjectId::getHandle() const
{
    return m_stub ? OdDbHandle(m_stub->m_handle) : OdDbHandle();
}

OdDbDatabase* OdDbObjectId::database() const
{
    return m_stub ? static_cast<OdDbDatabase*>(m_stub->m_pDb) : nullptr;
}

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode mode, bool openErased) const
{
    // The result code is dropped here: on failure the object stays null, so the caller has to test
    // it, or use safeOpenObject to get an exception.
    OdDbObjectPtr object;
    openObject(object, mode, openErased);
    return object;
}

// The first failing check decides the result: an erased object asked for with kNotOpen reports
// eObjectWasErased, or eInvalidOpenState when openErased is set.
OdResult OdDbObjectId::openObject(OdDbObjectPtr& object, OdDb::OpenMode mode, bool openErased) const
{
    // Released before the checks, so each error return leaves a null pointer and not the caller's
    // previous object.
    object.release();
    if (!m_stub)
        return eNullObjectId;
    if (!m_stub->hasObject())
        return eObjectWasPermanentlyErased;
    if (m_stub->isErased() && !openErased)
        return eObjectWasErased;
    if (mode == OdDb::kNotOpen)
        return eInvalidOpenState;
    object = m_stub->object();
    object->openedInMode(mode);
    return eOk;
}

OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode mode, bool openErased) const
{
    OdDbObjectPtr object;
    const OdResult result = openObject(object, mode, openErased);
    if (result != eOk)
        throw OdError(result);
    return object;
}
