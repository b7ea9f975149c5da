// Profile values for modules: a value of a profile's settings read as one
// typed record and written only in the kind the key holds (that the running
// profile takes a written value, the add-on scenarios show).

#include "AddOnTestSupport.h"

#include "api/ZebProfileValues.h"
#include "settings/CHmSettingsImpl.h"

#include <QTemporaryDir>

#include <memory>

namespace {

// Only the type of the pointer changes. The tests pass literals, which live as long as the
// program.
const zeb_wchar* W(const char16_t* text)
{
    return reinterpret_cast<const zeb_wchar*>(text);
}

class AddOnProfileValues : public AddOnTest::Interface
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the tests need its table and handle. A failed ASSERT
        // in SetUp keeps the test body from running, so no test works on a store that is not open.
        Interface::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The settings live in a file of the temporary folder, so the tests read and write no
        // profile of the user.
        store = std::make_unique<CHmSettingsImpl>(1, folder.filePath(QStringLiteral("values.xml")), false);
        ASSERT_TRUE(store->IsOpen());
        store->SetStringValue("addon_values", "Text", QStringLiteral("hello"));
        store->SetIntValue("addon_values", "Whole", 42);
        store->SetValue("addon_values", "Real", OdResBuf::newRb(OdResBuf::kRtDouble, 2.5));
        OdResBufPtr bytes = OdResBuf::newRb(310);
        // The length is given because the data has a zero in the middle. Treated as text, it would
        // end after "ab".
        bytes->setBinaryChunk("ab\0c", 4);
        store->SetValue("addon_values", "Bytes", bytes);
        OdResBufPtr big = OdResBuf::newRb(160);
        // 2 to the power of 40 does not fit into 32 bits. Reading this key must be refused, not
        // answered with a shortened number.
        big->setInt64(OdInt64(1) << 40);
        store->SetValue("addon_values", "Big", big);
    }
    // A value read, as (type, text of the value); (0, "") when refused.
    std::pair<int, QString> Read(const char16_t* group, const char16_t* key)
    {
        // Null from the start, so a refused read is seen to leave no record behind that would need
        // releasing.
        zeb_resbufW* value = nullptr;
        if (ZebReadProfileValue(*store, QString::fromUtf16(group), QString::fromUtf16(key), &value) != ZEB_RTNORM) {
            EXPECT_EQ(value, nullptr);
            return {0, QString()};
        }
        EXPECT_NE(value, nullptr);
        EXPECT_EQ(value->rbnext, nullptr);
        std::pair<int, QString> read{value->restype, QString()};
        switch (value->restype) {
        case ZEB_RTLONG: read.second = QString::number(value->resval.rlong); break;
        case ZEB_RTREAL: read.second = QString::number(value->resval.rreal); break;
        case ZEB_RTSTR: read.second = QString::fromUtf16(reinterpret_cast<const char16_t*>(value->resval.rstring)); break;
        case ZEB_RTBINARY:
            // Built with the stored length and shown as hex, so the zero byte counts: the four
            // bytes give 61620063.
            read.second = QString::fromLatin1(QByteArray(value->resval.rbinary.buf, value->resval.rbinary.clen).toHex());
            break;
        default: break;
        }
        // The text has been copied into the result by now, so the record can go.
        t.RelRbW(api, value);
        return read;
    }

    // Declared before the store on purpose of order: members are destroyed in reverse, so the
    // store goes while its folder still exists.
    QTemporaryDir folder;
    std::unique_ptr<CHmSettingsImpl> store;
};

TEST_F(AddOnProfileValues, ValuesAreReadAsOneRecordOfTheirKind)
{
    const struct
    {
        const char16_t* group;
        const char16_t* key;
        int type;
        QString value;
    } rows[] = {
        {u"addon_values", u"Text", ZEB_RTSTR, QStringLiteral("hello")},
        {u"addon_values", u"Whole", ZEB_RTLONG, QStringLiteral("42")},
        {u"addon_values", u"Real", ZEB_RTREAL, QStringLiteral("2.5")},
        {u"addon_values", u"Bytes", ZEB_RTBINARY, QStringLiteral("61620063")},
        // Refused: a 64-bit number, a missing key, a missing group.
        {u"addon_values", u"Big", 0, QString()},
        {u"addon_values", u"Missing", 0, QString()},
        {u"no_such_group", u"Text", 0, QString()},
    };
    for (const auto& row : rows) {
        const auto read = Read(row.group, row.key);
        EXPECT_EQ(read.first, row.type) << QString::fromUtf16(row.key).toStdString();
        EXPECT_EQ(read.second, row.value) << QString::fromUtf16(row.key).toStdString();
    }
    // The key exists and could be read, so the error comes from the missing output pointer alone.
    EXPECT_EQ(ZebReadProfileValue(*store, QStringLiteral("addon_values"), QStringLiteral("Text"), nullptr), ZEB_RTERROR);
}

TEST_F(AddOnProfileValues, AValueIsWrittenOnlyInTheKindItsKeyHolds)
{
    zeb_resbufW* text = t.BuildListW(api, ZEB_RTSTR, W(u"bye"), 0);
    // The cast fixes the width of the variadic argument, which has to match what ZEB_RTLONG reads.
    zeb_resbufW* whole = t.BuildListW(api, ZEB_RTLONG, int32_t(7), 0);
    zeb_resbufW* real = t.BuildListW(api, ZEB_RTREAL, 0.25, 0);
    zeb_resbufW* shortInt = t.BuildListW(api, ZEB_RTSHORT, 3, 0);
    const struct
    {
        const char16_t* key;
        const zeb_resbufW* value;
        int result;
    } rows[] = {
        {u"Text", text, ZEB_RTNORM},     {u"Whole", whole, ZEB_RTNORM},   {u"Real", real, ZEB_RTNORM},
        {u"Real", text, ZEB_RTERROR},    {u"Whole", shortInt, ZEB_RTERROR}, {u"Whole", real, ZEB_RTERROR},
        {u"Missing", text, ZEB_RTERROR}, {u"Text", nullptr, ZEB_RTERROR},
    };
    // The rows run in order, the accepted writes first. A short is refused for a key that holds a
    // long although 3 would fit, and a missing key is refused and not created.
    for (const auto& row : rows)
        EXPECT_EQ(ZebWriteProfileValue(*store, QStringLiteral("addon_values"), QString::fromUtf16(row.key), row.value),
                  row.result)
            << QString::fromUtf16(row.key).toStdString();
    // Read after the refusals too: the key Whole must still hold 7 although 3 and 0.25 were
    // offered to it later.
    EXPECT_EQ(Read(u"addon_values", u"Text").second, QStringLiteral("bye"));
    EXPECT_EQ(Read(u"addon_values", u"Whole").second, QStringLiteral("7"));
    EXPECT_EQ(Read(u"addon_values", u"Real").second, QStringLiteral("0.25"));
    for (zeb_resbufW* list : {text, whole, real, shortInt})
        t.RelRbW(api, list);
}

} // namespace
