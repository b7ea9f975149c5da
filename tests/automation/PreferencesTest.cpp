// The Preferences object and its pages, on the program's own profiles and
// application variables.

#include "AutomationTestSupport.h"

#include "app/CHmSystemServicesImpl.h"
#include "automation/CHmCadPreferences.h"
#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmPreferences.h"
#include "kernel/CHmProfile.h"
#include "kernel/CHmProfileManager.h"
#include "kernel/CHmSystemFiles.h"

#include <QTemporaryDir>

namespace {

// Checks the Preferences pages by writing through dispatch and reading the value back, either from
// the page or from the place that stores it. Some properties live in the application variables
// reached through Host(), others in the active profile reached through Profile(). A general test
// goes through every member of every page; the others cover values that need more care: limits,
// lists of folders, single bits of a variable, and profiles. Both stores are asked anew on each
// use, so the checks follow a change of the active profile.
class Preferences : public AutomationTest::ApplicationWithDrawing
{
protected:
    Preferences() : ApplicationWithDrawing(u"PREFERENCESTESTS") {}

    void SetUp() override
    {
        ApplicationWithDrawing::SetUp();
        ASSERT_EQ(S_OK, app->get_Preferences(&preferences));
        ASSERT_TRUE(preferences);
    }
    void TearDown() override
    {
        preferences.reset();
        ApplicationWithDrawing::TearDown();
    }

    // A page that cannot be read is recorded as a failure but still returned, so the result may be
    // empty.
    CHmDispatchPtr Page(const char* name)
    {
        CHmDispVariant page;
        EXPECT_EQ(S_OK, Invoke(*preferences, name, kHmInvokeGet, {}, page));
        return CHmDispatchPtr(page.ObjectValue());
    }
    static HRESULT Invoke(CHmDispatch& object, const char* name, int kind, const CHmDispArgs& args,
                          CHmDispVariant& result)
    {
        int32_t dispid = 0;
        HRESULT hr = object.GetIDOfName(QString::fromLatin1(name), dispid);
        return HmSucceeded(hr) ? object.Invoke(dispid, kind, args, result) : hr;
    }
    // Returns the result code without checking it, since many tests expect a refusal; Get, by
    // contrast, expects success.
    HRESULT Put(const char* page, const char* name, const CHmDispVariant& value)
    {
        CHmDispVariant ignored;
        return Invoke(*Page(page), name, kHmInvokePut, {value}, ignored);
    }
    CHmDispVariant Get(const char* page, const char* name)
    {
        CHmDispVariant value;
        EXPECT_EQ(S_OK, Invoke(*Page(page), name, kHmInvokeGet, {}, value)) << page << "." << name;
        return value;
    }
    // Methods are called on the Profiles page only. A caller that does not need the answer leaves
    // result out, and it goes into a local variant.
    HRESULT Call(const char* name, const CHmDispArgs& args, CHmDispVariant* result = nullptr)
    {
        CHmDispVariant ignored;
        return Invoke(*Page("Profiles"), name, kHmInvokeMethod, args, result ? *result : ignored);
    }
    CHmHostAppServicesImpl& Host() { return *services->GetHostAppServices(); }
    // Looks up the active profile on each call. A kept reference would go on showing the old
    // profile after a switch.
    CHmProfile& Profile() { return *services->GetProfileManager()->GetActiveProfile(); }
    QString ProfileName()
    {
        CHmString name;
        Profile().GetName(name);
        return name.qstring();
    }
    static CHmDispVariant Text(const char* text) { return CHmDispVariant::String(QString::fromUtf8(text)); }

