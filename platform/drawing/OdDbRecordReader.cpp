#include "drawing/OdDbRecordReader.h"

#include "drawing/OdDbStub.h"

#include <utility>
#include <vector>

namespace {

// A thread's stand-ins, one of each class it has read.
struct StandIns
{
    std::vector<std::pair<const OdRxClass*, OdDbObject*>> byClass;
    ~StandIns()
    {
        for (auto& entry : byClass)
            entry.second->release();
    }
    // Null when the class's stand-in is lent already (a record read while
    // reading another of its class) or cannot be made.
    OdDbObject* take(OdRxClass* cls)
    {
        for (auto& entry : byClass)
            if (entry.first == cls)
                return OdDbObjectAccess::isDressed(entry.second) ? nullptr : entry.second;
        OdDbObjectPtr made = OdDbObject::cast(cls->create());
        if (made.isNull())
            return nullptr;
        made->addRef();
        byClass.emplace_back(cls, made.get());
        return made.get();
    }
};

thread_local StandIns t_standIns;

} // namespace

OdDbRecordReader::OdDbRecordReader(OdDbStub* stub)
{
    if (!stub || stub->isErased())
        return;
    if (stub->isUnmade()) {
        if (OdDbObject* standIn = t_standIns.take(stub->objectClass())) {
            const int leading = (stub->m_flags & OdDbStub::kUnmadeLead5) ? 5
                : (stub->m_flags & OdDbStub::kUnmadeLead105)              ? 105
                                                                          : 0;
            OdDbObjectAccess::dressStandIn(standIn, stub, leading);
            m_standIn = standIn;
            m_object = standIn;
            return;
        }
    }
    m_opened = OdDbObjectId(stub).openObject();
    m_object = m_opened.get();
}

OdDbRecordReader::~OdDbRecordReader()
{
    if (m_standIn)
        OdDbObjectAccess::undressStandIn(m_standIn);
}
