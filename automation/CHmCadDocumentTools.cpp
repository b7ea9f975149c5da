/*
 * Creates a document's selection sets, utility and plot objects the first time each is asked for,
 * then keeps them and hands out the same ones. Binding passes the current document to the tools
 * that exist already; one made later picks it up from m_document when it is created. Clients
 * arrive through the member table filled at the end, whose getters go from the Document to its
 * Tools() and on to the matching method here.
 */
#include "automation/CHmCadDocumentTools.h"

#include "automation/CHmCadDocument.h"
#include "automation/CHmCadPlot.h"
#include "automation/CHmCadSelectionSets.h"
#include "automation/CHmCadUtility.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdError.h"

// Runs body on the document's database. Without a database the answer is E_FAIL and body is not
// run; an OdError thrown inside becomes E_FAIL too, while other exceptions pass through.
HRESULT HmWithDocumentDrawing(CHmDocument* document, const std::function<HRESULT(OdDbDatabase&)>& body)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    OdDbDatabase* database = own ? own->GetDatabase() : nullptr;
    if (!database)
        return E_FAIL;
    try {
        return body(*database);
    } catch (const OdError&) {
        return E_FAIL;
    }
}

namespace {

// The Application as the owning Document answers it.
std::function<HRESULT(CHmDispatchPtr*)> ApplicationOf(CHmCadDocument& owner)
{
    // The function keeps a plain pointer, not a reference count, so it must be cleared from each
    // tool before the owner is gone; the destructor does that.
    CHmCadDocument* document = &owner;
    return [document](CHmDispatchPtr* application) { return document->get_Application(application); };
}

} // namespace

CHmCadDocumentTools::CHmCadDocumentTools(CHmCadDocument& owner) : m_owner(owner) {}

CHmCadDocumentTools::~CHmCadDocumentTools()
{
    Bind(nullptr);
    // The objects may outlive this Document in a client's hands.
    const auto forget = [](auto& tool) {
        if (tool)
            tool->SetApplicationSource(nullptr);
    };
    forget(m_selectionSets);
    forget(m_utility);
    forget(m_plot);
}

void CHmCadDocumentTools::Bind(CHmDocument* document)
{
    m_document = document;
    const auto bind = [document](auto& tool) {
        if (tool)
            tool->SetDocument(document);
    };
    bind(m_selectionSets);
    bind(m_utility);
    bind(m_plot);
}

template <class T>
HRESULT CHmCadDocumentTools::Give(CHmRefPtr<T>& tool, CHmDispatchPtr* out)
{
    // Tested before the tool itself, so after Bind(nullptr) even a tool made earlier is refused
    // and out stays unchanged.
    if (!m_document)
        return E_FAIL;
    if (!tool) {
        tool = CHmRefPtr<T>(new T());
        tool->SetDocument(m_document);
        tool->SetApplicationSource(ApplicationOf(m_owner));
    }
    *out = CHmDispatchPtr(tool.get());
    return S_OK;
}

HRESULT CHmCadDocumentTools::get_SelectionSets(CHmDispatchPtr* sets)
{
    return Give(m_selectionSets, sets);
}

HRESULT CHmCadDocumentTools::get_Utility(CHmDispatchPtr* utility)
{
    return Give(m_utility, utility);
}

HRESULT CHmCadDocumentTools::get_Plot(CHmDispatchPtr* plot)
{
    return Give(m_plot, plot);
}

HRESULT CHmCadDocumentTools::get_ActiveSelectionSet(CHmDispatchPtr* set)
{
    CHmDispatchPtr sets;
    // Called for its side effect: it makes m_selectionSets exist before it is dereferenced, even
    // if the client never asked for SelectionSets.
    const HRESULT hr = Give(m_selectionSets, &sets);
    return HmFailed(hr) ? hr : m_selectionSets->CurrentSelection(set);
}

HRESULT CHmCadDocumentTools::get_PickfirstSelectionSet(CHmDispatchPtr* set)
{
    CHmDispatchPtr sets;
    const HRESULT hr = Give(m_selectionSets, &sets);
    return HmFailed(hr) ? hr : m_selectionSets->AddPickfirstCopy(set);
}

namespace {

typedef HRESULT (CHmCadDocumentTools::*ToolGetter)(CHmDispatchPtr*);

void AddTool(CHmMemberTable& members, const char* name, int32_t dispid, ToolGetter getter)
{
    members.Add(QString::fromLatin1(name), dispid).get = [getter](CHmDispatch& document, CHmDispVariant& result) {
        CHmDispatchPtr tool;
        // The cast is unchecked, so these members belong only in the table of a CHmCadDocument.
        const HRESULT hr = (static_cast<CHmCadDocument&>(document).Tools().*getter)(&tool);
        if (HmSucceeded(hr))
            result = CHmDispVariant::Object(tool.get());
        return hr;
    };
}

} // namespace

void HmAddDocumentToolMembers(CHmMemberTable& members)
{
    // Early-bound automation clients call by these numbers, so changing one breaks them.
    AddTool(members, "SelectionSets", 32, &CHmCadDocumentTools::get_SelectionSets);
    AddTool(members, "Utility", 41, &CHmCadDocumentTools::get_Utility);
    AddTool(members, "Plot", 23, &CHmCadDocumentTools::get_Plot);
    AddTool(members, "ActiveSelectionSet", 33, &CHmCadDocumentTools::get_ActiveSelectionSet);
    AddTool(members, "PickfirstSelectionSet", 55, &CHmCadDocumentTools::get_PickfirstSelectionSet);
}
