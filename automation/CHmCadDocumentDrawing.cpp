/*
 * Joins a Document object to the drawing it is bound to, in both directions. Bind takes the
 * document and registers one reactor with the editor; the reactor passes on the commands of that
 * drawing alone, through Fire, to the connection point that clients listen on. Calls from clients
 * enter through the member table filled at the end: an entry converts its arguments, finds the
 * part with PartOf and calls the member there. Members that run through Guard share its answer of
 * E_FAIL for an unbound part or an OdError. The reactor refers back to the part, so the destructor
 * unbinds first.
 */
#include "automation/CHmCadDocumentDrawing.h"

#include "automation/CHmCadDocument.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmEditor.h"

#include <tuple>

// Hears the commands of every drawing and raises those of the bound one on
// its Document.
class CHmCadDocumentDrawing::Reactor : public CHmEditorReactor, public OdEdCommandStackReactor
{
public:
    explicit Reactor(CHmCadDocumentDrawing& owner) : m_owner(owner) {}
    // Runtime type queries see a plain editor reactor; Reactor has no class description of its
    // own.
    OdRxClass* isA() const override { return CHmEditorReactor::desc(); }

    void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override
    {
        // A null command still raises the event, with an empty name, so clients see begin and end
        // in pairs.
        if (Mine(context))
            m_owner.Fire(kDocEventBeginCommand, command ? command->localName().qString() : QString());
    }
    void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override
    {
        if (Mine(context))
            m_owner.Fire(kDocEventEndCommand, command ? command->localName().qString() : QString());
    }
    // A null command means that this reactor offers nothing for the unknown name.
    OdEdCommandPtr unknownCommand(const OdString&, OdEdCommandContext*) override { return OdEdCommandPtr(); }

private:
    // Commands run in other drawings reach only their own Document objects.
    bool Mine(OdEdCommandContext* context) const
    {
        if (!context || !m_owner.m_document)
            return false;
        // Only a context that belongs to a database can tell which drawing the command runs in;
        // others are ignored.
        OdSmartPtr<OdDbCommandContext> drawingContext = OdDbCommandContext::cast(context);
        if (drawingContext.isNull())
            return false;
        OdDbDatabase* database = drawingContext->database();
        // Drawings are compared by address. The null test keeps a context without a database from
        // matching a document that has none either.
        return database && database == HmDatabaseOf(m_owner.m_document->GetHmDatabase());
    }

    // The part owns the reactor through m_reactor, so this reference holds as long as the reactor
    // does.
    CHmCadDocumentDrawing& m_owner;
};

const CHmMemberTable& HmCadDocumentEvents()
{
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays valid for every connection point.
    static const CHmMemberTable table = [] {
        CHmMemberTable events(QStringLiteral("_DCadDocumentEvents"));
        // The identifiers have gaps (25 is followed by 29), so each is written out and none is
        // counted from its position. Those that are raised must agree with CHmCadDocumentEvent, as
        // 6 and 7 do for the command events.
        const std::pair<const char*, int32_t> declared[] = {
            {"BeginSave", 1},
            {"EndSave", 2},
            {"BeginCommand", 6},
            {"EndCommand", 7},
            {"BeginLisp", 8},
            {"EndLisp", 9},
            {"LispCancelled", 10},
            {"SelectionChanged", 11},
            {"Activate", 12},
            {"Deactivate", 13},
            {"BeginRightClick", 14},
            {"BeginShortcutMenuDefault", 15},
            {"BeginShortcutMenuEdit", 16},
            {"BeginShortcutMenuCommand", 17},
            {"BeginShortcutMenuGrip", 18},
            {"BeginShortcutMenuOsnap", 19},
            {"BeginDoubleClick", 20},
            {"ObjectAdded", 21},
            {"ObjectErased", 22},
            {"ObjectModified", 23},
            {"BeginPlot", 24},
            {"EndPlot", 25},
            {"WindowMovedOrResized", 29},
            {"EndShortcutMenu", 30},
            {"LayoutSwitched", 31},
            {"WindowChanged", 32},
            {"BeginClose", 33},
            {"BeginDocClose", 34}};
        for (const auto& event : declared)
            events.Add(QString::fromLatin1(event.first), event.second);
        return events;
    }();
    return table;
}

