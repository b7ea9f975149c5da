/*
 * Reads an object's DXF groups into a map of values and compares two such maps to make the
 * property-change records that the added and modified records carry. An added record is complete
 * once constructed. A modified record needs TakeSnapshot before the change and ComputeChanges
 * after it, because the second compares the object with the stored map. The variable and
 * custom-action records at the end hold their own data and use no snapshots.
 */
#include "command/actions/CHmChangeRecordsImpl.h"

#include "command/actions/CHmActionRecordsImpl.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdDxfGroup.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

namespace {

// A change that touches only the codes refused here leaves no record, since both snapshots lack
// them.
bool IsProperty(int code)
{
    // Handles, owners, markers and application groups say where the object
    // is, not what it is like.
    return code != 0 && code != 5 && code != 105 && code != 100 && code != 102 && code != 330 && code != 360;
}

// The snapshots are compared by value, so binary data becomes hex text and the small integer kinds
// and booleans share one 32-bit form. A group without a value gives an empty variant, which still
// counts as a property.
CHmVariant ValueOf(const OdDxfGroup& group)
{
    switch (group.kind()) {
    case OdDxfGroup::Kind::String:
        return CHmVariant(group.toString());
    case OdDxfGroup::Kind::Double:
        return CHmVariant(group.toDouble());
    case OdDxfGroup::Kind::Point:
        return CHmVariant(OdGePoint3d(group.x(), group.y(), group.z()));
    case OdDxfGroup::Kind::Handle:
        return CHmVariant(int64_t(group.toHandle()));
    case OdDxfGroup::Kind::Binary:
        return CHmVariant(QString::fromLatin1(group.toBinary().toHex()));
    case OdDxfGroup::Kind::Bool:
    case OdDxfGroup::Kind::Int8:
    case OdDxfGroup::Kind::Int16:
    case OdDxfGroup::Kind::Int32:
        return CHmVariant(int32_t(group.toInt()));
    case OdDxfGroup::Kind::Int64:
        return CHmVariant(int64_t(group.toInt()));
    case OdDxfGroup::Kind::None:
        break;
    }
    return CHmVariant();
}

OdUInt64 HandleOf(const OdDbObject* object)
{
    return object ? OdUInt64(object->getDbHandle()) : 0;
}

} // namespace

CHmPropertySnapshot TakePropertySnapshot(const OdDbObject* object)
{
    CHmPropertySnapshot snapshot;
    if (!object)
        return snapshot;
    // Groups that come before the first subclass marker are filed under the object's class name.
    QString category = object->isA() ? object->isA()->name().qString() : QString();
    // Counted per category and code for the whole object: three groups of code 10 under one marker
    // become "10", "10#2" and "10#3". The count goes on if a marker comes again, so later groups
    // do not overwrite earlier ones.
    std::map<std::pair<QString, int>, int> seen;
    for (const OdDxfGroup& group : object->groupsInClassLayout()) {
        // Extended data belongs to applications, not to the object's class.
        if (group.code() == -3 || group.code() >= 1000)
            break;
        if (group.code() == 100) {
            category = group.toString();
            continue;
        }
        if (!IsProperty(group.code()))
            continue;
        const int count = ++seen[{category, group.code()}];
        QString name = QString::number(group.code());
        if (count > 1)
            name += QLatin1Char('#') + QString::number(count);
        snapshot[{category, name}] = ValueOf(group);
    }
    return snapshot;
}

// Only the new snapshot is walked, so a property that has disappeared since the old one gives no
// record.
CHmActionRecordArray DiffPropertySnapshots(const OdDbObject* object, const CHmPropertySnapshot& oldSnapshot,
                                           const CHmPropertySnapshot& newSnapshot)
{
    CHmActionRecordArray changes;
    for (const auto& [key, value] : newSnapshot) {
        const auto old = oldSnapshot.find(key);
        if (old != oldSnapshot.end() && old->second == value)
            continue;
        changes.append(CHmActionRecordPtr(
            new CHmPropertyChangedImpl(object, CHmString(key.first), CHmString(key.second), value, CHmVariant()),
            kOdRxObjAttach));
    }
    return changes;
}

// ---- object added -------------------------------------------------------------------------

CHmObjectAddedImpl::CHmObjectAddedImpl(const OdDbObject* object)
    : m_objectClass(object ? object->isA() : nullptr), m_objectHandle(HandleOf(object))
{
    // Stays empty when the class cannot make an instance; every property then counts as
    // non-default.
    CHmPropertySnapshot defaults;
    if (m_objectClass) {
        const OdRxObjectPtr made = m_objectClass->create();
        if (!made.isNull()) {
            auto* fresh = dynamic_cast<OdDbObject*>(made.get());
            if (!fresh)
                throw OdError_NotThatKindOfClass(made->isA(), OdDbObject::desc());
            // The drawing's defaults go in before the snapshot, so that a value the object merely
            // took from its drawing does not show up as non-default. The object is not null here,
            // since the class was read from it.
            if (auto* entity = dynamic_cast<OdDbEntity*>(fresh))
                if (object->database())
                    entity->setDatabaseDefaults(object->database());
            defaults = TakePropertySnapshot(fresh);
        }
    }
    const CHmPropertySnapshot now = TakePropertySnapshot(object);
    m_properties = DiffPropertySnapshots(object, CHmPropertySnapshot(), now);
    m_nonDefaultProperties = DiffPropertySnapshots(object, defaults, now);
}

// ---- object modified ----------------------------------------------------------------------

CHmObjectModifiedImpl::CHmObjectModifiedImpl(const OdDbObject* object)
    : m_objectClass(object ? object->isA() : nullptr), m_objectHandle(HandleOf(object))
{
}

void CHmObjectModifiedImpl::TakeSnapshot(const OdDbObject* object)
{
    m_snapshot = TakePropertySnapshot(object);
}

// The snapshot is kept, so another call replaces the list with the full difference from the same
// starting point.
void CHmObjectModifiedImpl::ComputeChanges(const OdDbObject* object)
{
    m_changes = DiffPropertySnapshots(object, m_snapshot, TakePropertySnapshot(object));
}

// ---- variable changed ---------------------------------------------------------------------

void CHmSysVarChangedImpl::SetValue(const OdResBuf* value)
{
    if (!value) {
        m_value = OdResBufPtr();
        return;
    }
    m_value = OdResBuf::newRb(value->restype());
    m_value->copyFrom(value);
    // The record holds this one item, whatever chain the source belongs to.
    m_value->setNext(nullptr);
}

// ---- custom action ------------------------------------------------------------------------

OdRxObjectPtr CHmCustomActionImpl::clone() const
{
    return OdRxObjectPtr(new CHmCustomActionImpl(m_handler, m_data), kOdRxObjAttach);
}

// The index runs from 0 to GetDataCount() - 1; any other throws, so the reference returned refers
// to an existing element.
const CHmCustomActionData& CHmCustomActionImpl::GetData(int index) const
{
    if (index < 0 || index >= GetDataCount())
        throw OdError_InvalidIndex();
    return m_data[size_t(index)];
}
