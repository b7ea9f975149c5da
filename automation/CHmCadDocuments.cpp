/*
 * Keeps one Document object for each open document, in a map keyed by the document's address, and
 * answers the calls that list, add, open and close drawings. Create registers a reactor with the
 * document manager and then enters the documents already open; from then on the reactor calls
 * Enter and Drop as documents come and go. Members that hand out a Document object go through
 * Wrapper, which asks the manager whether the document is open and makes a missing object. The
 * manager is looked up afresh in each call, and without one the answers are failures, nulls or
 * empty lists.
 */
#include "automation/CHmCadDocuments.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "commands/HmSaveQuestion.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QFileInfo>

namespace {

// Null while the system services or their manager do not exist, so each caller tests the answer
// before using it.
CHmDocumentManager* DocumentManager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

// Passes the manager's notices on to the collection. It holds a plain reference, so it must not
// outlive the collection, which owns it and takes it off the manager in its destructor.
class CHmDocumentsReactor : public CHmDocumentManagerReactor
{
public:
    explicit CHmDocumentsReactor(CHmCadDocuments& owner) : m_owner(owner) {}
    void DocumentCreated(CHmDocument* document) override { m_owner.Enter(document); }
    void DocumentDestroyed(const CHmDocument* document, const CHmString&) override { m_owner.Drop(document); }

private:
    CHmCadDocuments& m_owner;
};

// DBMOD is zero while a drawing has no unsaved changes. A document without a database counts as
// unmodified.
bool IsModified(CHmDocument* document)
{
    const CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    return database && database->getDBMOD() != 0;
}

} // namespace

// Walks the manager's documents and not a collection's map, so it needs no Documents object to
// exist.
QStringList HmModifiedDrawingNames()
{
    QStringList names;
    if (CHmDocumentManager* manager = DocumentManager())
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            if (CHmDocument* document = manager->GetDocumentAt(i); document && IsModified(document))
                names << HmShownDrawingName(document);
    return names;
}

CHmCadDocuments::CHmCadDocuments(CHmCadApplication* owner) : m_owner(owner) {}

// The reactor leaves the manager first, so that no notice reaches a collection being taken apart.
// The Document objects are then unbound, because clients may still hold them after the map has let
// go.
CHmCadDocuments::~CHmCadDocuments()
{
    if (m_reactor)
        if (CHmDocumentManager* manager = DocumentManager())
            manager->RemoveReactor(m_reactor.get());
    for (auto& entry : m_documents)
        entry.second->SetDocument(nullptr);
}

HRESULT CHmCadDocuments::Create(CHmCadApplication* owner, CHmRefPtr<CHmCadDocuments>* out)
{
    CHmRefPtr<CHmCadDocuments> documents(new CHmCadDocuments(owner));
    if (CHmDocumentManager* manager = DocumentManager()) {
        // Registered before the walk over the open documents; one met both ways is entered once,
        // since Enter keeps the object it already has. Without a manager the collection is made
        // all the same, empty and with no reactor.
        documents->m_reactor = std::make_unique<CHmDocumentsReactor>(*documents);
        manager->AddReactor(documents->m_reactor.get());
        // Documents opened before this collection was made have entries
        // too, so every index and every walk finds its Document object.
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            if (CHmDocument* document = manager->GetDocumentAt(i))
                documents->Enter(document);
    }
    *out = documents;
    return S_OK;
}

// Calling this again for the same document does nothing, so a client goes on with the same
// Document object. That lets the reactor, Create and Wrapper all call it without agreeing on who
// comes first.
void CHmCadDocuments::Enter(CHmDocument* document)
{
    if (!document)
        return;
    auto& entry = m_documents[document];
    if (entry)
        return;
    CHmRefPtr<CHmCadDocument> wrapper;
    if (HmFailed(CHmCadDocument::Create(this, &wrapper)))
        return;
    wrapper->SetDocument(document);
    entry = wrapper;
}

void CHmCadDocuments::Drop(const CHmDocument* document)
{
    auto found = m_documents.find(document);
    if (found == m_documents.end())
        return;
    // This reference keeps the object alive once its entry is erased, which may have held the last
    // one. The entry goes before the object is unbound, so a lookup made meanwhile no longer finds
    // it.
    CHmRefPtr<CHmCadDocument> wrapper = found->second;
    m_documents.erase(found);
    wrapper->SetDocument(nullptr);
}

// The test for an open document comes before Enter, so that an address of a closed document cannot
// bring a new entry into the map. The pointer returned is the map's own; a caller that keeps it
// must take a reference, as Answer does.
CHmCadDocument* CHmCadDocuments::Wrapper(CHmDocument* document)
{
    CHmDocumentManager* manager = DocumentManager();
    if (!document || !manager || !manager->IsOpen(document))
        return nullptr;
    Enter(document);
    auto found = m_documents.find(document);
    return found == m_documents.end() ? nullptr : found->second.get();
}

// The argument is only compared by address, so an object of another kind or of another collection
// simply finds no match.
CHmDocument* CHmCadDocuments::DocumentOf(const CHmDispatch* wrapper) const
{
    for (const auto& entry : m_documents)
        if (entry.second.get() == wrapper)
            return entry.second->GetDocument();
    return nullptr;
}

// A null document also ends as E_FAIL, which covers a manager that could not create or open one.
// On failure the output is not written, so Item, Add and Open clear it beforehand.
HRESULT CHmCadDocuments::Answer(CHmDocument* document, CHmDispatchPtr* out)
{
    CHmCadDocument* wrapper = Wrapper(document);
    if (!wrapper)
        return E_FAIL;
    *out = CHmDispatchPtr(wrapper);
    return S_OK;
}

