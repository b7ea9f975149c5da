#include "automation/CHmCadDocumentTools.h"

#include "automation/CHmCadDocument.h"
#include "automation/CHmCadPlot.h"
#include "automation/CHmCadSelectionSets.h"
#include "automation/CHmCadUtility.h"

namespace {

// The Application as the owning Document answers it.
std::function<HRESULT(CHmDispatchPtr*)> ApplicationOf(CHmCadDocument& owner)
{
    CHmCadDocument* document = &owner;
    return [document](CHmDispatchPtr* application) { return document->get_Application(application); };
}

} // namespace

CHmCadDocumentTools::CHmCadDocumentTools(CHmCadDocument& owner) : m_owner(owner) {}

CHmCadDocumentTools::~CHmCadDocumentTools()
{
    Bind(nullptr);
    if (m_selectionSets)
        m_selectionSets->SetApplicationSource(nullptr);
    if (m_utility)
        m_utility->SetApplicationSource(nullptr);
    if (m_plot)
        m_plot->SetApplicationSource(nullptr);
}

void CHmCadDocumentTools::Bind(CHmDocument* document)
{
    m_document = document;
    if (m_selectionSets)
        m_selectionSets->SetDocument(document);
    if (m_utility)
        m_utility->SetDocument(document);
    if (m_plot)
        m_plot->SetDocument(document);
}

HRESULT CHmCadDocumentTools::get_SelectionSets(CHmDispatchPtr* sets)
{
    if (!m_document)
        return E_FAIL;
    if (!m_selectionSets) {
        m_selectionSets = CHmRefPtr<CHmCadSelectionSets>(new CHmCadSelectionSets());
        m_selectionSets->SetDocument(m_document);
        m_selectionSets->SetApplicationSource(ApplicationOf(m_owner));
    }
    *sets = CHmDispatchPtr(m_selectionSets.get());
    return S_OK;
}

HRESULT CHmCadDocumentTools::get_Utility(CHmDispatchPtr* utility)
{
    if (!m_document)
        return E_FAIL;
    if (!m_utility) {
        m_utility = CHmRefPtr<CHmCadUtility>(new CHmCadUtility());
        m_utility->SetDocument(m_document);
        m_utility->SetApplicationSource(ApplicationOf(m_owner));
    }
    *utility = CHmDispatchPtr(m_utility.get());
    return S_OK;
}

HRESULT CHmCadDocumentTools::get_Plot(CHmDispatchPtr* plot)
{
    if (!m_document)
        return E_FAIL;
    if (!m_plot) {
        m_plot = CHmRefPtr<CHmCadPlot>(new CHmCadPlot());
        m_plot->SetDocument(m_document);
        m_plot->SetApplicationSource(ApplicationOf(m_owner));
    }
    *plot = CHmDispatchPtr(m_plot.get());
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
    AddTool(members, "Utility", 41, &CHmCadDocumentTools::get_Utility);
    AddTool(members, "Plot", 23, &CHmCadDocumentTools::get_Plot);
}
