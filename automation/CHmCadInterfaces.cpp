/*
 * Builds the tables through which Automation clients reach the application, the documents
 * collection and a document by member name or number, and a table of the application's event
 * names. Each table is made on the first request and then shared by all objects of its interface,
 * so the entries take the object as an argument and keep no state of their own. Plain properties
 * are bound by member pointer; members with arguments go through small functions that convert the
 * arguments, call the member and put its object in the result. Helpers declared elsewhere add
 * further members to the same table before it is returned.
 */
#include "automation/CHmCadInterfaces.h"

#include "automation/CHmCadApplicationView.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocumentDrawing.h"
#include "automation/CHmCadDocumentTools.h"

namespace {

// Members the interfaces declare that this program does not build; they
// answer E_NOTIMPL and read no argument.
struct Unbuilt
{
    const char* name;
    int32_t dispid;
    // A mask of the invoke kinds above which the name is known, such as kCall for a method.
    int kinds;
    int args = 0;
};

template <class I>
void AddUnbuilt(CHmMemberTableBuilder<I>& builder, std::initializer_list<Unbuilt> members)
{
    // The names stay in the table, so a client that asks for one learns that it is not implemented
    // and not that it does not exist.
    for (const Unbuilt& member : members)
        builder.NotImplemented(member.name, member.dispid, member.kinds, member.args);
}

constexpr int kGet = kHmInvokeGet;
constexpr int kGetPut = kHmInvokeGet | kHmInvokePut;
constexpr int kCall = kHmInvokeMethod;

// Also called with an empty pointer after a member has failed. Its own S_OK says nothing about the
// member, so the callers return the member's code instead.
HRESULT ObjectOut(const CHmDispatchPtr& object, CHmDispVariant& result)
{
    result = CHmDispVariant::Object(object.get());
    return S_OK;
}

// A method whose first argument is a text and whose answer is an object:
// the text is converted, the member called, its object answered.
template <class I>
std::function<HRESULT(I&, const CHmDispArgs&, CHmDispVariant&)>
TextToObject(std::function<HRESULT(I&, const QString&, const CHmDispArgs&, CHmDispatchPtr*)> member)
{
    // The member is captured by copy, because this function outlives the call that made it and
    // stays in the static table. The first argument is read without a test, so a member using this
    // must be declared with at least one argument, as those below are.
    return [member](I& self, const CHmDispArgs& args, CHmDispVariant& result) {
        QString text;
        HRESULT hr = HmFromVariant(args[0], text);
        // A first argument that is no text ends the call before the member runs, and the result is
        // left untouched.
        if (HmFailed(hr))
            return hr;
        CHmDispatchPtr object;
        // The whole argument list is passed on too, for members such as Open that take optional
        // arguments after the text.
        hr = member(self, text, args, &object);
        ObjectOut(object, result);
        return hr;
    };
}

} // namespace

