/*
 * Answers requests for an object's data list from a map of earlier results, keyed by the object's
 * id stub. ListOf looks for a copy first; on a miss it has the object write itself out, hands the
 * list to Keep, which stores a copy of its own, and returns the original to the caller. A reactor
 * added to the drawings with kept lists feeds changes back into the cache, which drops the lists
 * they make stale. One mutex guards the map and the set of watched drawings.
 */
#include "api/ZebListCache.h"

#include "api/ZebLists.h"
#include "api/ZebResBufs.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbObject.h"
#include "drawing/OdRxObjectImpl.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr std::size_t kMaxKept = 1024;

struct Kept
{
    const OdDbDatabase* database;
    zeb_resbufW* list;
};

// The public methods other than Instance take the mutex, and the private Forget and ForgetDrawing
// expect it held: std::mutex is not recursive, so one locking method must not call another.
class Cache
{
public:
    static Cache& Instance()
    {
        // Never destroyed: drawings that outlive the program's statics may
        // still say goodbye to the reactor.
        static Cache* cache = new Cache;
        return *cache;
    }

    zeb_resbufW* CopyOf(OdDbStub* key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_kept.find(key);
        if (found == m_kept.end())
            return nullptr;
        zeb_resbufW* copy = nullptr;
        // The copy is made under the lock, since a change reported on another thread could
        // otherwise free the kept list halfway. A failed copy looks like a miss, and ListOf then
        // builds the list anew.
        return ZebLists::CopyListW(found->second.list, &copy) == ZEB_RTNORM ? copy : nullptr;
    }

    void Keep(OdDbStub* key, const OdDbDatabase* database, const zeb_resbufW* list)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_kept.size() >= kMaxKept || m_kept.count(key))
            return;
        zeb_resbufW* copy = nullptr;
        if (ZebLists::CopyListW(list, &copy) != ZEB_RTNORM)
            return;
        // insert reports true only for a drawing not yet in the set, so the reactor is added once
        // however many of its lists are kept. A failed copy has already returned by now.
        if (m_databases.insert(database).second)
            const_cast<OdDbDatabase*>(database)->addReactor(m_reactor.get());
        m_kept[key] = Kept{database, copy};
    }

    // The object changed: its list goes, and its owner's; a change of
    // anything but an entity (a record, a dictionary) may rename what every
    // list of its drawing names, so those go too.
    void Changed(const OdDbDatabase* database, const OdDbObject* object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!object || OdDbEntity::cast(object).isNull()) {
            ForgetDrawing(database);
            return;
        }
        Forget(object->objectId().stub());
        Forget(object->ownerId().stub());
    }

    void Goodbye(const OdDbDatabase* database)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ForgetDrawing(database);
        // Taking the drawing out of the set lets a later one at the same address get the reactor
        // again.
        if (m_databases.erase(database))
            const_cast<OdDbDatabase*>(database)->removeReactor(m_reactor.get());
    }

private:
    class Reactor : public OdDbDatabaseReactor
    {
    public:
        void objectModified(const OdDbDatabase* db, const OdDbObject* object) override
        {
            Instance().Changed(db, object);
        }
        void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool) override
        {
            Instance().Changed(db, object);
        }
        void objectUnAppended(const OdDbDatabase* db, const OdDbObject* object) override
        {
            Instance().Changed(db, object);
        }
        void objectReAppended(const OdDbDatabase* db, const OdDbObject* object) override
        {
            Instance().Changed(db, object);
        }
        void goodbye(const OdDbDatabase* db) override { Instance().Goodbye(db); }
    };

    Cache() : m_reactor(std::make_unique<OdStaticRxObject<Reactor>>()) {}

    void Forget(OdDbStub* key)
    {
        const auto found = m_kept.find(key);
        if (found == m_kept.end())
            return;
        ZebLists::RelRbW(found->second.list);
        m_kept.erase(found);
    }

    void ForgetDrawing(const OdDbDatabase* database)
    {
        // erase answers the next position, because the erased iterator itself may not be advanced.
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->second.database == database) {
                ZebLists::RelRbW(it->second.list);
                it = m_kept.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::map<OdDbStub*, Kept> m_kept;
    std::set<const OdDbDatabase*> m_databases;
    // Drawings are given this as a plain pointer, so it has to live as long as the cache.
    std::unique_ptr<OdStaticRxObject<Reactor>> m_reactor;
};

} // namespace

namespace ZebListCache {

zeb_resbufW* ListOf(const OdDbObject* object)
{
    if (!object)
        return nullptr;
    const OdDbObjectId id = object->objectId();
    const OdDbDatabase* database = id.isNull() ? nullptr : id.database();
    // What an object open for write holds may not have been told yet.
    const bool keepable = database && !object->isWriteEnabled();
    if (keepable)
        if (zeb_resbufW* copy = Cache::Instance().CopyOf(id.stub()))
            return copy;
    zeb_resbufW* list = ZebResBufs::FromOdResBuf(object->dxfOutToResBuf(true).get());
    if (keepable && list)
        Cache::Instance().Keep(id.stub(), database, list);
    return list;
}

} // namespace ZebListCache
