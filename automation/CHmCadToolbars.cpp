// The Toolbars collection of a menu group, the Toolbar object of one tool
// bar and the ToolbarItem object of one entry, as views over the live
// customization model. Tool bars and buttons added here keep their macro
// and help string in a run-time command definition of their own, which the
// customization file never holds. Placing, docking and floating tool bars
// from here is not offered (those members answer E_NOTIMPL).

#include "automation/CHmCadMenuParts.h"

#include "automation/CHmCadPreferencesStores.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/live/CHmLiveUI.h"

namespace {

using namespace HmMenuParts;
using HmPreferencesStores::AddApplication;
using BarPtr = std::shared_ptr<CHmUIToolbarItemImpl>;
using WeakBar = std::weak_ptr<CHmUIToolbarItemImpl>;

// AcToolbarItemType.
constexpr int32_t acToolbarButton = 0;
constexpr int32_t acToolbarSeparator = 1;
constexpr int32_t acToolbarControl = 2;
constexpr int32_t acToolbarFlyout = 3;

using Toolbar = HolderView<CHmUIToolbarItemImpl>;

// The tool bar object. Finding the live item and refusing when it is gone come from the view
// template through WithHolder; this class adds only its member table.
class CHmCadToolbar : public Toolbar
{
public:
    using Toolbar::Toolbar;
    const CHmMemberTable& Members() const override;
};

// The entry object. Its handlers go through WithItem, which passes the live entry together with
// the tool bar that holds it; that holder can be null.
class CHmCadToolbarItem : public EntryView<CHmUIToolbarItemImpl>
{
public:
    using EntryView::EntryView;
    const CHmMemberTable& Members() const override;
};

// Tells the collection template the two things that differ for tool bars: where a group keeps them
// and which object stands for one.
struct ToolbarRoots
{
    static CHmUIToolbarItemCollectionImpl& Items(CHmUIGroupImpl& group) { return group.GetToolbars(); }
    // leave is handed on to the new view, which is how the object is tied to the cache of the
    // collection that made it.
    static CHmDispatchPtr Make(const BarPtr& toolbar, const CHmDispatchPtr& parent, LeaveCache leave)
    {
        return CHmDispatchPtr(new CHmCadToolbar(toolbar, parent, std::move(leave)));
    }
};

// Most of the work sits in the template: WithGroup reaches the live group, WrapperOf gives the
// object of a tool bar, and AddMembers fills in the common members. Only what is particular to
// tool bars is added here.
class CHmCadToolbars : public GroupCollection<CHmUIToolbarItemImpl, ToolbarRoots>
{
public:
    using GroupCollection::GroupCollection;
    const CHmMemberTable& Members() const override;
};

// These three casts are unchecked and hold only inside the handlers of the matching table.
CHmCadToolbars& Bars(CHmDispatch& self) { return static_cast<CHmCadToolbars&>(self); }
// Casting to the view is enough, as the handlers need nothing but WithHolder from it.
Toolbar& Bar(CHmDispatch& self) { return static_cast<Toolbar&>(self); }
CHmCadToolbarItem& Entry(CHmDispatch& self) { return static_cast<CHmCadToolbarItem&>(self); }

const CHmMemberTable& CHmCadToolbars::Members() const
{
    // Made once, at the first call, and shared by all objects of the class, so a handler must take
    // its object from self and store nothing of its own.
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbars"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        CHmCadToolbars::AddMembers(t);
        b.NotImplemented("LargeButtons", 1610743813, kHmInvokeGet | kHmInvokePut);
        // A new tool bar is on no workspace: it shows once Visible is set.
        b.Method("Add", 1610743815, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString name;
            const HRESULT hr = HmFromVariant(args[0], name);
            if (HmFailed(hr))
                return hr;
            return Bars(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                // The manager gives the item by its interface; ImplOf turns it into the class that
                // the group's own list holds.
                const BarPtr toolbar = CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(manager.CreateTransientToolbarItem(0));
                // Named before it is appended, so the group never lists it without its name.
                toolbar->SetName(name);
                group.GetToolbars().Append(toolbar);
                // The object comes from the collection's cache, so a later look-up of the same
                // tool bar can give the same one.
                result = ObjectOf(Bars(self).WrapperOf(toolbar));
                return S_OK;
            });
        });
        return t;
    }();
    return table;
}

// A tool bar on screen shows a change of its entries at once.
void Refill(const CHmUIToolbarItemImpl& toolbar)
{
    // A function of its own so that its address can be given to EntryPlace below.
    HmLiveUI::RefillToolbarWidget(toolbar);
}

// The common path of buttons and separators. make builds the entry when AddEntry calls for it,
// AddEntry puts it at the index, and the widget is filled again afterwards. A new kind of entry
// needs only its own make.
HRESULT AddToolbarEntry(CHmDispatch& self, const CHmDispVariant& index, const std::function<BarPtr(CHmUIImpl&)>& make,
                        CHmDispVariant& result)
{
    CHmDispatchPtr added;
    const HRESULT hr = AddEntry<CHmUIToolbarItemImpl, CHmCadToolbarItem>(self, index, make, added);
    result = ObjectOf(added);
    // The widget is filled only after an entry went in. What WithHolder returns is dropped on
    // purpose: the entry is in the model by then, and trouble with showing it must not turn the
    // result into a failure.
    if (HmSucceeded(hr))
        static_cast<Toolbar&>(self).WithHolder([](CHmUIImpl&, const BarPtr& toolbar) {
            Refill(*toolbar);
            return S_OK;
        });
    return hr;
}

