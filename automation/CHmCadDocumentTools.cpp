#include "automation/CHmCadDocumentTools.h"

#include "automation/CHmCadDocument.h"
#include "automation/CHmCadSelectionSets.h"

CHmCadDocumentTools::CHmCadDocumentTools(CHmCadDocument& owner) : m_owner(owner) {}

CHmCadDocumentTools::~CHmCadDocumentTools()
{
    Bind(nullptr);
    if (m_selectionSets)
        m_selectionSets->SetApplicationSource(nullptr);
}

void CHmCadDocumentTools::Bind(CHmDocument* document)
{
    m_document = document;
    if (m_selectionSets)
        m_selectionSets->SetDocument(document);
}

HRESULT CHmCadDocumentTools::get_SelectionSets(CHmDispatchPtr* sets)
{
    if (!m_document)
        return E_FAIL;
    if (!m_selectionSets) {
        m_selectionSets = CHmRefPtr<CHmCadSelectionSets>(new CHmCadSelectionSets());
        m_selectionSets->SetDocument(m_document);
        CHmCadDocument* owner = &m_owner;
        m_selectionSets->SetApplicationSource([owner](CHmDispatchPtr* application) {
            return owner->get_Application(application);
        });
    }
    *sets = CHmDispatchPtr(m_selectionSets.get());
    return S_OK;
}

namespace {

typedef HRESULT (CHmCadDocumentTools::*ToolGetter)(CHmDispatchPtr*);

void AddTool(CHmMemberTable& members, const char* name, int32_t dispid, ToolGetter getter)
{
    members.Add(QString::fromLatin1(name), dispid).get = [getter](CHmDispatch& document, CHmDispVariant& result) {
        CHmDispatchPtr tool;
        const HRESULT hr = (static_cast<CHmCadDocument&>(document).Tools().*getter)(&tool);
        if (HmSucceeded(hr))
            result = CHmDispVariant::Object(tool.get());
        return hr;
    };
}

} // namespace

void HmAddDocumentToolMembers(CHmMemberTable& members)
{
    AddTool(members, "SelectionSets", 32, &CHmCadDocumentTools::get_SelectionSets);
}
