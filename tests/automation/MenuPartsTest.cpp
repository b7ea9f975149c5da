// A menu group's popup menus and tool bars as other programs reach them:
// entries added with their macros, the menu bar's list, and objects of a
// group that was unloaded.

#include "AutomationTestSupport.h"

#include "app/CHmSystemServicesImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Exercises popup menus and tool bars through the dispatch interface, on a group loaded from a
// customization file written for each test. SetUp makes sure there is a workspace with a menu bar,
// loads the group and keeps the group, its menus and its tool bars for the tests. Changes are made
// by member name and then checked from two sides: through the objects' own properties, and through
// the manager's list of menus on the bar. Several tests hold objects past the deletion or
// unloading of what they show, so it matters which pointers own something and which do not.
class MenuParts : public AutomationTest::ApplicationWithDrawing
{
protected:
    MenuParts() : ApplicationWithDrawing(u"MENUPARTSTESTS") {}

    // The order matters: the customization must exist before the manager is taken from it, the
    // workspace before the menu bar is asked for, and the file must be written before Load reads
    // it.
    void SetUp() override
    {
        ApplicationWithDrawing::SetUp();
        if (!services->GetUI())
            services->InitializeCustomization();
        manager = CHmUIImpl::From(services->GetUI());
        ASSERT_NE(nullptr, manager);
        // Drawing mode with a workspace that shows three menus.
        if (!manager->GetCurrentWorkspace()) {
            auto workspace = std::make_unique<CHmUIWorkspaceImpl>(QStringLiteral("Parts test"), QString());
            for (const char* name : {"A", "B", "C"}) {
                // The bar's list is read through weak pointers, as BarNames shows, so barMenus
                // holds the owning ones. Without them the three menus could expire and drop out of
                // the names.
                barMenus.push_back(manager->NewTransientMenuItem(0, QString::fromLatin1(name)));
                barMenus.back()->SetName(QString::fromLatin1(name));
                workspace->GetRootMenuItems().push_back(barMenus.back());
            }
            // Taken before the call, because AddWorkspace is handed the unique_ptr itself and may
            // leave it empty.
            CHmUIWorkspaceImpl* added = workspace.get();
            ASSERT_TRUE(manager->AddWorkspace(workspace));
            manager->SetCurrentWorkspace(added);
        }
        manager->SetMode(1);
        // BarNames dereferences this list without a check, so a missing bar has to stop the test
        // here.
        ASSERT_NE(nullptr, manager->GetRootMenuItems());
        const QString path = folder.filePath(QStringLiteral("parts.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One menu with three entries that share a single definition, and no tool bars. The &amp;
        // is XML's escape, so the menu's name reads as "&Parts", the text by which the tests look
        // it up.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui>\n<partial_file_list/>\n"
                   "<group name=\"Parts\" id=\"{22222222-0000-0000-0000-000000000001}\">\n<menus>\n"
                   "<menu UID=\"ID_MnParts\" name=\"&amp;Parts\" definition_ref=\"\">\n"
                   "<menu UID=\"P_A\" name=\"A\" definition_ref=\"ID_PA\"/>\n"
                   "<menu UID=\"P_B\" name=\"B\" definition_ref=\"ID_PA\"/>\n"
                   "<menu UID=\"P_C\" name=\"C\" definition_ref=\"ID_PA\"/>\n"
                   "</menu>\n</menus>\n<toolbars/>\n<definitions>\n"
                   "<definition id=\"ID_PA\" name=\"A\" command=\"_LINE \" description=\"\"/>\n"
                   "</definitions>\n</group>\n</ui>\n");
        // Closing flushes the buffered text, so Load finds the whole file on disk.
        file.close();
        CHmDispatchPtr groups;
        ASSERT_EQ(S_OK, app->get_MenuGroups(&groups));
        group = Call(*groups, "Load", {CHmDispVariant::String(path)});
        ASSERT_TRUE(group);
        menus = GetObject(*group, "Menus");
        toolbars = GetObject(*group, "Toolbars");
        ASSERT_TRUE(menus && toolbars);
    }

    // Releases the dispatch objects while the application still stands. Left to the fixture's
    // destructor, they would go only after the base class had torn it down.
    void TearDown() override
    {
        group.reset();
        menus.reset();
        toolbars.reset();
        ApplicationWithDrawing::TearDown();
    }

    // The lookup and the call share one result code, so a test that expects an error also notices
    // a name that does not resolve, unless both give the same code.
    static HRESULT Invoke(CHmDispatch& object, const char* name, int kind, const CHmDispArgs& args,
                          CHmDispVariant& result)
    {
        int32_t dispid = 0;
        const HRESULT hr = object.GetIDOfName(QString::fromLatin1(name), dispid);
        return HmSucceeded(hr) ? object.Invoke(dispid, kind, args, result) : hr;
    }
    static CHmDispVariant Get(CHmDispatch& object, const char* name)
    {
        CHmDispVariant value;
        EXPECT_EQ(S_OK, Invoke(object, name, kHmInvokeGet, {}, value)) << name;
        return value;
    }
    // A failed write is recorded but does not end the test, so the checks that follow still run.
    static void Put(CHmDispatch& object, const char* name, const CHmDispVariant& value)
    {
        CHmDispVariant ignored;
        EXPECT_EQ(S_OK, Invoke(object, name, kHmInvokePut, {value}, ignored)) << name;
    }
    // The object is wrapped before the local variant goes, so the caller can keep it.
    static CHmDispatchPtr GetObject(CHmDispatch& object, const char* name)
    {
        return CHmDispatchPtr(Get(object, name).ObjectValue());
    }
    static CHmDispatchPtr Call(CHmDispatch& object, const char* name, const CHmDispArgs& args)
    {
        CHmDispVariant value;
        EXPECT_EQ(S_OK, Invoke(object, name, kHmInvokeMethod, args, value)) << name;
        return CHmDispatchPtr(value.ObjectValue());
    }
    // The objects an enumerator walks.
    static std::vector<CHmDispatchPtr> Walk(CHmDispatch& collection)
    {
        // The cast is unchecked and relies on _NewEnum giving a CHmEnumVariant. One request for up
        // to 1000 stands in for a loop; a longer collection would come back short, which the
        // caller's comparison with Count would show.
        CHmDispatchPtr walk = GetObject(collection, "_NewEnum");
        std::vector<CHmDispVariant> walked;
        uint32_t fetched = 0;
        if (walk)
            static_cast<CHmEnumVariant&>(*walk).Next(1000, walked, fetched);
        std::vector<CHmDispatchPtr> objects;
        for (const CHmDispVariant& value : walked)
            objects.emplace_back(value.ObjectValue());
        return objects;
    }
    static QStringList Labels(CHmDispatch& menu)
    {
        QStringList labels;
        const int64_t count = Get(menu, "Count").Integer();
        for (int32_t i = 0; i < count; ++i) {
            CHmDispatchPtr item = Call(menu, "Item", {CHmDispVariant::I4(i)});
            // The "?" keeps the list as long as Count when Item gives no object, so a gap shows up
            // in its own place. A separator shows as an empty label.
            labels << (item ? Get(*item, "Label").Text() : QStringLiteral("?"));
        }
        return labels;
    }
    // Menus whose owner has gone are skipped, so the result holds only the names of menus that
    // still exist, in the bar's order.
    QStringList BarNames() const
    {
        QStringList names;
        for (const auto& weak : *manager->GetRootMenuItems())
            if (const auto menu = weak.lock())
                names << menu->GetName();
        return names;
    }

    QTemporaryDir folder;
    CHmUIImpl* manager = nullptr;
    // The owners of the menus SetUp put on the bar; empty when a workspace was already current.
    std::vector<std::shared_ptr<CHmUIMenuItemImpl>> barMenus;
    CHmDispatchPtr group;
    CHmDispatchPtr menus;
    CHmDispatchPtr toolbars;
};

// All steps work on the same menu and build on each other, so a step moved or left out changes the
// counts and indices expected further down.
TEST_F(MenuParts, EntriesGoAfterThePositionAndKeepTheirMacroAndHelp)
{
    CHmDispatchPtr menu = Call(*menus, "Item", {CHmDispVariant::String(QStringLiteral("&Parts"))});
    ASSERT_TRUE(menu);
    // Asking by name and by index 0 gives one and the same object, compared by address.
    EXPECT_EQ(menu, Call(*menus, "Item", {CHmDispVariant::I4(0)}));
    EXPECT_EQ(QStringLiteral("Parts"), Get(*menu, "NameNoMnemonic").Text());

    struct Added
    {
        const char* how;
        int32_t position;
        // The labels of the whole menu once this row is done, with the earlier rows' entries still
        // in it. So the separator at position 1 goes into A, N, B, C, N and lands after the first
        // N, at index 2.
        QStringList after;
    };
    // Position 0 of A, B, C puts the entry second; past the end, last.
    const Added rows[] = {
        {"AddMenuItem", 0, {"A", "N", "B", "C"}},
        {"AddMenuItem", 10, {"A", "N", "B", "C", "N"}},
        {"AddSeparator", 1, {"A", "N", "", "B", "C", "N"}},
    };
    // Keeps the first entry added, the N at index 1, for the checks on properties and deletion.
    CHmDispatchPtr line;
    for (const Added& row : rows) {
        const bool separator = QByteArray(row.how) == "AddSeparator";
        // AddSeparator takes the position alone; a menu item also needs its label and macro.
        CHmDispArgs args{CHmDispVariant::I4(row.position)};
        if (!separator)
            args = {CHmDispVariant::I4(row.position), CHmDispVariant::String(QStringLiteral("N")),
                    CHmDispVariant::String(QStringLiteral("_LINE "))};
        CHmDispatchPtr item = Call(*menu, row.how, args);
        ASSERT_TRUE(item) << row.how;
        EXPECT_EQ(row.after, Labels(*menu)) << row.how << row.position;
        EXPECT_EQ(separator ? 1 : 0, Get(*item, "Type").Integer());
        EXPECT_EQ(menu, CHmDispatchPtr(Get(*item, "Parent").ObjectValue()));
        if (!line)
            line = item;
    }
    // The walk gives the objects Item gives, in the menu's order.
    CHmDispatchPtr walk = GetObject(*menu, "_NewEnum");
    ASSERT_TRUE(walk);
    std::vector<CHmDispVariant> walked;
    uint32_t fetched = 0;
    static_cast<CHmEnumVariant&>(*walk).Next(10, walked, fetched);
    // Three entries from the file and three from the rows. Next was asked for 10, so 6 also shows
    // that it stops at the end and reports the true number.
    ASSERT_EQ(6u, fetched);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Call(*menu, "Item", {CHmDispVariant::I4(i)}), CHmDispatchPtr(walked[size_t(i)].ObjectValue()));