// The part starts unbound: no reactor is registered and Guard refuses every call until Bind is
// given a document.
CHmCadDocumentDrawing::CHmCadDocumentDrawing(CHmCadDocument& owner)
    : m_owner(owner), m_events(HmCadDocumentEvents())
{
}

CHmCadDocumentDrawing::~CHmCadDocumentDrawing()
{
    // Closes an undo mark left open and takes the reactor off the editor while the members are
    // still alive.
    Bind(nullptr);
}

void CHmCadDocumentDrawing::Bind(CHmDocument* document)
{
    // Binding the same document again must change nothing, or it would close undo marks the client
    // still has open.
    if (document == m_document)
        return;
    // This has to come before m_document changes: CloseUndoMarks lifts the recording block from
    // the database of the document being left, and the count of marks belongs to that one.
    if (m_document)
        CloseUndoMarks();
    m_document = document;
    OdRxEventPtr editor = odedEditor();
    // Without an editor the new binding still stands; only the work on the reactor is left out.
    if (editor.isNull())
        return;
    // A change from one document straight to another enters neither branch: the registered reactor
    // stays, as Mine looks up m_document anew at each event.
    if (document && !m_reactor) {
        m_reactor = std::make_unique<OdStaticRxObject<Reactor>>(*this);
        editor->addReactor(static_cast<CHmEditorReactor*>(m_reactor.get()));
    } else if (!document && m_reactor) {
        // Removal goes before the reset, or the editor would be left with a pointer to a destroyed
        // object. The cast picks the same base as at registration, since Reactor has two.
        editor->removeReactor(static_cast<CHmEditorReactor*>(m_reactor.get()));
        m_reactor.reset();
    }
}

void CHmCadDocumentDrawing::Fire(int32_t dispid, const QString& text)
{
    // Sinks may release the Document while they are called.
    CHmRefPtr<CHmCadDocument> keep(&m_owner);
    m_events.Fire(dispid, {CHmDispVariant::String(text)});
}

HRESULT CHmCadDocumentDrawing::Guard(const std::function<HRESULT(CHmDatabase&)>& body)
{
    if (!m_document)
        return E_FAIL;
    CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase());
    if (!database)
        return E_FAIL;
    try {
        // The body's own answer passes through unchanged, such as E_INVALIDARG for a wrong
        // argument.
        return body(*database);
    } catch (const OdError&) {
        // The error's description is dropped here. A member that wants the client to read it
        // catches OdError inside the body, as Import does.
        return E_FAIL;
    }
}

namespace {

typedef CHmCadDocumentDrawing Part;

Part& PartOf(CHmDispatch& object)
{
    // The cast is not checked, so these entries may stand only in the member table of
    // CHmCadDocument.
    return static_cast<CHmCadDocument&>(object).Drawing();
}

// A text argument, converted before the member runs.
HRESULT TextArg(const CHmDispArgs& args, size_t index, QString& text)
{
    return HmFromVariant(args[index], text);
}

void AddMethod(CHmMemberTable& table, const char* name, int32_t dispid, int required, int max,
               std::function<HRESULT(Part&, const CHmDispArgs&, CHmDispVariant&)> call)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.requiredArgs = required;
    member.maxArgs = max;
    // The callable is captured by value because the table outlives this function's parameters.
    member.call = [call](CHmDispatch& object, const CHmDispArgs& args, CHmDispVariant& result) {
        return call(PartOf(object), args, result);
    };
}

