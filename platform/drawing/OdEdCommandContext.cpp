/*
 * Gives a command its surroundings: the user input, the drawing, and a keyed store for passing
 * objects between commands. The store lives in the abstract base class, while the concrete class
 * is private to this file, so contexts are obtained from the factories, of which createObject
 * forwards to createWith with no drawing.
 */
#include "drawing/OdEdCommandContext.h"

#include "drawing/OdEdUserIO.h"
#include "drawing/OdRxClass.h"

ODRX_DEFINE_ABSTRACT_MEMBERS(OdEdCommandContext, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdDbCommandContext, OdEdCommandContext)

void OdEdCommandContext::setArbitraryData(const OdString& key, OdRxObject* data)
{
    if (data)
        m_arbitraryData[key] = data;
    else
        m_arbitraryData.erase(key);
}

OdRxObjectPtr OdEdCommandContext::arbitraryData(const OdString& key) const
{
    auto found = m_arbitraryData.find(key);
    return found == m_arbitraryData.end() ? OdRxObjectPtr() : found->second;
}

OdDbUserIO* OdDbCommandContext::dbUserIO()
{
    // A null userIO() needs no check, because dynamic_cast turns a null pointer into null.
    return dynamic_cast<OdDbUserIO*>(userIO());
}

namespace {

class OdDbCommandContextImpl : public OdDbCommandContext
{
public:
    OdDbCommandContextImpl(OdEdUserIO* userIO, OdDbDatabase* database, OdRxObject* baseDatabase)
        : m_userIO(userIO), m_database(database), m_baseDatabase(baseDatabase)
    {
    }

    OdEdUserIO* userIO() override { return m_userIO.get(); }
    OdRxObject* baseDatabase() override { return m_baseDatabase; }
    OdDbDatabase* database() override { return m_database; }

private:
    OdEdUserIOPtr m_userIO;
    OdDbDatabase* m_database;
    // Stored separately, so nothing here has to convert a database pointer between its two
    // classes.
    OdRxObject* m_baseDatabase;
};

} // namespace

OdDbCommandContextPtr OdDbCommandContext::createObject(OdEdUserIO* userIO)
{
    return createWith(userIO, nullptr, nullptr);
}

OdDbCommandContextPtr OdDbCommandContext::createWith(OdEdUserIO* userIO, OdDbDatabase* database,
                                                    OdRxObject* baseDatabase)
{
    return OdRxObjectImpl<OdDbCommandContextImpl, OdDbCommandContext>::createObject(userIO, database,
                                                                                   baseDatabase);
}