    // The macro keeps its Enter; the help string is kept as well.
    EXPECT_EQ(QStringLiteral("_LINE "), Get(*line, "Macro").Text());
    Put(*line, "HelpString", CHmDispVariant::String(QStringLiteral("Draws lines")));
    EXPECT_EQ(QStringLiteral("Draws lines"), Get(*line, "HelpString").Text());
    // The later additions went to index 2 and to the end, both behind this entry, so its index has
    // not moved.
    EXPECT_EQ(1, Get(*line, "Index").Integer());
    EXPECT_EQ(line, Call(*menu, "Item", {CHmDispVariant::I4(1)}));

    // Marks of the label: grayed and ticked, and the caption without them.
    Put(*line, "Enable", CHmDispVariant::Bool(false));
    Put(*line, "Check", CHmDispVariant::Bool(true));
    // Enable set to false puts "~" before the text and Check set to true puts "!.", so both states
    // live in the label itself. Caption below gives the same label with the marks taken off.
    EXPECT_EQ(QStringLiteral("~!.N"), Get(*line, "Label").Text());
    EXPECT_FALSE(Get(*line, "Enable").BoolValue());
    EXPECT_TRUE(Get(*line, "Check").BoolValue());
    EXPECT_EQ(QStringLiteral("N"), Get(*line, "Caption").Text());