// V is deduced from getter and setter together, so both must use the same type, for example
// int32_t for ActiveSpace.
template <class V>
void AddProperty(CHmMemberTable& table, const char* name, int32_t dispid, HRESULT (Part::*getter)(V*),
                 HRESULT (Part::*setter)(V))
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [getter](CHmDispatch& object, CHmDispVariant& result) {
        V value{};
        const HRESULT hr = (PartOf(object).*getter)(&value);
        // The result is written only on success; after a failure the caller's variant stays as it
        // was.
        if (HmSucceeded(hr))
            result = HmToVariant(value);
        return hr;
    };
    member.put = [setter](CHmDispatch& object, const CHmDispVariant& value) {
        V converted{};
        const HRESULT hr = HmFromVariant(value, converted);
        // A value that does not convert never reaches the setter, so the drawing keeps its
        // setting.
        return HmFailed(hr) ? hr : (PartOf(object).*setter)(converted);
    };
}

// One getter and one setter serve four properties; the captured Table value says whose current
// record is meant. The variant is handed on unconverted for the part to interpret.
void AddActiveRecord(CHmMemberTable& table, const char* name, int32_t dispid, int which)
{
    CHmMember& member = table.Add(QString::fromLatin1(name), dispid);
    member.get = [which](CHmDispatch& object, CHmDispVariant& result) {
        return PartOf(object).GetActiveRecord(which, &result);
    };
    member.put = [which](CHmDispatch& object, const CHmDispVariant& value) {
        return PartOf(object).PutActiveRecord(which, value);
    };
}

} // namespace

