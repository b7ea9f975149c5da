#pragma once

// Objects and entities of classes this library does not know. They keep
// their DXF type name and groups and are written back unchanged.

#include "drawing/OdDbEntity.h"

class OdDbProxyObject : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbProxyObject);

public:
    // The type name of the "0" group ("ACME_WIDGET").
    OdString originalDxfName() const { return OdString(m_dxfName); }
    void setOriginalDxfName(const QString& name) { m_dxfName = name; }
    // The C++ class name the file's CLASSES section gives, when it does.
    OdString originalClassName() const;
    OdString dxfName() const override;
    // A copy keeps the type name with the groups.
    void copyFrom(const OdRxObject* source) override;

private:
    QString m_dxfName;
};
typedef OdSmartPtr<OdDbProxyObject> OdDbProxyObjectPtr;

class OdDbProxyEntity : public OdDbEntity
{
    ODRX_DECLARE_MEMBERS(OdDbProxyEntity);

public:
    OdString originalDxfName() const { return OdString(m_dxfName); }
    void setOriginalDxfName(const QString& name) { m_dxfName = name; }
    OdString originalClassName() const;
    OdString dxfName() const override;
    void copyFrom(const OdRxObject* source) override;

private:
    QString m_dxfName;
};
typedef OdSmartPtr<OdDbProxyEntity> OdDbProxyEntityPtr;

// Lists in the target drawing's classes the class the source drawing gives
// for the DXF name of an object copied from it, when the target lists none:
// a reader learns there what kind of object the name stands for.
void odDbCopyClassRecord(const OdDbDatabase* source, OdDbDatabase* target, const OdString& dxfName);