    // A position that is no 16-bit number makes nothing.
    CHmDispVariant refused;
    EXPECT_NE(S_OK, Invoke(*menu, "AddMenuItem", kHmInvokeMethod,
                           {CHmDispVariant::I4(-1), CHmDispVariant::String(QStringLiteral("X")),
                            CHmDispVariant::String(QString())},
                           refused));
    // Still the six from before, so the refused call did not leave a half-made entry behind.
    EXPECT_EQ(6, Get(*menu, "Count").Integer());

    // A deleted entry leaves the menu; its object still reads its label.
    CHmDispVariant done;
    EXPECT_EQ(S_OK, Invoke(*line, "Delete", kHmInvokeMethod, {}, done));
    EXPECT_EQ(5, Get(*menu, "Count").Integer());
    EXPECT_EQ(QStringLiteral("~!.N"), Get(*line, "Label").Text());
    // An index needs a place in a menu, which the deleted entry no longer has, so it fails where
    // Label still answers.
    EXPECT_EQ(E_FAIL, Invoke(*line, "Index", kHmInvokeGet, {}, done));
}

// The bar is compared as a whole list of names each time, so a menu that moved or vanished as a
// side effect would show as well.
TEST_F(MenuParts, AMenuGoesOnTheBarAfterThePositionAndComesOff)
{
    const QStringList before = BarNames();
    // With two menus or more, place 1 lies between two of them, so going in after the first can be
    // told from going in last.
    ASSERT_GE(before.size(), 2);
    CHmDispVariant done;
    ASSERT_EQ(S_OK, Invoke(*menus, "InsertMenuInMenuBar", kHmInvokeMethod,
                           {CHmDispVariant::String(QStringLiteral("&Parts")), CHmDispVariant::I4(0)}, done));
    QStringList expected = before;
    // Position 0 means after the first menu, hence index 1 in the expected list: A, B, C becomes
    // A, &Parts, B, C.
    expected.insert(1, QStringLiteral("&Parts"));
    EXPECT_EQ(expected, BarNames());
    // Inserted again: it stays where it is.
    ASSERT_EQ(S_OK, Invoke(*menus, "InsertMenuInMenuBar", kHmInvokeMethod,
                           {CHmDispVariant::String(QStringLiteral("&Parts")), CHmDispVariant::I4(3)}, done));
    EXPECT_EQ(expected, BarNames());
    CHmDispatchPtr menu = Call(*menus, "Item", {CHmDispVariant::I4(0)});
    EXPECT_TRUE(Get(*menu, "OnMenuBar").BoolValue());
    // The menu is looked up by name in the group, so an unknown name is a bad argument and not a
    // failed insertion.
    EXPECT_EQ(E_INVALIDARG, Invoke(*menus, "InsertMenuInMenuBar", kHmInvokeMethod,
                                   {CHmDispVariant::String(QStringLiteral("Nothing")), CHmDispVariant::I4(0)}, done));

    ASSERT_EQ(S_OK, Invoke(*menus, "RemoveMenuFromMenuBar", kHmInvokeMethod,
                           {CHmDispVariant::String(QStringLiteral("&Parts"))}, done));
    EXPECT_EQ(before, BarNames());
    // The object fetched while the menu was on the bar gives the new state, so the property is not
    // a copy from that time.
    EXPECT_FALSE(Get(*menu, "OnMenuBar").BoolValue());

    // A menu made here goes on the bar by itself too.
    CHmDispatchPtr added = Call(*menus, "Add", {CHmDispVariant::String(QStringLiteral("Made"))});
    ASSERT_TRUE(added);
    ASSERT_EQ(S_OK, Invoke(*added, "InsertInMenuBar", kHmInvokeMethod, {CHmDispVariant::I4(99)}, done));
    // Unlike an entry in a popup menu, which goes last when the position is past the end, the menu
    // is expected first on the bar for position 99. value(0) gives an empty text on an empty list,
    // so a missing menu fails the comparison without stopping the test.
    EXPECT_EQ(QStringLiteral("Made"), BarNames().value(0));
    ASSERT_EQ(S_OK, Invoke(*added, "RemoveFromMenuBar", kHmInvokeMethod, {}, done));
    EXPECT_EQ(before, BarNames());
}