// The table belongs to the interface and not to one application object. The static is filled on
// the first call, and the language makes other threads wait until it is complete.
const CHmMemberTable& ICadApplication::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadApplication"));
        // The builder writes into the local table, so what it adds and what the helpers further
        // down add end up together.
        CHmMemberTableBuilder<ICadApplication> b(members);
        // The numbers are part of the interface: clients compiled against it call by number, so an
        // existing one must not change. Get and Put of one property share name and number, and a
        // property listed with Get alone cannot be set.
        b.Get("Visible", 1, &ICadApplication::get_Visible)
            .Put("Visible", 1, &ICadApplication::put_Visible)
            .Get("Name", 2, &ICadApplication::get_Name)
            .Get("Caption", 3, &ICadApplication::get_Caption)
            .Get("Application", 4, &ICadApplication::get_Application)
            .Get("ActiveDocument", 5, &ICadApplication::get_ActiveDocument)
            .Put("ActiveDocument", 5, &ICadApplication::put_ActiveDocument)
            .Get("FullName", 6, &ICadApplication::get_FullName)
            .Get("Height", 7, &ICadApplication::get_Height)
            .Put("Height", 7, &ICadApplication::put_Height)
            .Get("WindowLeft", 8, &ICadApplication::get_WindowLeft)
            .Put("WindowLeft", 8, &ICadApplication::put_WindowLeft)
            .Get("Path", 9, &ICadApplication::get_Path)
            .Get("WindowTop", 11, &ICadApplication::get_WindowTop)
            .Put("WindowTop", 11, &ICadApplication::put_WindowTop)
            .Get("Version", 12, &ICadApplication::get_Version)
            .Get("Width", 13, &ICadApplication::get_Width)
            .Put("Width", 13, &ICadApplication::put_Width)
            .Method("ListArx", 18, 0, 0,
                    [](ICadApplication& self, const CHmDispArgs&, CHmDispVariant& result) {
                        // The two counts after a method's number are the fewest and the most
                        // arguments it takes: 0 and 0 here, 1 and 3 for Open of the documents
                        // collection. The list is written straight into the result.
                        return self.ListArx(&result);
                    })
            .Method("LoadArx", 19, 1, 1,
                    [](ICadApplication& self, const CHmDispArgs& args, CHmDispVariant&) {
                        QString name;
                        const HRESULT hr = HmFromVariant(args[0], name);
                        // A failed conversion is answered as it is, and nothing is loaded.
                        return HmFailed(hr) ? hr : self.LoadArx(name);
                    })
            .Method("GetInterfaceObject", 20, 1, 1,
                    TextToObject<ICadApplication>([](ICadApplication& self, const QString& progId,
                                                     const CHmDispArgs&, CHmDispatchPtr* object) {
                        // The text has already been converted from the first argument, so the
                        // argument list is not needed again.
                        return self.GetInterfaceObject(progId, object);
                    }))
            .Method("UnloadArx", 23, 1, 1,
                    [](ICadApplication& self, const CHmDispArgs& args, CHmDispVariant&) {
                        QString name;
                        const HRESULT hr = HmFromVariant(args[0], name);
                        return HmFailed(hr) ? hr : self.UnloadArx(name);
                    })
            .Method("Update", 24, &ICadApplication::Update)
            .Method("Quit", 25, &ICadApplication::Quit)
            .Get("Documents", 32, &ICadApplication::get_Documents)
            .Get("WindowState", 34, &ICadApplication::get_WindowState)
            .Put("WindowState", 34, &ICadApplication::put_WindowState)
            .Get("HWND", 44, &ICadApplication::get_HWND)
            .Get("Preferences", 14, &ICadApplication::get_Preferences)
            .Get("MenuGroups", 28, &ICadApplication::get_MenuGroups)
            .Get("MenuBar", 29, &ICadApplication::get_MenuBar);
        // These must run before the table is returned, since it is constant from then on.
        HmAddApplicationViewMembers(members);
        HmAddApplicationPaletteMembers(members);
        // The parts of the model not built yet.
        AddUnbuilt(b, {{"Zoom", 26, kCall, 2}});
        return members;
    }();
    return table;
}

// Holds names and numbers without any code to call, because events are answered by the client and
// only raised by the application.
const CHmMemberTable& HmCadApplicationEvents()
{
    static const CHmMemberTable table = [] {
        CHmMemberTable events(QStringLiteral("_DCadApplicationEvents"));
        // The numbers have gaps at 9 and 23, so each is written out and not counted up from the
        // position in the list.
        const std::pair<const char*, int32_t> declared[] = {
            {"SysVarChanged", 1},  {"NewDrawing", 2},     {"AppActivate", 3},    {"AppDeactivate", 4},
            {"WindowMovedOrResized", 5}, {"BeginModal", 6}, {"EndModal", 7},     {"BeginQuit", 8},
            {"BeginFileDrop", 10}, {"ARXLoaded", 11},     {"ARXUnloaded", 12},   {"BeginPlot", 13},
            {"EndPlot", 14},       {"BeginLisp", 15},     {"EndLisp", 16},       {"BeginCommand", 17},
            {"EndCommand", 18},    {"BeginSave", 19},     {"EndSave", 20},       {"BeginOpen", 21},
            {"EndOpen", 22},       {"LispCancelled", 24}, {"WindowChanged", 25}};
        for (const auto& event : declared)
            events.Add(QString::fromLatin1(event.first), event.second);
        return events;
    }();
    return table;
}

