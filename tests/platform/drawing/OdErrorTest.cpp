/*
 * Checks where an error's description comes from: built-in texts when no system services are
 * installed, the services when they are, or the error's own words. It also covers catching by
 * kind, attached contexts, the assert handler and failed allocation. Installed services and the
 * assert handler are process-wide, so whatever a test installs has to be taken out again before
 * the next one runs.
 */
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdRxSystemServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// AllocationRaisesBadAlloc: an allocation that cannot be met must come back
// as null for odrxAlloc to raise bad_alloc; the address sanitizer would
// otherwise end the process at the request, as it does by default for sizes
// past what it supports.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    // The sanitizer's runtime looks this function up by its exact C name at startup, hence the
    // extern "C".
    return "allocator_may_return_null=1";
}
#endif

namespace {

// Services that word every message themselves, as the application's do.
class WordingServices : public OdBasicSystemServices
{
public:
    OdString formatMessage(unsigned int code, va_list* argList) override
    {
        // Every request is recorded, so a test can tell whether a description came through here or
        // was found elsewhere.
        asked.push_back(code);
        if (code == 800 && argList) {
            va_list copy;
            // Formatting uses up a va_list, so it works on a copy and leaves the caller's list
            // usable. Each va_copy needs its va_end before the return.
            va_copy(copy, *argList);
            OdString text;
            text.formatV(u"[%ls -> %ls]", copy);
            va_end(copy);
            return text;
        }
        return OdString().format("[message %u]", code);
    }
    std::vector<unsigned int> asked;
};

class OdErrorTest : public ::testing::Test
{
protected:
    // Runs after the test body, when its local objects are gone. A test that installs local
    // services must therefore uninitialise before they go out of scope; this second call then has
    // to be harmless.
    void TearDown() override { odUninitialize(); }
};

TEST_F(OdErrorTest, BuiltInTextsWithoutSystemServices)
{
    // Services left installed would word the messages themselves and make the table below
    // meaningless, so the test stops here.
    ASSERT_EQ(odrxSystemServices(), nullptr);
    struct Case
    {
        OdResult code;
        const char* text;
    };
    const Case cases[] = {
        {eOk, "No error"},
        {eNotApplicable, "Not Applicable"},
        {eInvalidInput, "Invalid input"},
        {eInvalidIndex, "Invalid index"},
        {eUnexpectedEndOfFile, "Unexpected end of file"},
        {eCantOpenFile, "Can't open file"},
        {eNoFilename, "No filename"},
        {eInvalidResBuf, "Invalid ResBuf"},
        {eNullExtents, "Null Extents"},
        {eNotInitializedYet, "Not initialized yet"},
        {eExtendedError, "Extended error"},
        {eTxApplicationError, "Tx application error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OdError(c.code).description(), OdString(c.text)) << c.code;

    // A code without an entry still gets a description that includes its number, while the name
    // and text lookups return null and need a check before use.
    EXPECT_EQ(OdError(OdResult(150)).description(), OdString("Unknown message (code: 150)"));
    EXPECT_STREQ(odResultName(48), "eCantOpenFile");
    EXPECT_STREQ(odResultName(254), "eNotInitializedYet");
    EXPECT_EQ(odResultName(150), nullptr);
    EXPECT_EQ(odResultText(837), nullptr);
}

TEST_F(OdErrorTest, DescriptionsGoThroughTheInstalledServices)
{
    // Installed by address, so it must outlive the time until odUninitialize() below.
    OdStaticRxObject<WordingServices> services;
    odInitialize(&services);
    EXPECT_EQ(OdError(eCantOpenFile).description(), OdString("[message 48]"));
    // Code 800 arrives with both class names in its argument list and takes the branch that
    // formats them; the other errors here get the plain numbered text.
    EXPECT_EQ(OdError_NotThatKindOfClass(OdRxObject::desc(), OdRxClass::desc()).description(),
              OdString("[OdRxObject -> OdRxClass]"));
    EXPECT_EQ(OdEdCancel().description(), OdString("[message 812]"));
    EXPECT_EQ(services.asked, (std::vector<unsigned int>{48, 800, 812}));

    // An error with its own words does not ask.
    EXPECT_EQ(OdError(OdString("error in getKeyword()")).description(), OdString("error in getKeyword()"));
    EXPECT_EQ(services.asked.size(), 3u);

    odUninitialize();
    EXPECT_EQ(odrxSystemServices(), nullptr);
    EXPECT_EQ(OdError(eCantOpenFile).description(), OdString("Can't open file"));
}

TEST_F(OdErrorTest, FormatMsgFillsArguments)
{
    OdStaticRxObject<OdBasicSystemServices> services;
    // The services are called directly, without being installed. Strings go in as c_str() because
    // %ls expects a pointer to characters, not an OdString.
    EXPECT_EQ(services.formatMsg(800, OdString("A").c_str(), OdString("B").c_str()),
              OdString("Object of class A can't be cast to B."));
    EXPECT_EQ(services.formatMessage(48), OdString("Can't open file"));
    // Without an argument list the conversions stay as written.
    EXPECT_EQ(services.formatMessage(478), OdString("System Variable \"%ls\""));
    EXPECT_EQ(services.formatMsg(5000, 1, 2), OdString("Unknown message (code: 5000)"));
}

TEST_F(OdErrorTest, KindsKeepWhatTheyWereMadeWith)
{
    const OdError_InvalidSysvarValue sysvar("GRIDMODE");
    EXPECT_EQ(sysvar.name(), OdString("GRIDMODE"));
    EXPECT_EQ(sysvar.code(), eInvalidInput);
    // Joined from two messages: the text of the code, then that of 478 with the name filled in.
    EXPECT_EQ(sysvar.description(), OdString("Invalid input: System Variable \"GRIDMODE\""));

    EXPECT_EQ(OdError_InvalidIndex().code(), eInvalidIndex);
    EXPECT_EQ(OdError_FileNotFound("/x/y.dxf").description(), OdString("File not found: /x/y.dxf"));
    EXPECT_EQ(OdError_CantOpenFile("a.dxf").code(), eCantOpenFile);

    const OdError message("error in getKeyword()");
    EXPECT_EQ(message.code(), eExtendedError);

    const OdEdKeyword keyword(2, "Undo");
    EXPECT_EQ(keyword.keywordIndex(), 2);
    EXPECT_EQ(keyword.keyword(), OdString("Undo"));
}

TEST_F(OdErrorTest, CancelAndKeywordAreCaughtAsErrorsButApart)
{
    // Handlers are tried in order, so the one for cancel stands first; behind a handler for its
    // base class it would not be reached. 5100 means that the action returned without throwing.
    auto classify = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const OdEdCancel&) {
            return -5002;
        } catch (const OdError&) {
            return -5001;
        }
        return 5100;
    };
    EXPECT_EQ(classify([] { throw OdEdCancel(); }), -5002);
    EXPECT_EQ(classify([] { throw OdEdKeyword(0, "Exit"); }), -5001);
    EXPECT_EQ(classify([] { throw OdError_InvalidSysvarValue("X"); }), -5001);
    EXPECT_EQ(classify([] {}), 5100);
}

TEST_F(OdErrorTest, ContextOfAnApplicationError)
{
    // Nothing else in the test holds this context, so the error alone keeps it alive.
    const OdError error(eTxApplicationError, OdErrorContext::createContext(1, "ArchBase"));
    ASSERT_NE(error.context(), nullptr);
    OdErrorContextPtr context = error.context(); // raises when it is another class
    EXPECT_EQ(context->number(), 1);
    EXPECT_EQ(context->appName(), OdString("ArchBase"));

    // The context stays alive with copies of the error.
    const OdError copy = error;
    // Comparing pointers shows that a copied error shares the context instead of duplicating it.
    EXPECT_EQ(copy.context(), error.context());
    EXPECT_EQ(OdError(eOk).context(), nullptr);
}

TEST_F(OdErrorTest, AssertHandlerIsSwappable)
{
    // Static, because a lambda turned into a plain function pointer cannot capture local
    // variables.
    static int calls = 0;
    static int line = 0;
    OdAssertFuncPtr handler = [](const char*, const char*, int l) {
        ++calls;
        line = l;
    };
    // Setting a handler returns the one before it: null at first, and this handler when it is
    // taken out again below.
    EXPECT_EQ(odSetAssertFunc(handler), nullptr);
    ODA_ASSERT(1 + 1 == 3);
    ODA_ASSERT(true);
    // Only the false condition reaches the handler, and execution goes on after it.
    EXPECT_EQ(calls, 1);
    EXPECT_GT(line, 0);
    EXPECT_EQ(odSetAssertFunc(nullptr), handler);
    ODA_ASSERT(false); // no handler: ignored
    EXPECT_EQ(calls, 1);
}

TEST_F(OdErrorTest, AllocationRaisesBadAlloc)
{
    void* memory = odrxAlloc(64);
    ASSERT_NE(memory, nullptr);
    // The new size comes before the old one. The result replaces the pointer, since the block may
    // have moved and the old address must not be freed.
    memory = odrxRealloc(memory, 4096, 64);
    odrxFree(memory);
    // Half the range of size_t is more than can be met, so the request must end in an exception
    // and not in a null pointer.
    EXPECT_THROW(odrxAlloc(size_t(-1) / 2), std::bad_alloc);
}

} // namespace