// Follows one tool bar from creation through buttons and visibility to deletion. The loaded file
// has no tool bars, so the counts 1 and 0 belong to this one alone.
TEST_F(MenuParts, AToolBarMadeHereShowsOnlyWhenMadeVisible)
{
    CHmDispatchPtr bar = Call(*toolbars, "Add", {CHmDispVariant::String(QStringLiteral("Extra bar"))});
    ASSERT_TRUE(bar);
    EXPECT_EQ(1, Get(*toolbars, "Count").Integer());
    EXPECT_EQ(bar, Call(*toolbars, "Item", {CHmDispVariant::String(QStringLiteral("Extra bar"))}));
    EXPECT_FALSE(Get(*bar, "Visible").BoolValue());

    // The arguments are position, name, help text and macro, in that order; the properties read
    // back below would show two texts that were swapped.
    CHmDispatchPtr button = Call(*bar, "AddToolbarButton",
                                 {CHmDispVariant::I4(0), CHmDispVariant::String(QStringLiteral("Circle")),
                                  CHmDispVariant::String(QStringLiteral("Draws circles")),
                                  CHmDispVariant::String(QStringLiteral("_CIRCLE "))});
    // Position 5 is past the single button, so the separator goes last and its Index reads 1.
    CHmDispatchPtr separator = Call(*bar, "AddSeparator", {CHmDispVariant::I4(5)});
    ASSERT_TRUE(button && separator);
    EXPECT_EQ(QStringLiteral("_CIRCLE "), Get(*button, "Macro").Text());
    EXPECT_EQ(QStringLiteral("Draws circles"), Get(*button, "HelpString").Text());
    // The same numbers as for menu entries: 0 is an ordinary item and 1 a separator.
    EXPECT_EQ(0, Get(*button, "Type").Integer());
    EXPECT_EQ(1, Get(*separator, "Type").Integer());
    EXPECT_EQ(1, Get(*separator, "Index").Integer());
    // An ordinary button answers Flyout with the tool bar it sits on.
    EXPECT_EQ(bar, CHmDispatchPtr(Get(*button, "Flyout").ObjectValue()));

    Put(*bar, "Visible", CHmDispVariant::Bool(true));
    EXPECT_TRUE(Get(*bar, "Visible").BoolValue());
    // Switched on and off again, so that the setter is shown to work both ways and not just to
    // leave the starting state.
    Put(*bar, "Visible", CHmDispVariant::Bool(false));
    EXPECT_FALSE(Get(*bar, "Visible").BoolValue());

    // Place, size and help text of a tool bar are not provided, and reading them says so with
    // E_NOTIMPL in place of a made-up value.
    for (const char* member : {"DockStatus", "left", "top", "Width", "Height", "FloatingRows", "HelpString"}) {
        CHmDispVariant value;
        EXPECT_EQ(E_NOTIMPL, Invoke(*bar, member, kHmInvokeGet, {}, value)) << member;
    }

    // Deleted, the tool bar leaves its group.
    CHmDispVariant done;
    EXPECT_EQ(S_OK, Invoke(*bar, "Delete", kHmInvokeMethod, {}, done));
    EXPECT_EQ(0, Get(*toolbars, "Count").Integer());
}