    CHmDispatchPtr preferences;
};

// Takes the members from each page's own table, so a property added later is covered without a
// change here. Each value written is the one just read, which the property has to accept and give
// back unchanged.
TEST_F(Preferences, EveryPageHandsOutItsObjectOnceAndEveryReadablePropertyReadsBackWhatItIsGiven)
{
    const std::vector<QString>& interfaces = HmPreferencesPageNames();
    ASSERT_EQ(9u, interfaces.size());
    // In the same order as HmPreferencesPageNames gives the interfaces, because the two lists are
    // compared index by index.
    const char* pages[] = {"Files", "Display", "OpenSave", "Output", "System",
                           "User",  "Drafting", "Selection", "Profiles"};
    int checked = 0;
    for (size_t i = 0; i < 9; ++i) {
        CHmDispatchPtr page = Page(pages[i]);
        ASSERT_TRUE(page);
        // A second request gives the same object, compared by address.
        EXPECT_EQ(page.get(), Page(pages[i]).get()) << pages[i];
        EXPECT_EQ(interfaces[i], page->Members().InterfaceName());
        for (const CHmMember& member : page->Members().Members()) {
            // Members without a getter cannot be compared, and Application gives an object, not a
            // setting.
            if (!member.get || member.name == QLatin1String("Application"))
                continue;
            CHmDispVariant value;
            const HRESULT read = page->Invoke(member.dispid, kHmInvokeGet, {}, value);
            // A property may say that it is not provided; any other failure to read ends the test.
            if (read == E_NOTIMPL)
                continue;
            ASSERT_EQ(S_OK, read) << pages[i] << "." << member.name.toStdString();
            if (!member.put)
                continue;
            CHmDispVariant ignored;
            EXPECT_EQ(S_OK, page->Invoke(member.dispid, kHmInvokePut, {value}, ignored))
                << pages[i] << "." << member.name.toStdString();
            CHmDispVariant again;
            ASSERT_EQ(S_OK, page->Invoke(member.dispid, kHmInvokeGet, {}, again));
            EXPECT_TRUE(value == again) << pages[i] << "." << member.name.toStdString();
            ++checked;
        }
    }
    // Guards against a test that passes by skipping: the loop leaves out members for several
    // reasons, and more than 100 must have made the full round trip.
    EXPECT_GT(checked, 100);
}

// Reads each value from its store and not through the page, so a page that merely remembered what
// it was given would fail.
TEST_F(Preferences, WrittenValuesReachTheirStores)
{
    ASSERT_EQ(S_OK, Put("Display", "CursorSize", CHmDispVariant::I4(42)));
    EXPECT_EQ(42, Host().getCURSORSIZE());
    ASSERT_EQ(S_OK, Put("Display", "DockedVisibleLines", CHmDispVariant::I4(-7)));
    // A negative count of lines is stored as given.
    EXPECT_EQ(-7, Profile().GetPreferences()->GetDisplay()->GetDockedVisibleLines());
    ASSERT_EQ(S_OK, Put("Display", "TextFont", Text("Mono")));
    EXPECT_EQ(QStringLiteral("Mono"), Profile().GetPreferences()->GetDisplay()->GetTextFont().qstring());
    ASSERT_EQ(S_OK, Put("Selection", "PickGroup", CHmDispVariant::Bool(true)));
    EXPECT_TRUE(Profile().GetPreferences()->GetSelection()->GetPickGroup());
    ASSERT_EQ(S_OK, Put("Output", "DefaultPlotStyleForObjects", Text("")));
    EXPECT_TRUE(Host().getDEFPLSTYLE().isEmpty());
    ASSERT_EQ(S_OK, Put("OpenSave", "AutoSaveInterval", CHmDispVariant::I4(600)));
    EXPECT_EQ(600, Host().getSAVETIME());
    // A Boolean variable is written 1 or 0; a get is true for any non-zero.
    Host().setPICKADD(2);
    EXPECT_TRUE(Get("Selection", "PickAdd").BoolValue());
    ASSERT_EQ(S_OK, Put("Selection", "PickAdd", CHmDispVariant::Bool(true)));
    EXPECT_EQ(1, Host().getPICKADD());
}

TEST_F(Preferences, AListIsGivenAndTakenWithEveryFolder)
{
    QTemporaryDir a, b;
    // Folders are joined with a semicolon, the separator this property uses both when written and
    // when read.
    const QString both = a.path() + QLatin1Char(';') + b.path();
    ASSERT_EQ(S_OK, Put("Files", "SupportPath", CHmDispVariant::String(both)));
    const std::vector<CHmString> kept = Profile().GetSystemFiles()->GetSupportPaths();
    ASSERT_EQ(2u, kept.size());
    // Compared by their beginning, because the stored form may add to the path, such as a closing
    // slash. The order of the folders is checked by index.
    EXPECT_TRUE(kept[0].qstring().startsWith(a.path()));
    EXPECT_TRUE(kept[1].qstring().startsWith(b.path()));
    const QStringList read = Get("Files", "SupportPath").Text().split(QLatin1Char(';'));
    ASSERT_EQ(2, read.size());
    EXPECT_TRUE(read[1].startsWith(b.path()));
    // The template folder is kept cleaned, in the program's form.
    ASSERT_EQ(S_OK, Put("Files", "TemplateDwgPath", Text("/t/x/../u")));
    // The ".." takes away the x before it and a closing slash is added, so "/t/x/../u" becomes
    // "/t/u/".
    EXPECT_EQ(QStringLiteral("/t/u/"), Get("Files", "TemplateDwgPath").Text());
}

// Each case has to do three things: return the expected code, leave an error text and keep the
// earlier value.
TEST_F(Preferences, RefusedValuesKeepTheOldOneAndSaySo)
{
    struct Refusal
    {
        const char* page;
        const char* property;
        int32_t value;
        HRESULT result;
    };
    // The two results tell where a value was stopped. 65541 and 65536 do not fit in 16 bits and
    // are bad arguments; cut to 16 bits they would have become 5 and 0. The others fit but lie
    // outside what the setting allows, such as 601 for AutoSaveInterval, where 600 is accepted.
    const Refusal cases[] = {
        {"Display", "CursorSize", 0, E_FAIL},
        {"Display", "CursorSize", 65541, E_INVALIDARG},
        {"OpenSave", "IncrementalSavePercent", 65536, E_INVALIDARG},
        {"OpenSave", "AutoSaveInterval", 601, E_FAIL},
        {"Selection", "GripColorSelected", 256, E_FAIL},
        {"Selection", "PickBoxSize", 51, E_FAIL},
        {"User", "KeyboardPriority", 3, E_FAIL},
    };
    for (const Refusal& c : cases) {
        const CHmDispVariant before = Get(c.page, c.property);
        // Empties any text left from earlier calls, so the one found after Put belongs to this
        // refusal.
        HmTakeErrorText();
        EXPECT_EQ(c.result, Put(c.page, c.property, CHmDispVariant::I4(c.value))) << c.property << " " << c.value;
        EXPECT_FALSE(HmTakeErrorText().isEmpty()) << c.property;
        EXPECT_TRUE(before == Get(c.page, c.property)) << c.property;
    }
}

TEST_F(Preferences, BitPropertiesChangeTheirBitOnly)
{
    struct BitCase
    {
        const char* page;
        const char* property;
        CHmDispVariant value;
        // The variable's setter and getter as member pointers, so that one loop can serve several
        // variables. It bypasses the property and works on the whole number.
        void (CHmHostAppServicesImpl::*set)(OdInt16);
        OdInt16 (CHmHostAppServicesImpl::*get)() const;
        OdInt16 before;
        OdInt16 after;
    };
    using H = CHmHostAppServicesImpl;
    // The numbers are sums of bits. Setting the marker turns 4 into 4 + 1 = 5 and clearing it goes
    // back to 4. SCMTimeMode adds 16 to 11 and gives 27. SCMCommandMode 2 takes the 4 out of 15 =
    // 8 + 4 + 2 + 1 and leaves 11. ShortCutMenuDisplay is the exception to one bit at a time: from
    // 0 it sets 8 + 2 + 1 = 11.
    const BitCase cases[] = {
        {"Drafting", "DynaSnapMarker", CHmDispVariant::Bool(true), &H::setDYNASNAP, &H::getDYNASNAP, 4, 5},
        {"Drafting", "DynaSnapMarker", CHmDispVariant::Bool(false), &H::setDYNASNAP, &H::getDYNASNAP, 5, 4},
        {"Drafting", "FullScreenTrackingVector", CHmDispVariant::Bool(false), &H::setTRACKPATH, &H::getTRACKPATH, 3, 2},
        {"User", "ShortCutMenuDisplay", CHmDispVariant::Bool(true), &H::setSHORTCUTMENU, &H::getSHORTCUTMENU, 0, 11},
        {"User", "SCMTimeMode", CHmDispVariant::Bool(true), &H::setSHORTCUTMENU, &H::getSHORTCUTMENU, 11, 27},
        {"User", "SCMCommandMode", CHmDispVariant::I4(2), &H::setSHORTCUTMENU, &H::getSHORTCUTMENU, 15, 11},
        {"User", "SCMDefaultMode", CHmDispVariant::I4(1), &H::setSHORTCUTMENU, &H::getSHORTCUTMENU, 0, 1},
    };
    for (const BitCase& c : cases) {
        (Host().*c.set)(c.before);
        ASSERT_EQ(S_OK, Put(c.page, c.property, c.value)) << c.property;
        EXPECT_EQ(c.after, (Host().*c.get)()) << c.property << " from " << c.before;
    }
    // 11 is 8 + 2 + 1; edit mode's bit is the 2, and the property gives it as 1, not as the bit's
    // own value.
    Host().setSHORTCUTMENU(11);
    EXPECT_EQ(1, Get("User", "SCMEditMode").Integer());
}

// Runs as one story in which later steps need the profiles made earlier: Second is copied from the
// current profile and renamed Third, and Fourth is copied from Third.
TEST_F(Preferences, ProfilesAreCopiedRenamedAndDeletedButTheCurrentOneStays)
{
    const QString current = ProfileName();
    // Kept from before the profile is switched, to show later that an object already handed out
    // does not stay with its first profile.
    CHmDispatchPtr display = Page("Display");
    ASSERT_EQ(S_OK, Put("Display", "DockedVisibleLines", CHmDispVariant::I4(3)));

    ASSERT_EQ(S_OK, Call("CopyProfile", {CHmDispVariant::String(current), Text("Second")}));
    ASSERT_EQ(S_OK, Call("RenameProfile", {Text("Second"), Text("Third")}));
    // Export and import need the profile files the program keeps on disk;
    // the scenarios drive them.
    ASSERT_EQ(S_OK, Call("CopyProfile", {Text("Third"), Text("Fourth")}));
    CHmDispVariant names;
    ASSERT_EQ(S_OK, Call("GetAllProfileNames", {}, &names));
    QStringList listed;
    for (const CHmDispVariant& name : names.ArrayValue()->Elements())
        listed << name.Text();
    // Second must be missing: a rename that only made a copy would leave it in the list.
    EXPECT_TRUE(listed.contains(QStringLiteral("Third")) && listed.contains(QStringLiteral("Fourth")) &&
                !listed.contains(QStringLiteral("Second")))
        << listed.join(',').toStdString();

    // The same page object follows the current profile.
    ASSERT_EQ(S_OK, Put("Profiles", "ActiveProfile", Text("Fourth")));
    EXPECT_EQ(QStringLiteral("Fourth"), Get("Profiles", "ActiveProfile").Text());
    ASSERT_EQ(S_OK, Put("Display", "DockedVisibleLines", CHmDispVariant::I4(9)));
    EXPECT_EQ(9, Profile().GetPreferences()->GetDisplay()->GetDockedVisibleLines());
    // Goes back to the first profile, so that Fourth can be deleted below and the refusal to
    // delete the current profile is tried on the first.
    ASSERT_EQ(S_OK, Put("Profiles", "ActiveProfile", CHmDispVariant::String(current)));
    CHmDispVariant lines;
    ASSERT_EQ(S_OK, Invoke(*display, "DockedVisibleLines", kHmInvokeGet, {}, lines));
    // Compared with the store of the profile now active, through the page object fetched before
    // both switches.
    EXPECT_EQ(Profile().GetPreferences()->GetDisplay()->GetDockedVisibleLines(), lines.Integer());

    // What the manager refuses is said, not answered as success.
    struct Refused
    {
        const char* member;
        CHmDispArgs args;
        HRESULT result;
    };
    // An unknown profile name is a bad argument, while a known one that may not be deleted, or a
    // file that cannot be read, is a failure.
    const Refused refusals[] = {
        {"DeleteProfile", {CHmDispVariant::String(current)}, E_FAIL},
        {"CopyProfile", {Text("Nobody"), Text("Fifth")}, E_INVALIDARG},
        {"DeleteProfile", {Text("Nobody")}, E_INVALIDARG},
        {"ImportProfile", {Text("Sixth"), Text("/no/such/file.xml"), CHmDispVariant::Bool(false)}, E_FAIL},
    };
    for (const Refused& r : refusals)
        EXPECT_EQ(r.result, Call(r.member, r.args)) << r.member;
    EXPECT_EQ(E_INVALIDARG, Put("Profiles", "ActiveProfile", Text("Nobody")));
    // The refused switch must leave the current profile active.
    EXPECT_EQ(current, ProfileName());
    ASSERT_EQ(S_OK, Call("DeleteProfile", {Text("Fourth")}));
    ASSERT_EQ(S_OK, Call("GetAllProfileNames", {}, &names));
    // The first profile and Third remain: one at the start, two copies added, and Fourth deleted
    // again.
    EXPECT_EQ(2u, names.ArrayValue()->Elements().size());
}

} // namespace
