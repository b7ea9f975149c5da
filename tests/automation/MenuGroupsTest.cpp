// The MenuGroups collection over the program's own customization groups.

#include "AutomationTestSupport.h"

#include "app/CHmSystemServicesImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <QTemporaryDir>

namespace {

// Drives the MenuGroups collection by member name, as a script would: each name is looked up as a
// dispatch id and then invoked. The test writes two small customization files into a temporary
// folder, loads the one that carries a name, and compares what the collection reports with what
// was written. Removal goes through the customization manager and not the collection, so the
// dispatch object is still held after its group is gone. Manager() runs first, since it starts the
// customization when the services have none.
class MenuGroups : public AutomationTest::ApplicationWithDrawing
{
protected:
    MenuGroups() : ApplicationWithDrawing(u"MENUGROUPSTESTS") {}

    // Invokes only when the name resolves; otherwise the lookup's own error is returned and result
    // is not touched here.
    static HRESULT Invoke(CHmDispatch& object, const char* name, int kind, const CHmDispArgs& args,
                          CHmDispVariant& result)
    {
        int32_t dispid = 0;
        const HRESULT hr = object.GetIDOfName(QString::fromLatin1(name), dispid);
        return HmSucceeded(hr) ? object.Invoke(dispid, kind, args, result) : hr;
    }
    CHmDispVariant Get(CHmDispatch& object, const char* name)
    {
        CHmDispVariant value;
        EXPECT_EQ(S_OK, Invoke(object, name, kHmInvokeGet, {}, value)) << name;
        return value;
    }
    CHmUIImpl* Manager()
    {
        // The tests' services start without the customization; it is read as
        // the program reads it at start-up.
        if (!services->GetUI())
            services->InitializeCustomization();
        return CHmUIImpl::From(services->GetUI());
    }
};

TEST_F(MenuGroups, GroupsAreListedLoadedAndAGoneGroupsObjectAnswersAnError)
{
    CHmUIImpl* manager = Manager();
    ASSERT_NE(nullptr, manager);
    CHmDispatchPtr groups;
    ASSERT_EQ(S_OK, app->get_MenuGroups(&groups));
    const int64_t before = Get(*groups, "Count").Integer();
    // The count is compared with the manager's own list and not a fixed number, as the groups
    // present at the start depend on the program's customization.
    EXPECT_EQ(int64_t(manager->GroupList(true).size()), before);

    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("extra.xml"));
    const QString nameless = folder.filePath(QStringLiteral("nameless.xml"));
    const auto write = [](const QString& path, const QString& attributes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui>\n<partial_file_list/>\n"
                                  "<group %1>\n<menus/>\n</group>\n</ui>\n")
                       .arg(attributes)
                       .toUtf8());
    };
    write(good, QStringLiteral("name=\"Extra\" id=\"{11111111-0000-0000-0000-000000000002}\""));
    // Only an id and no name, which is what makes Load refuse it below.
    write(nameless, QStringLiteral("id=\"{11111111-0000-0000-0000-000000000001}\""));

    CHmDispVariant loaded;
    ASSERT_EQ(S_OK, Invoke(*groups, "Load", kHmInvokeMethod, {CHmDispVariant::String(good)}, loaded));
    // A plain pointer that takes no reference of its own; the variant it came from stays in scope
    // until the last call on it.
    CHmDispatch* group = loaded.ObjectValue();
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(before + 1, Get(*groups, "Count").Integer());
    EXPECT_EQ(QStringLiteral("Extra"), Get(*group, "Name").Text());
    EXPECT_EQ(1, Get(*group, "Type").Integer());
    EXPECT_EQ(good, Get(*group, "MenuFileName").Text());
    CHmDispVariant byName;
    ASSERT_EQ(S_OK, Invoke(*groups, "Item", kHmInvokeMethod, {CHmDispVariant::String(QStringLiteral("Extra"))}, byName));
    EXPECT_EQ(group, byName.ObjectValue());

    struct Refused
    {
        const char* member;
        CHmDispArgs args;
        HRESULT result;
    };
    // Item counts from 0: with before + 1 groups loaded the last index is before, so before + 1 is
    // the first one past the end. "extra" differs from the loaded name only in case, so names are
    // matched exactly.
    const Refused refusals[] = {
        {"Load", {CHmDispVariant::String(nameless)}, E_FAIL},
        {"Load", {CHmDispVariant::String(folder.filePath(QStringLiteral("missing.xml")))}, E_FAIL},
        {"Item", {CHmDispVariant::I4(int32_t(before + 1))}, E_INVALIDARG},
        {"Item", {CHmDispVariant::String(QStringLiteral("extra"))}, E_INVALIDARG},
    };
    for (const Refused& r : refusals) {
        CHmDispVariant result;
        EXPECT_EQ(r.result, Invoke(*groups, r.member, kHmInvokeMethod, r.args, result)) << r.member;
    }

    // The group goes: the object that showed it answers an error.
    ASSERT_TRUE(manager->RemoveGroup(QStringLiteral("Extra")));
    for (const char* member : {"Name", "Type", "MenuFileName"}) {
        CHmDispVariant value;
        EXPECT_EQ(E_FAIL, Invoke(*group, member, kHmInvokeGet, {}, value)) << member;
    }
}

} // namespace