// Two numbers have a fixed meaning in Automation: 0 marks the default member, so a client can
// index the collection directly, and -4 marks the enumerator that a For Each loop asks for.
const CHmMemberTable& ICadDocuments::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadDocuments"));
        CHmMemberTableBuilder<ICadDocuments>(members)
            .Method("Item", 0, 1, 1,
                    [](ICadDocuments& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        // The index is not turned into text first, so TextToObject does not fit;
                        // Item receives it as given and converts it to a number itself.
                        CHmDispatchPtr document;
                        const HRESULT hr = self.Item(args[0], &document);
                        ObjectOut(document, result);
                        return hr;
                    })
            .Get("_NewEnum", -4, &ICadDocuments::get__NewEnum)
            .Get("Count", 1610743810, &ICadDocuments::get_Count)
            .Get("Application", 1610743811, &ICadDocuments::get_Application)
            .Method("Add", 1610743812, 0, 1,
                    [](ICadDocuments& self, const CHmDispArgs& args, CHmDispVariant& result) {
                        CHmDispatchPtr document;
                        // The template may be left out, yet args[0] is passed on either way; Add
                        // tests for an absent value itself.
                        const HRESULT hr = self.Add(args[0], &document);
                        ObjectOut(document, result);
                        return hr;
                    })
            .Method("Open", 1610743813, 1, 3,
                    TextToObject<ICadDocuments>([](ICadDocuments& self, const QString& name,
                                                   const CHmDispArgs& args, CHmDispatchPtr* document) {
                        // The read-only flag and the password are handed on unconverted, since
                        // Open has to tell an absent one from one that was given.
                        return self.Open(name, args[1], args[2], document);
                    }))
            .Method("Close", 1610743814, &ICadDocuments::Close);
        return members;
    }();
    return table;
}

// Put together from several sources: the document's own properties here, then the drawing members,
// the tool objects and the members of its database.
const CHmMemberTable& ICadDocument::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable members(QStringLiteral("ICadDocument"));
        CHmMemberTableBuilder<ICadDocument> b(members);
        b.Get("Application", 66, &ICadDocument::get_Application)
            .Get("Active", 56, &ICadDocument::get_Active)
            .Method("Activate", 57, &ICadDocument::Activate)
            .Method("Open", 42, 1, 2,
                    TextToObject<ICadDocument>([](ICadDocument& self, const QString& name,
                                                  const CHmDispArgs& args, CHmDispatchPtr* document) {
                        // The second argument is optional here and is passed on as it came.
                        return self.Open(name, args[1], document);
                    }))
            .Method("New", 46, 1, 1,
                    TextToObject<ICadDocument>([](ICadDocument& self, const QString& name, const CHmDispArgs&,
                                                  CHmDispatchPtr* document) { return self.New(name, document); }))
            .Get("ReadOnly", 38, &ICadDocument::get_ReadOnly)
            .Get("Saved", 39, &ICadDocument::get_Saved)
            .Get("FullName", 34, &ICadDocument::get_FullName)
            .Get("Name", 35, &ICadDocument::get_Name)
            .Get("Path", 36, &ICadDocument::get_Path)
            .Get("HWND", 64, &ICadDocument::get_HWND)
            .Get("WindowTitle", 65, &ICadDocument::get_WindowTitle)
            .Get("WindowState", 59, &ICadDocument::get_WindowState)
            .Put("WindowState", 59, &ICadDocument::put_WindowState)
            .Get("Width", 60, &ICadDocument::get_Width)
            .Put("Width", 60, &ICadDocument::put_Width)
            .Get("Height", 61, &ICadDocument::get_Height)
            .Put("Height", 61, &ICadDocument::put_Height)
            .Get("Database", 67, &ICadDocument::get_Database);
        // Variables, saving, current settings, commands: the drawing part's.
        HmAddDocumentDrawingMembers(members);
        // Takes one argument by declaration, but a call is answered with E_NOTIMPL without reading
        // it.
        AddUnbuilt(b, {{"LoadShapeFile", 53, kCall, 1}});
        HmAddDocumentToolMembers(members);
        // The database-level members, handed on to the drawing's database
        // object.
        HmForwardDatabaseMembers(members, [](CHmDispatch& document, CHmDispatchPtr* database) {
            // The cast is unchecked and holds because this table is given out only by
            // ICadDocument. The database object is asked of the document in the call, so the
            // shared table is tied to no single drawing.
            return static_cast<ICadDocument&>(document).GetDatabaseObject(database);
        });
        return members;
    }();
    return table;
}