const CHmMemberTable& CHmCadToolbar::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbar"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        // Shortens the read-only members below. It refers to t, which is sound because it is used
        // only while the table is being built; the handlers themselves do not refer to it.
        const auto read = [&t](const char* name, int32_t dispid,
                               std::function<CHmDispVariant(CHmUIImpl&, const CHmUIToolbarItemImpl&)> value) {
            HolderValue<CHmUIToolbarItemImpl>(t, name, dispid, value);
        };
        HolderEntries<CHmUIToolbarItemImpl, CHmCadToolbarItem>(t);
        AddApplication(t, 1610743811);
        read("Name", 1610743813,
             [](CHmUIImpl&, const CHmUIToolbarItemImpl& bar) { return CHmDispVariant::String(bar.GetName()); });
        t.Add(QStringLiteral("Name"), 1610743813).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            QString name;
            const HRESULT hr = HmFromVariant(value, name);
            if (HmFailed(hr))
                return hr;
            return Bar(self).WithHolder([&](CHmUIImpl&, const BarPtr& toolbar) {
                toolbar->SetName(name);
                return S_OK;
            });
        };
        read("Visible", 1610743815,
             [](CHmUIImpl& manager, const CHmUIToolbarItemImpl& bar) {
                 // Asked from the manager and not from the widget, so it tells what the model says
                 // even before the window has been built again.
                 return CHmDispVariant::Bool(manager.IsToolbarShown(bar));
             });
        t.Add(QStringLiteral("Visible"), 1610743815).put = [](CHmDispatch& self, const CHmDispVariant& value) {
            VARIANT_BOOL shown = VARIANT_FALSE;
            // Converted before the tool bar is looked up, so a value that is no boolean changes
            // nothing.
            const HRESULT hr = HmFromVariant(value, shown);
            if (HmFailed(hr))
                return hr;
            return Bar(self).WithHolder([&](CHmUIImpl& manager, const BarPtr& toolbar) {
                // The call reports nothing here, so its effect is read back on the next line.
                manager.SetToolbarShown(toolbar, shown != VARIANT_FALSE);
                // For a tool bar inside another, Visible = True leaves IsToolbarShown at false;
                // the two differ and the call is refused. One already in the wanted state compares
                // equal and passes.
                if (manager.IsToolbarShown(*toolbar) != (shown != VARIANT_FALSE))
                    return Gone("Only a tool bar of its own can be shown or hidden, not one inside another.");
                // Comes after the check, so a refused change does not cost a rebuild of the
                // interface.
                RebuildLiveInterface();
                return S_OK;
            });
        };
        b.NotImplemented("DockStatus", 1610743817, kHmInvokeGet)
            .NotImplemented("LargeButtons", 1610743818, kHmInvokeGet)
            .NotImplemented("left", 1610743819, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("top", 1610743821, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("Width", 1610743823, kHmInvokeGet)
            .NotImplemented("Height", 1610743824, kHmInvokeGet)
            .NotImplemented("FloatingRows", 1610743825, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("HelpString", 1610743827, kHmInvokeGet | kHmInvokePut)
            .NotImplemented("Dock", 1610743831, kHmInvokeMethod, 1)
            .NotImplemented("Float", 1610743832, kHmInvokeMethod, 3);
        // The arguments are index, name, help string and macro, in that order. The three texts are
        // converted before anything is made, so an unreadable one leaves no stray entry behind.
        b.Method("AddToolbarButton", 1610743829, 4, 5,
                 [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
                     QString name;
                     QString help;
                     QString macro;
                     HRESULT hr = HmFromVariant(args[1], name);
                     if (HmSucceeded(hr))
                         hr = HmFromVariant(args[2], help);
                     if (HmSucceeded(hr))
                         hr = HmFromVariant(args[3], macro);
                     if (HmFailed(hr))
                         return hr;
                     // The index goes on as it came, since AddEntry is what works out the
                     // position. The lambda refers to the local strings, which is sound because it
                     // is used only within this call.
                     return AddToolbarEntry(self, args[0], [&](CHmUIImpl& manager) {
                         const BarPtr item = CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(manager.CreateTransientToolbarItem(0));
                         item->SetName(name);
                         // Done before the entry is returned, so it already has its macro and help
                         // string when the tool bar is filled again.
                         SetEntryText(manager, *item, &macro, &help);
                         return item;
                     }, result);
                 });
        b.Method("AddSeparator", 1610743830, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return AddToolbarEntry(self, args[0], [](CHmUIImpl& manager) {
                const BarPtr item = CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(manager.CreateTransientToolbarItem(0));
                // There is no separate way to create a separator: an ordinary entry is made and
                // turned into one before it reaches the tool bar.
                item->MakeSeparator();
                return item;
            }, result);
        });
        // A tool bar of the group leaves it (and the window); it was made
        // by its group, so it has no tool bar above it to leave.
        b.Method("Delete", 1610743833, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            return Bar(self).WithHolder([&](CHmUIImpl& manager, const BarPtr& toolbar) {
                CHmUIGroupImpl* group = toolbar->GetGroup();
                // A group alone does not prove that the tool bar is one of the group's own list,
                // so that list is searched as well. Only a tool bar found there is destroyed.
                if (!group || !group->GetToolbars().Contains(toolbar.get()))
                    return Gone("The tool bar is in no menu group.");
                manager.DestroyToolbar(toolbar);
                // The model is changed first and the window is built from it afterwards; the other
                // way round the deleted tool bar would still be shown.
                RebuildLiveInterface();
                return S_OK;
            });
        });
        // The tag is the item's uid, so unlike the name it does not change when Name is set.
        read("TagString", 1610743834,
             [](CHmUIImpl&, const CHmUIToolbarItemImpl& bar) { return CHmDispVariant::String(bar.GetUid()); });
        return t;
    }();
    return table;
}

