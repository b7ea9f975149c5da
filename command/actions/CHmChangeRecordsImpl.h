#pragma once

// The records of what work did to a drawing (objects appended and modified,
// variables changed, actions of add-on modules) and the property snapshot
// of an object from which the object records are made.
//
// A property snapshot maps (category, name) to a value. Objects here carry
// their data as DXF groups, so an object's properties are its groups: the
// category is the subclass marker the group follows ("AcDbEntity" ...), the
// name its group code ("8", "10"; "10#2" for the second group of that code
// in the section). Handle and owner groups are not properties.

#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmActionRecord.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

class OdDbObject;

typedef std::map<std::pair<QString, QString>, CHmVariant> CHmPropertySnapshot;

CHmPropertySnapshot TakePropertySnapshot(const OdDbObject* object);
// A property-change record for each property of the new snapshot that the
// old one lacks or holds with another value, in key order.
CHmActionRecordArray DiffPropertySnapshots(const OdDbObject* object, const CHmPropertySnapshot& oldSnapshot,
                                           const CHmPropertySnapshot& newSnapshot);

class CHmObjectAddedImpl : public OdRxObjectImpl<CHmObjectAdded>
{
public:
    explicit CHmObjectAddedImpl(const OdDbObject* object);

    bool IsInteractive() const override { return false; }
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }

    OdRxClass* GetObjectClass() const override { return m_objectClass; }
    const CHmActionRecordArray& GetProperties() const override { return m_properties; }
    const CHmActionRecordArray& GetNonDefaultProperties() const override { return m_nonDefaultProperties; }
    OdUInt64 GetObjectHandle() const override { return m_objectHandle; }

private:
    OdRxClass* m_objectClass = nullptr;
    CHmActionRecordArray m_properties;
    CHmActionRecordArray m_nonDefaultProperties;
    OdUInt64 m_objectHandle = 0;
};

class CHmObjectModifiedImpl : public OdRxObjectImpl<CHmObjectModified>
{
public:
    explicit CHmObjectModifiedImpl(const OdDbObject* object);

    bool IsInteractive() const override { return false; }
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }

    OdRxClass* GetObjectClass() const override { return m_objectClass; }
    const CHmActionRecordArray& GetChanges() const override { return m_changes; }
    OdUInt64 GetObjectHandle() const override { return m_objectHandle; }

    // The properties when the object was opened for change.
    void TakeSnapshot(const OdDbObject* object);
    // The properties changed since the snapshot.
    void ComputeChanges(const OdDbObject* object);

private:
    OdRxClass* m_objectClass = nullptr;
    CHmPropertySnapshot m_snapshot;
    CHmActionRecordArray m_changes;
    OdUInt64 m_objectHandle = 0;
};

class CHmSysVarChangedImpl : public OdRxObjectImpl<CHmSysVarChanged>
{
public:
    explicit CHmSysVarChangedImpl(const CHmString& name) : m_name(name) {}

    bool IsInteractive() const override { return false; }
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }

    CHmString GetName() const override { return m_name; }
    OdResBufPtr GetValue() const override { return m_value; }
    // Keeps a copy of the item, not the item.
    void SetValue(const OdResBuf* value);

private:
    CHmString m_name;
    OdResBufPtr m_value;
};

class CHmCustomActionImpl : public OdRxObjectImpl<CHmCustomAction>
{
public:
    CHmCustomActionImpl(const void* handler, std::vector<CHmCustomActionData> data)
        : m_handler(handler), m_data(std::move(data))
    {
    }

    bool IsInteractive() const override { return false; }
    OdResBufPtr BuildReplayInput() const override { return OdResBufPtr(); }
    OdRxObjectPtr clone() const override;

    const void* GetHandler() const override { return m_handler; }
    int GetDataCount() const override { return int(m_data.size()); }
    const CHmCustomActionData& GetData(int index) const override;

private:
    const void* m_handler;
    std::vector<CHmCustomActionData> m_data;
};
