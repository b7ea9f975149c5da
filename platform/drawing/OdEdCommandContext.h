#pragma once

// What a command runs with: the user-input object that answers its prompts,
// the drawing it works on, and data that commands leave for each other.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <map>

class OdDbDatabase;
class OdDbUserIO;
class OdEdUserIO;

class OdEdCommandContext : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdCommandContext);

public:
    // Borrowed; may be null.
    virtual OdEdUserIO* userIO() = 0;
    // The drawing as a plain object (borrowed); may be null.
    virtual OdRxObject* baseDatabase() = 0;

    // Keeps a reference to data under the key; null data removes the entry.
    virtual void setArbitraryData(const OdString& key, OdRxObject* data);
    // The data under the key, or null.
    virtual OdRxObjectPtr arbitraryData(const OdString& key) const;

private:
    std::map<OdString, OdRxObjectPtr> m_arbitraryData;
};
typedef OdSmartPtr<OdEdCommandContext> OdEdCommandContextPtr;

class OdDbCommandContext : public OdEdCommandContext
{
    ODRX_DECLARE_MEMBERS(OdDbCommandContext);

public:
    // Borrowed; may be null.
    virtual OdDbDatabase* database() = 0;
    // userIO() when it is an OdDbUserIO, else null.
    OdDbUserIO* dbUserIO();

    // A context over a user-input object (referenced) and a database (borrowed:
    // the caller, usually a document, owns it and outlives the context). The
    // template form is used where OdDbDatabase is a complete class.
    template <class TDatabase>
    static OdSmartPtr<OdDbCommandContext> createObject(OdEdUserIO* userIO, TDatabase* database)
    {
        return createWith(userIO, database, database);
    }
    static OdSmartPtr<OdDbCommandContext> createObject(OdEdUserIO* userIO);
    // database and baseDatabase are the same object seen as its two classes.
    static OdSmartPtr<OdDbCommandContext> createWith(OdEdUserIO* userIO, OdDbDatabase* database,
                                                    OdRxObject* baseDatabase);
};
typedef OdSmartPtr<OdDbCommandContext> OdDbCommandContextPtr;
