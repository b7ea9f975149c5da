#pragma once

// The objects a Document owns beside its drawing part: its SelectionSets
// collection, its Utility and its Plot object. Each is made on first
// request, the same one on every later request, and follows the
// Document's binding; once the Document goes they answer E_FAIL.

#include "dispatch/CHmDispatch.h"

class CHmCadDocument;
class CHmCadPlot;
class CHmCadSelectionSets;
class CHmCadUtility;
class CHmDocument;
class OdDbDatabase;

class CHmCadDocumentTools
{
public:
    explicit CHmCadDocumentTools(CHmCadDocument& owner);
    ~CHmCadDocumentTools();
    CHmCadDocumentTools(const CHmCadDocumentTools&) = delete;
    CHmCadDocumentTools& operator=(const CHmCadDocumentTools&) = delete;

    void Bind(CHmDocument* document);

    HRESULT get_SelectionSets(CHmDispatchPtr* sets);
    HRESULT get_Utility(CHmDispatchPtr* utility);
    HRESULT get_Plot(CHmDispatchPtr* plot);
    // The SelectionSets member that follows the current selection, and a new
    // member holding the pick-first entities on each request.
    HRESULT get_ActiveSelectionSet(CHmDispatchPtr* set);
    HRESULT get_PickfirstSelectionSet(CHmDispatchPtr* set);

private:
    // The object, made and bound on the first request.
    template <class T>
    HRESULT Give(CHmRefPtr<T>& tool, CHmDispatchPtr* out);

    CHmCadDocument& m_owner;
    CHmDocument* m_document = nullptr;
    CHmRefPtr<CHmCadSelectionSets> m_selectionSets;
    CHmRefPtr<CHmCadUtility> m_utility;
    CHmRefPtr<CHmCadPlot> m_plot;
};

// The frame of the members of these objects: E_FAIL without the drawing of
// the document or when the drawing library raises an error, else the
// body's answer.
HRESULT HmWithDocumentDrawing(CHmDocument* document, const std::function<HRESULT(OdDbDatabase&)>& body);

// Adds the SelectionSets, Utility and Plot properties to a Document's members.
void HmAddDocumentToolMembers(CHmMemberTable& documentMembers);