void HmAddDocumentDrawingMembers(CHmMemberTable& table)
{
    AddMethod(table, "GetVariable", 51, 1, 1, [](Part& part, const CHmDispArgs& args, CHmDispVariant& result) {
        QString name;
        const HRESULT hr = TextArg(args, 0, name);
        return HmFailed(hr) ? hr : part.GetVariable(name, &result);
    });
    AddMethod(table, "SetVariable", 52, 2, 2, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString name;
        const HRESULT hr = TextArg(args, 0, name);
        return HmFailed(hr) ? hr : part.SetVariable(name, args[1]);
    });
    AddMethod(table, "SaveAs", 48, 1, 3, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString name;
        const HRESULT hr = TextArg(args, 0, name);
        return HmFailed(hr) ? hr : part.SaveAs(name, args[1], args[2]);
    });
    AddMethod(table, "Save", 47, 0, 0, [](Part& part, const CHmDispArgs&, CHmDispVariant&) { return part.Save(); });
    // Both arguments are optional and go on as variants, so there is no conversion here that could
    // fail.
    AddMethod(table, "Close", 58, 0, 2, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        return part.Close(args[0], args[1]);
    });
    AddMethod(table, "Wblock", 49, 2, 2, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString name;
        const HRESULT hr = TextArg(args, 0, name);
        return HmFailed(hr) ? hr : part.Wblock(name, args[1]);
    });
    AddActiveRecord(table, "ActiveLayer", 24, Part::kLayer);
    AddActiveRecord(table, "ActiveLinetype", 25, Part::kLinetype);
    AddActiveRecord(table, "ActiveDimStyle", 26, Part::kDimStyle);
    AddActiveRecord(table, "ActiveTextStyle", 27, Part::kTextStyle);
    // Entered by hand because AddProperty handles only plain value types, while this property
    // passes variants both ways.
    CHmMember& layout = table.Add(QStringLiteral("ActiveLayout"), 62);
    layout.get = [](CHmDispatch& object, CHmDispVariant& result) { return PartOf(object).GetActiveLayout(&result); };
    layout.put = [](CHmDispatch& object, const CHmDispVariant& value) {
        return PartOf(object).PutActiveLayout(value);
    };
    AddProperty(table, "ActiveSpace", 31, &Part::get_ActiveSpace, &Part::put_ActiveSpace);
    AddProperty(table, "ObjectSnapMode", 37, &Part::get_ObjectSnapMode, &Part::put_ObjectSnapMode);
    CHmMember& ucs = table.Add(QStringLiteral("ActiveUCS"), 28);
    ucs.get = [](CHmDispatch& object, CHmDispVariant& result) { return PartOf(object).GetActiveUCS(&result); };
    ucs.put = [](CHmDispatch& object, const CHmDispVariant& value) { return PartOf(object).PutActiveUCS(value); };
    AddProperty(table, "MSpace", 40, &Part::get_MSpace, &Part::put_MSpace);
    for (const auto& [name, dispid, sheetOnly] :
         {std::tuple{"ActiveViewport", 29, false}, std::tuple{"ActivePViewport", 30, true}}) {
        CHmMember& viewport = table.Add(QString::fromLatin1(name), dispid);
        // The init capture copies the flag: C++17 does not let a lambda capture a structured
        // binding by its bare name, and the loop variable is gone when the member runs.
        viewport.get = [sheetOnly = sheetOnly](CHmDispatch& object, CHmDispVariant& result) {
            return PartOf(object).GetActiveViewport(sheetOnly, &result);
        };
        viewport.put = [sheetOnly = sheetOnly](CHmDispatch& object, const CHmDispVariant& value) {
            return PartOf(object).PutActiveViewport(sheetOnly, value);
        };
    }
    // S_OK means that the text was queued, not that the command has run; that happens later from
    // the event loop.
    AddMethod(table, "SendCommand", 63, 1, 1, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString text;
        const HRESULT hr = TextArg(args, 0, text);
        return HmFailed(hr) ? hr : part.SendCommand(text);
    });
    // Marks nest: after two starts, the first end only lowers the count and the second lets undo
    // recording go on. An end without a start does nothing.
    AddMethod(table, "StartUndoMark", 68, 0, 0,
              [](Part& part, const CHmDispArgs&, CHmDispVariant&) { return part.StartUndoMark(); });
    AddMethod(table, "EndUndoMark", 69, 0, 0,
              [](Part& part, const CHmDispArgs&, CHmDispVariant&) { return part.EndUndoMark(); });
    AddMethod(table, "PurgeAll", 50, 0, 0,
              [](Part& part, const CHmDispArgs&, CHmDispVariant&) { return part.PurgeAll(); });
    AddMethod(table, "AuditInfo", 43, 1, 1, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        VARIANT_BOOL fix = VARIANT_FALSE;
        CHmDispVariant value;
        // Only VARIANT_TRUE fixes; any other value only reports.
        HRESULT hr = args[0].ChangeType(value, VT_I4);
        // A Boolean True converts to -1 and fixes; the number 1 stays 1 and therefore only
        // reports.
        if (HmSucceeded(hr))
            fix = value.Integer() == -1 ? VARIANT_TRUE : VARIANT_FALSE;
        return HmFailed(hr) ? hr : part.AuditInfo(fix);
    });
    AddMethod(table, "Import", 44, 3, 3, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString name;
        double scale = 1.0;
        HRESULT hr = TextArg(args, 0, name);
        // The scale is converted only once the name has been, so the first failure is the one
        // answered. The insertion point goes on as a variant, and Import reads it.
        if (HmSucceeded(hr))
            hr = HmFromVariant(args[2], scale);
        return HmFailed(hr) ? hr : part.Import(name, args[1], scale);
    });
    AddMethod(table, "Export", 45, 3, 3, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        QString name, extension;
        HRESULT hr = TextArg(args, 0, name);
        if (HmSucceeded(hr))
            hr = TextArg(args, 1, extension);
        // The export shows what the drawing holds; the set is not used.
        return HmFailed(hr) ? hr : part.Export(name, extension);
    });
    // Only the conversion is checked here; Regen itself refuses numbers other than 0 and 1.
    AddMethod(table, "Regen", 54, 1, 1, [](Part& part, const CHmDispArgs& args, CHmDispVariant&) {
        int32_t which = 0;
        const HRESULT hr = HmFromVariant(args[0], which);
        return HmFailed(hr) ? hr : part.Regen(which);
    });
}