const CHmMemberTable& CHmCadToolbarItem::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadToolbarItem"));
        CHmMemberTableBuilder<CHmDispatch> b(t);
        using Value = std::function<CHmDispVariant(const CHmUIToolbarItemImpl&)>;
        AddApplication(t, 1610743808);
        EntryTexts<CHmUIToolbarItemImpl>(t, "Name", 1610743810, 1610743812, 1610743816, 1610743819);
        // Refill is passed in so that the common entry code can have the tool bar's widget filled
        // again without knowing about widgets.
        EntryPlace<CHmUIToolbarItemImpl>(t, 1610743809, 1610743818, 1610743824, &Refill);
        // The tool bar that holds the entry.
        t.Add(QStringLiteral("Flyout"), 1610743815).get = [](CHmDispatch& self, CHmDispVariant& result) {
            // Needs no live entry, so it does not go through WithItem as the other members here
            // do.
            return ParentOf(Entry(self).Parent().get(), result);
        };
        EntryValue<CHmUIToolbarItemImpl>(t, "Type", 1610743814, Value([](const CHmUIToolbarItemImpl& m) {
            // The order of the tests decides. A separator is reported as one whatever else it
            // holds, and a control comes before the look at sub-items. An entry that is neither is
            // a flyout with 3 sub-items and a button with none.
            return CHmDispVariant::I4(m.IsSeparator()                  ? acToolbarSeparator
                                      : m.GetType() == 1               ? acToolbarControl
                                      : m.GetSubItems().GetCount() > 0 ? acToolbarFlyout
                                                                       : acToolbarButton);
        }));
        // The small and the large icon's names, in that order.
        b.Method("GetBitmaps", 1610743821, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant& result) {
            return Entry(self).WithItem([&](CHmUIImpl&, const BarPtr& item, const BarPtr&) {
                const CHmUIItemDefinitionImpl* definition = item->GetDefinition().get();
                // There are two strings even without a definition, both empty then, so a caller
                // can read both places without testing the length.
                result = CHmDispVariant::Strings({definition ? definition->GetSmallIconName() : QString(),
                                                  definition ? definition->GetIconName() : QString()});
                return S_OK;
            });
        });
        // Takes the names in the order GetBitmaps gives them, so what was read from one entry can
        // be written to another.
        b.Method("SetBitmaps", 1610743822, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            QString small;
            QString large;
            HRESULT hr = HmFromVariant(args[0], small);
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[1], large);
            if (HmFailed(hr))
                return hr;
            return Entry(self).WithItem([&](CHmUIImpl& manager, const BarPtr& item, const BarPtr& holder) {
                // Tested before anything is written, so a refused call leaves the separator as it
                // was.
                if (item->IsSeparator())
                    return Gone("A separator has no icons.");
                // Both texts are null, as none is to be changed. The call has to stay ahead of the
                // next two lines, which use the entry's definition without a null test.
                SetEntryText(manager, *item, nullptr, nullptr);
                item->GetDefinition()->SetSmallIcon(small, QString());
                item->GetDefinition()->SetIcon(large, QString());
                // An entry that no tool bar holds still gets its icons; there is just no widget to
                // fill.
                if (holder)
                    Refill(*holder);
                return S_OK;
            });
        });
        b.NotImplemented("AttachToolbarToFlyout", 1610743823, kHmInvokeMethod, 2);
        return t;
    }();
    return table;
}

} // namespace

namespace HmMenuParts {

// The way in for the menu group object. The finder is moved into the collection, which uses it to
// reach the group at each call instead of keeping a pointer to it.
CHmRefPtr<GroupPart> CreateToolbars(CHmDispatch* groupObject, GroupFinder finder)
{
    return CHmRefPtr<GroupPart>(new CHmCadToolbars(groupObject, std::move(finder)));
}

} // namespace HmMenuParts