// Gathers one object of each kind first, then unloads the group under them. The menu is on the bar
// and the tool bar is visible at that moment, so unloading has to deal with parts in use.
TEST_F(MenuParts, AfterTheGroupIsUnloadedEveryObjectAnswersAnError)
{
    CHmDispatchPtr menu = Call(*menus, "Item", {CHmDispVariant::I4(0)});
    CHmDispatchPtr item = Call(*menu, "Item", {CHmDispVariant::I4(0)});
    CHmDispatchPtr bar = Call(*toolbars, "Add", {CHmDispVariant::String(QStringLiteral("Extra bar"))});
    CHmDispatchPtr button = Call(*bar, "AddToolbarButton",
                                 {CHmDispVariant::I4(0), CHmDispVariant::String(QStringLiteral("Circle")),
                                  CHmDispVariant::String(QString()), CHmDispVariant::String(QStringLiteral("_CIRCLE "))});
    ASSERT_TRUE(menu && item && bar && button);
    CHmDispVariant done;
    ASSERT_EQ(S_OK, Invoke(*menus, "InsertMenuInMenuBar", kHmInvokeMethod,
                           {CHmDispVariant::String(QStringLiteral("&Parts")), CHmDispVariant::I4(0)}, done));
    Put(*bar, "Visible", CHmDispVariant::Bool(true));

    ASSERT_EQ(S_OK, Invoke(*group, "Unload", kHmInvokeMethod, {}, done));
    // Unloading also takes the group's menu off the bar, without a call to RemoveMenuFromMenuBar.
    EXPECT_FALSE(BarNames().contains(QStringLiteral("&Parts")));
    struct Gone
    {
        // Not an owning pointer; the CHmDispatchPtr variables of the fixture and the test keep the
        // objects alive through the loop.
        CHmDispatch* object;
        const char* member;
    };
    // The item's Label is among the failures, although a deleted entry still reads its label.
    // Deleting removes one entry from a living group, while here the group itself is gone.
    const Gone gone[] = {{group.get(), "Name"}, {menus.get(), "Count"},  {toolbars.get(), "Count"},
                         {menu.get(), "Name"},  {item.get(), "Label"},   {item.get(), "Macro"},
                         {bar.get(), "Name"},   {bar.get(), "Visible"}, {button.get(), "Macro"}};
    for (const Gone& g : gone) {
        CHmDispVariant value;
        EXPECT_EQ(E_FAIL, Invoke(*g.object, g.member, kHmInvokeGet, {}, value)) << g.member;
    }
    // A second Unload finds no group and fails like the reads do.
    EXPECT_EQ(E_FAIL, Invoke(*group, "Unload", kHmInvokeMethod, {}, done));

    // The main group stays.
    CHmDispatchPtr groups;
    ASSERT_EQ(S_OK, app->get_MenuGroups(&groups));
    for (int32_t i = 0; i < Get(*groups, "Count").Integer(); ++i) {
        CHmDispatchPtr candidate = Call(*groups, "Item", {CHmDispVariant::I4(i)});
        // The main group is found by its Type of 0; a group loaded from a file has 1. Its place in
        // the collection is not relied on.
        if (Get(*candidate, "Type").Integer() == 0) {
            EXPECT_EQ(E_FAIL, Invoke(*candidate, "Unload", kHmInvokeMethod, {}, done));
        }
    }
}

// Both collections offer the same members, so one loop checks them both by name: the walk must
// match Count in length and Item in order.
TEST_F(MenuParts, TheGroupsAndTheMenuBarAreWalkedInTheirOrder)
{
    CHmDispatchPtr groups;
    ASSERT_EQ(S_OK, app->get_MenuGroups(&groups));
    CHmDispatchPtr bar;
    ASSERT_EQ(S_OK, app->get_MenuBar(&bar));
    for (CHmDispatch* collection : {groups.get(), bar.get()}) {
        const std::vector<CHmDispatchPtr> walked = Walk(*collection);
        ASSERT_EQ(size_t(Get(*collection, "Count").Integer()), walked.size());
        // An empty walk would match a Count of 0, and the loop below would then check nothing.
        ASSERT_FALSE(walked.empty());
        for (size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ(Call(*collection, "Item", {CHmDispVariant::I4(int32_t(i))}), walked[i]);
    }
}

} // namespace