HRESULT CHmCadDocuments::Item(CHmDispVariant index, CHmDispatchPtr* document)
{
    *document = CHmDispatchPtr();
    CHmDispVariant number;
    // The manager counts and indexes documents in 16 bits, hence VT_UI2. With three documents
    // open, 0 to 2 are accepted and 3 is refused with a text that gives both numbers.
    const HRESULT hr = index.ChangeType(number, VT_UI2);
    if (HmFailed(hr))
        return hr;
    CHmDocumentManager* manager = DocumentManager();
    if (!manager)
        return E_FAIL;
    if (number.Integer() >= manager->GetDocumentCount()) {
        HmSetErrorText(QStringLiteral("No document has the index %1; %2 are open.")
                           .arg(number.Integer())
                           .arg(manager->GetDocumentCount()));
        return E_INVALIDARG;
    }
    return Answer(manager->GetDocumentAt(uint16_t(number.Integer())), document);
}

HRESULT CHmCadDocuments::get__NewEnum(CHmDispatchPtr* enumerator)
{
    // The walk follows the document manager's order, as Item does.
    auto snapshot = std::make_shared<std::vector<CHmDispVariant>>();
    // The list is filled once, so documents opened or closed during a walk do not change what that
    // walk visits.
    if (CHmDocumentManager* manager = DocumentManager())
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            if (CHmCadDocument* wrapper = Wrapper(manager->GetDocumentAt(i)))
                snapshot->push_back(CHmDispVariant::Object(wrapper));
    *enumerator = CHmDispatchPtr(new CHmEnumVariant(snapshot));
    return S_OK;
}

HRESULT CHmCadDocuments::get_Count(int32_t* count)
{
    CHmDocumentManager* manager = DocumentManager();
    *count = manager ? manager->GetDocumentCount() : 0;
    return S_OK;
}

HRESULT CHmCadDocuments::get_Application(CHmDispatchPtr* application)
{
    return HmApplicationProperty(m_owner, application);
}

HRESULT CHmCadDocuments::Add(CHmDispVariant templateName, CHmDispatchPtr* document)
{
    *document = CHmDispatchPtr();
    QString name;
    if (!templateName.IsAbsent()) {
        const HRESULT hr = HmFromVariant(templateName, name);
        if (HmFailed(hr))
            return hr;
    }
    CHmDocumentManager* manager = DocumentManager();
    if (!manager)
        return E_FAIL;
    // An absent or empty name means a new drawing without a template, so only a name that was
    // given is looked for on disk.
    if (!name.isEmpty() && !QFileInfo(name).isFile()) {
        HmSetErrorText(QStringLiteral("The template %1 was not found.").arg(name));
        return E_FAIL;
    }
    try {
        // Answer finds or makes the Document object itself, so the result does not depend on the
        // reactor having heard of the new document yet.
        return Answer(manager->CreateNewDocument(CHmString(name), kHmNewMetric, OdString(), CHmString()), document);
    } catch (const OdError&) {
        return E_FAIL;
    }
}

HRESULT CHmCadDocuments::Open(QString name, CHmDispVariant readOnly, CHmDispVariant password,
                              CHmDispatchPtr* document)
{
    *document = CHmDispatchPtr();
    // Both optional arguments are converted before the manager is asked for anything, so an
    // argument of the wrong type opens no drawing. Left out, they mean writable and an empty
    // password.
    VARIANT_BOOL readOnlyFlag = VARIANT_FALSE;
    if (!readOnly.IsAbsent()) {
        const HRESULT hr = HmFromVariant(readOnly, readOnlyFlag);
        if (HmFailed(hr))
            return hr;
    }
    QString passwordText;
    if (!password.IsAbsent()) {
        const HRESULT hr = HmFromVariant(password, passwordText);
        if (HmFailed(hr))
            return hr;
    }
    CHmDocumentManager* manager = DocumentManager();
    if (!manager)
        return E_FAIL;
    // A missing file is the caller's to hear about, not a message box on a
    // screen nobody may watch.
    if (!QFileInfo(name).isFile()) {
        HmSetErrorText(QStringLiteral("The drawing %1 was not found.").arg(name));
        return E_FAIL;
    }
    try {
        const int32_t code = readOnlyFlag != VARIANT_FALSE ? kHmOpenReadOnly : kHmOpenPlain;
        return Answer(manager->OpenDocumentFile(CHmString(name), nullptr, code, OdString(passwordText)), document);
    } catch (const OdError&) {
        return E_FAIL;
    }
}

HRESULT CHmCadDocuments::Close()
{
    CHmDocumentManager* manager = DocumentManager();
    if (!manager)
        return E_FAIL;
    // Closing asks nothing, so a drawing with unsaved changes would be lost:
    // nothing is closed while one is open, and the answer names it.
    const QStringList modified = HmModifiedDrawingNames();
    if (!modified.isEmpty()) {
        HmSetErrorText(QStringLiteral("Not closed: %1 has unsaved changes. Save or discard them first.")
                           .arg(modified.join(QStringLiteral(", "))));
        return E_FAIL;
    }
    try {
        // Takes the current document each time instead of counting through indexes, which shift as
        // documents close. If one fails to close, those closed before it stay closed.
        while (CHmDocument* current = manager->GetCurrentDocument()) {
            // Holds the document through the close, so that the address given to IsOpen afterwards
            // still stands for it.
            CHmDocumentPtr kept(current);
            manager->CloseDocument(current);
            // A document the manager would not close would loop for ever.
            if (manager->IsOpen(current))
                return E_FAIL;
        }
    } catch (const OdError&) {
        return E_FAIL;
    }
    return S_OK;
}
