/*
 * Keeps a table from database to graphics model and answers what views ask: whether field
 * backgrounds show, which generation the picture belongs to, and whether an object has a field. A
 * model enters itself in the table on construction and leaves it on destruction; Find looks it up
 * under the same lock. Without a model the FIELDDISPLAY variable is read directly and the
 * generation is 0.
 */
#include "drawing/CHmGsModel.h"

#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdError.h"

#include <mutex>
#include <unordered_map>

namespace {

// Guards the table alone; a pointer returned by Find is valid just as long as the model's owner
// keeps it.
std::mutex g_modelsLock;
std::unordered_map<const OdDbDatabase*, CHmGsModelImpl*>& Models()
{
    static std::unordered_map<const OdDbDatabase*, CHmGsModelImpl*> models;
    return models;
}

bool FieldDisplayVariable()
{
    const OdDbHostAppServices* services = oddbCurrentHostAppServices();
    // Without host services the variable counts as on.
    return !services || services->getFIELDDISPLAY() != 0;
}

bool IsField(const OdDbObject* object)
{
    return object && object->dxfName() == OdString(u"FIELD");
}

} // namespace

CHmGsModelImpl::CHmGsModelImpl(const OdDbDatabase* database)
    : m_database(database), m_fieldDisplay(FieldDisplayVariable())
{
    std::lock_guard<std::mutex> lock(g_modelsLock);
    Models()[m_database] = this;
}

CHmGsModelImpl::~CHmGsModelImpl()
{
    std::lock_guard<std::mutex> lock(g_modelsLock);
    auto found = Models().find(m_database);
    // If a second model was made for the same database it took over the entry, so the first one's
    // destructor must leave that entry alone.
    if (found != Models().end() && found->second == this)
        Models().erase(found);
}

CHmGsModelImpl* CHmGsModelImpl::Find(const OdDbDatabase* database)
{
    std::lock_guard<std::mutex> lock(g_modelsLock);
    auto found = Models().find(database);
    return found == Models().end() ? nullptr : found->second;
}

void CHmGsModelImpl::ApplyFIELDDISPLAYChanges()
{
    // Always a new generation: views of a drawing whose model is made by
    // this change drew by the variable as it stood before.
    m_fieldDisplay = FieldDisplayVariable();
    // Raised after the setting is stored, so a view that sees the new number also reads the new
    // setting.
    ++m_generation;
}

bool HmShowsFieldBackgrounds(const OdDbDatabase* database)
{
    if (const CHmGsModelImpl* model = CHmGsModelImpl::Find(database))
        return model->ShowsFieldBackgrounds();
    return FieldDisplayVariable();
}

uint64_t HmGraphicsModelGeneration(const OdDbDatabase* database)
{
    const CHmGsModelImpl* model = CHmGsModelImpl::Find(database);
    return model ? model->Generation() : 0;
}

bool HmHasField(const OdDbObject& object)
{
    const OdDbObjectId dictionaryId = object.extensionDictionary();
    if (dictionaryId.isNull())
        return false;
    // Opening an object can throw OdError; such an object counts as having no field.
    try {
        OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject());
        if (dictionary.isNull())
            return false;
        OdDbObjectPtr entry = dictionary->getAt(OdString(u"ACAD_FIELD"), OdDb::kForRead);
        if (entry.isNull())
            return false;
        if (IsField(entry.get()))
            return true;
        // The usual form: a dictionary of the object's fields by the
        // property they stand for ("TEXT").
        OdDbDictionaryPtr fields = OdDbDictionary::cast(entry);
        if (fields.isNull())
            return false;
        for (OdDbDictionaryIteratorPtr it = fields->newIterator(); !it->done(); it->next())
            if (IsField(it->objectId().openObject().get()))
                return true;
    } catch (const OdError&) {
    }
    return false;
}
