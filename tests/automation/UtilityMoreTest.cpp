// The Utility's typed arrays and its URL members: values become an array of
// the type asked for; "file:" URLs are copied to and from, every other URL
// is refused and nothing is fetched; the file browser with nobody to answer
// it ends as cancelled.

#include "AutomationTestSupport.h"

#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/CHmCadUtility.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Fixture that holds the document's Utility and a temporary folder. Write and Read work on the
// disk directly, so the tests can check what the Utility copied without asking the Utility itself.
class UtilityMore : public AutomationTest::DocumentObject
{
protected:
    UtilityMore() : DocumentObject(u"UTILITYMORETESTS") {}

    void SetUp() override
    {
        // cadDocument comes from the base, so the base has to be set up before the Utility is
        // asked for.
        DocumentObject::SetUp();
        CHmDispatchPtr made;
        ASSERT_EQ(S_OK, cadDocument->Tools().get_Utility(&made));
        utility = CHmRefPtr<CHmCadUtility>(static_cast<CHmCadUtility*>(made.get()));
    }
    void TearDown() override
    {
        // Released before the base ends the document it was obtained from.
        utility.reset();
        DocumentObject::TearDown();
    }
    QString Write(const char* name, const QByteArray& data) const
    {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        // The local QFile closes as the function returns, which flushes the data, so the caller
        // can use the path at once.
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // Gives a marker instead of empty bytes when the file cannot be opened, so a failed check
        // tells a missing copy from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static QString Url(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

    // Removed with its contents when the fixture is destroyed. Each test gets a fixture of its own
    // and so starts with an empty folder.
    QTemporaryDir folder;
    CHmRefPtr<CHmCadUtility> utility;
};

TEST_F(UtilityMore, ValuesBecomeAnArrayOfTheTypeAskedFor)
{
    struct Case
    {
        int32_t type;
        CHmDispArgs values;
        HRESULT expected;
        std::vector<int64_t> integers; // the elements read back, for integer kinds
    };
    // Elements are converted to the type asked for: 2.4 becomes 2, the text 3 becomes 3, and any
    // nonzero number becomes VARIANT_TRUE, which is -1. An element that does not fit fails the
    // whole call, as 70000 does for 16 bits. Strings and single-precision reals are refused as
    // element types, and so is an empty list, even for VT_R8.
    const Case cases[] = {
        {VT_I2, {CHmDispVariant::I4(1), CHmDispVariant::R8(2.4), CHmDispVariant::String(QStringLiteral("3"))}, S_OK,
         {1, 2, 3}},
        {VT_I4, {CHmDispVariant::Reals({7, 8})}, S_OK, {7, 8}},
        {VT_BOOL, {CHmDispVariant::I4(0), CHmDispVariant::I4(5)}, S_OK, {VARIANT_FALSE, VARIANT_TRUE}},
        {VT_I2, {CHmDispVariant::I4(70000)}, DISP_E_OVERFLOW, {}},
        {VT_I4, {CHmDispVariant::String(QStringLiteral("seven"))}, DISP_E_TYPEMISMATCH, {}},
        {VT_BSTR, {CHmDispVariant::I4(1)}, E_INVALIDARG, {}},
        {4, {CHmDispVariant::I4(1)}, E_INVALIDARG, {}}, // single-precision reals
        {VT_R8, {}, E_INVALIDARG, {}},
    };
    for (const Case& c : cases) {
        CHmDispVariant array;
        ASSERT_EQ(c.expected, utility->CreateTypedArray(c.type, c.values, &array)) << c.type;
        if (c.expected != S_OK)
            continue;
        // The variant's type joins the array flag with the element type, for example 0x2000 and 2
        // to 0x2002 for VT_I2.
        EXPECT_EQ(uint16_t(VT_ARRAY | c.type), array.Type());
        ASSERT_EQ(c.integers.size(), array.ArrayValue()->Elements().size());
        for (size_t i = 0; i < c.integers.size(); ++i)
            EXPECT_EQ(c.integers[i], array.ArrayValue()->Elements()[i].Integer()) << c.type << " " << i;
    }
    // Reals are checked apart, because the integers column of the cases cannot hold 2.5.
    CHmDispVariant reals;
    ASSERT_EQ(S_OK, utility->CreateTypedArray(VT_R8, {CHmDispVariant::I4(1), CHmDispVariant::R8(2.5)}, &reals));
    EXPECT_EQ(CHmDispVariant::Reals({1.0, 2.5}), reals);
}

TEST_F(UtilityMore, OnlyLocalFilesAreFetchedAndSent)
{
    const QString original = Write("plan.txt", "plan of the site");
    struct Case
    {
        QString text;
        bool url;
    };
    // The question is about form, not about whether the file can be fetched: https and ftp count
    // as URLs although fetching over https is refused below. The drive letter in C:/ is not taken
    // for a scheme.
    const Case cases[] = {{Url(original), true},
                          {QStringLiteral("https://example.org/plan.dxf"), true},
                          {QStringLiteral("ftp://example.org/plan.dxf"), true},
                          {QStringLiteral("C:/plans/plan.dxf"), false},
                          {original, false},
                          {QStringLiteral("plan"), false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails
        // the check.
        bool isUrl = !c.url;
        ASSERT_EQ(S_OK, utility->IsURL(c.text, &isUrl));
        EXPECT_EQ(c.url, isUrl) << c.text.toStdString();
    }

    // Fetched twice, the file gives two copies of its own, each knowing its URL.
    QString first;
    QString second;
    ASSERT_EQ(S_OK, utility->GetRemoteFile(Url(original), &first));
    ASSERT_EQ(S_OK, utility->GetRemoteFile(Url(original), &second));
    EXPECT_NE(first, second);
    EXPECT_NE(original, first);
    EXPECT_EQ(QByteArray("plan of the site"), Read(first));
    QString from;
    ASSERT_EQ(S_OK, utility->IsRemoteFile(first, &from));
    EXPECT_EQ(Url(original), from);
    // Success alone does not mean a fetched copy; the URL does. The variable still holds the URL
    // of the call before, so the call has to empty it for a file that was not fetched.
    ASSERT_EQ(S_OK, utility->IsRemoteFile(original, &from));
    EXPECT_EQ(QString(), from);

    // Sent to a file URL, it is written there whole.
    const QString target = QDir(folder.path()).filePath(QStringLiteral("sent.txt"));
    ASSERT_EQ(S_OK, utility->PutRemoteFile(Url(target), first));
    EXPECT_EQ(QByteArray("plan of the site"), Read(target));

    // The network is never reached; a missing file is refused; the target stays.
    QString local;
    // The codes tell the causes apart. Text that is no URL gives E_INVALIDARG, and so does a
    // missing local source when sending. A network URL, or a file URL with nothing behind it,
    // gives E_FAIL.
    EXPECT_EQ(E_FAIL, utility->GetRemoteFile(QStringLiteral("https://example.org/plan.dxf"), &local));
    EXPECT_EQ(E_FAIL, utility->PutRemoteFile(QStringLiteral("https://example.org/plan.dxf"), original));
    EXPECT_EQ(E_INVALIDARG, utility->GetRemoteFile(QStringLiteral("plan.dxf"), &local));
    EXPECT_EQ(E_FAIL, utility->GetRemoteFile(Url(original + QStringLiteral(".missing")), &local));
    EXPECT_EQ(E_INVALIDARG, utility->PutRemoteFile(Url(target), original + QStringLiteral(".missing")));
    // The target exists from the earlier send, so this shows that a refused send neither empties
    // nor removes it.
    EXPECT_EQ(QByteArray("plan of the site"), Read(target));
}

TEST_F(UtilityMore, TheFileBrowserWithNobodyToAnswerEndsAsCancelled)
{
    QString selected;
    EXPECT_EQ(E_ABORT, utility->LaunchBrowserDialog(QStringLiteral("Pick a plan"), QStringLiteral("Take"),
                                                    Url(folder.path()), &selected));
    EXPECT_EQ(QString(), selected);
    // E_FAIL instead of E_ABORT shows that a start address outside the local files is refused, not
    // reported as cancelled.
    EXPECT_EQ(E_FAIL, utility->LaunchBrowserDialog(QString(), QString(), QStringLiteral("https://example.org/"),
                                                   &selected));
}

} // namespace
