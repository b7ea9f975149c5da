#pragma once

// The Documents collection of one Application: one Document object for each
// open document, kept in step with the document manager, and the members
// that list, add, open and close drawings.

#include "automation/CHmCadInterfaces.h"

#include <map>
#include <memory>

class CHmCadApplication;
class CHmCadDocument;
class CHmDocument;
class CHmDocumentManagerReactor;

class CHmCadDocuments : public ICadDocuments
{
public:
    // A collection with an entry for every document already open.
    static HRESULT Create(CHmCadApplication* owner, CHmRefPtr<CHmCadDocuments>* out);

    // The owning Application is going away.
    void DetachOwner() { m_owner = nullptr; }
    CHmCadApplication* Owner() const { return m_owner; }

    // The Document object of an open document, made when it has none yet;
    // null for a document that is not open.
    CHmCadDocument* Wrapper(CHmDocument* document);
    // The document a Document object of this collection stands for, else null.
    CHmDocument* DocumentOf(const CHmDispatch* wrapper) const;

    // Hears documents come and go.
    void Enter(CHmDocument* document);
    void Drop(const CHmDocument* document);

    HRESULT Item(CHmDispVariant index, CHmDispatchPtr* document) override;
    HRESULT get__NewEnum(CHmDispatchPtr* enumerator) override;
    HRESULT get_Count(int32_t* count) override;
    HRESULT get_Application(CHmDispatchPtr* application) override;
    HRESULT Add(CHmDispVariant templateName, CHmDispatchPtr* document) override;
    HRESULT Open(QString name, CHmDispVariant readOnly, CHmDispVariant password, CHmDispatchPtr* document) override;
    HRESULT Close() override;

private:
    explicit CHmCadDocuments(CHmCadApplication* owner);
    ~CHmCadDocuments() override;

    // The new document's Document object as the member's answer.
    HRESULT Answer(CHmDocument* document, CHmDispatchPtr* out);

    CHmCadApplication* m_owner;
    std::map<const CHmDocument*, CHmRefPtr<CHmCadDocument>> m_documents;
    std::unique_ptr<CHmDocumentManagerReactor> m_reactor;
};

// The names of the open drawings with unsaved changes, as they are shown.
QStringList HmModifiedDrawingNames();
