/*
 * Feeds handmade messages to CHmDBusServer::Handle and checks the replies without a bus
 * connection. What a bus would supply comes from the tests: the caller's connection name is the
 * second argument, and its user comes from the function given to SetUidLookup. A maker object is
 * pinned at /Test, and its Child member yields further objects, which the server places under
 * /Object/ for the asking connection until ClientGone. The value tests at the end convert variants
 * to their bus form and back, and check which session bus addresses are accepted.
 */
#include "automation/dbus/CHmDBusServer.h"

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusVariant>

#include <unistd.h>

namespace {

// An object that hands out new objects, so a client comes to hold some.
class CHmMakerObject : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override
    {
        // Built once, on the first call, and shared by all makers. The numbers are the members'
        // dispids, and the name IMaker turns up again in the introspected interface name.
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("IMaker"));
            CHmMemberTableBuilder<CHmMakerObject>(members)
                .Get("Child", 1, &CHmMakerObject::GetChild)
                .Get("Name", 2, &CHmMakerObject::GetName)
                .Method("Fail", 3, &CHmMakerObject::Fail);
            return members;
        }();
        return table;
    }
    HRESULT GetChild(CHmDispatchPtr* child)
    {
        *child = CHmDispatchPtr(new CHmMakerObject);
        return S_OK;
    }
    HRESULT GetName(QString* name)
    {
        *name = QStringLiteral("maker");
        return S_OK;
    }
    // Leaves a text before failing, so a test can follow both the result and the text into the
    // error reply.
    HRESULT Fail()
    {
        HmSetErrorText(QStringLiteral("Drawing1.dxf has unsaved changes."));
        return E_FAIL;
    }
};

// Builds the Get call a client would send to read one property: the member's name is the sole
// argument, and the object is chosen by the path.
QDBusMessage GetCall(const QString& path, const QString& member)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("TRIV_AC_X.CadApplication"), path,
                                                       QLatin1String(kHmDispatchInterface), QStringLiteral("Get"));
    call << member;
    return call;
}

// The sender check stands in for the bus's answer to GetConnectionUnixUser.
TEST(DBusServerTest, CallersOfAnotherUserAreRefusedWithTheSenderCheckStubbed)
{
    CHmDBusServer server;
    server.Pin(QStringLiteral("/Test"), new CHmMakerObject);
    struct UidCase
    {
        const char* what;
        // What the lookup returns: whether the bus could name the caller's user at all.
        bool known;
        uint uid;
        bool served;
    };
    // The third case carries the right uid with known set to false, so it shows that a failed
    // lookup refuses the caller whatever number was filled in.
    const UidCase cases[] = {
        {"own user", true, uint(geteuid()), true},
        {"another user", true, uint(geteuid()) + 1, false},
        {"the bus cannot tell", false, uint(geteuid()), false},
    };
    for (const UidCase& c : cases) {
        // Replaced for each case. Capturing the case by reference is enough because the only call
        // to Handle that uses it is in the same round.
        server.SetUidLookup([&c](const QString&, uint& uid) {
            uid = c.uid;
            return c.known;
        });
        const QDBusMessage reply = server.Handle(GetCall(QStringLiteral("/Test"), QStringLiteral("Name")), ":1.7");
        if (c.served) {
            // The assertion guards the next line, which reads a value out of the reply.
            ASSERT_EQ(QDBusMessage::ReplyMessage, reply.type()) << c.what << reply.errorMessage().toStdString();
            // A property comes back wrapped in a QDBusVariant, so the text is two steps down.
            EXPECT_EQ(QStringLiteral("maker"), reply.arguments().value(0).value<QDBusVariant>().variant().toString());
        } else {
            EXPECT_EQ(QDBusMessage::ErrorMessage, reply.type()) << c.what;
            EXPECT_EQ(QStringLiteral("TRIV_AC_X.Error.E_ACCESSDENIED"), reply.errorName()) << c.what;
        }
    }
}

// Passes the sender check for whoever calls, so these tests see just what happens behind it.
class DBusServerOwnUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.SetUidLookup([](const QString&, uint& uid) {
            uid = uint(geteuid());
            return true;
        });
        server.Pin(QStringLiteral("/Test"), new CHmMakerObject);
    }
    CHmDBusServer server;
};

TEST_F(DBusServerOwnUserTest, FailuresComeBackAsErrorsNamedAfterTheResult)
{
    // The service name is empty because the message goes to Handle directly and is not routed by a
    // bus.
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), QStringLiteral("/Test"),
                                                       QLatin1String(kHmDispatchInterface), QStringLiteral("Call"));
    // Call takes the member's name and one list holding its arguments. Fail has no parameters, yet
    // the empty list is still sent.
    call << QStringLiteral("Fail") << QVariant::fromValue(QVariantList());
    QDBusMessage reply = server.Handle(call, QStringLiteral(":1.8"));
    EXPECT_EQ(QStringLiteral("TRIV_AC_X.Error.E_FAIL"), reply.errorName());
    // The text set by Fail travels as the error's message, while the HRESULT gives the error its
    // name.
    EXPECT_EQ(QStringLiteral("Drawing1.dxf has unsaved changes."), reply.errorMessage());

    // A missing member and a missing object are told apart: the first is named after the
    // automation result, the second is D-Bus's own standard error.
    reply = server.Handle(GetCall(QStringLiteral("/Test"), QStringLiteral("Nothing")), QStringLiteral(":1.8"));
    EXPECT_EQ(QStringLiteral("TRIV_AC_X.Error.DISP_E_UNKNOWNNAME"), reply.errorName());
    reply = server.Handle(GetCall(QStringLiteral("/Object/99"), QStringLiteral("Name")), QStringLiteral(":1.8"));
    EXPECT_EQ(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), reply.errorName());
}

TEST_F(DBusServerOwnUserTest, AClientsObjectsAreReleasedWhenItsConnectionCloses)
{
    // Taken after SetUp, so the pinned object is already counted and only the child can change the
    // number.
    const int before = HmModuleLockCount();
    const QDBusMessage reply = server.Handle(GetCall(QStringLiteral("/Test"), QStringLiteral("Child")), ":1.9");
    ASSERT_EQ(QDBusMessage::ReplyMessage, reply.type()) << reply.errorMessage().toStdString();
    // An object is answered as an object path, wrapped in a variant like other property values.
    const QString path = reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/Object/"))) << path.toStdString();
    EXPECT_TRUE(server.ObjectAt(path));
    // One new child gives one new lock, and the asking connection now counts as a client.
    EXPECT_EQ(before + 1, HmModuleLockCount());
    EXPECT_EQ(1, server.ClientCount());

    // The object answers at its path for the client that holds it.
    const QDBusMessage name = server.Handle(GetCall(path, QStringLiteral("Name")), ":1.9");
    EXPECT_EQ(QDBusMessage::ReplyMessage, name.type());

    // Called directly in place of the bus's notice that the connection is gone.
    server.ClientGone(QStringLiteral(":1.9"));
    EXPECT_FALSE(server.ObjectAt(path));
    // The client's hold was the last one on the child, so the count is back where it began.
    EXPECT_EQ(before, HmModuleLockCount());
    EXPECT_EQ(0, server.ClientCount());
    EXPECT_TRUE(server.ObjectAt(QStringLiteral("/Test"))) << "a pinned object stays";
}

TEST_F(DBusServerOwnUserTest, IntrospectionListsTheObjectsMembers)
{
    const QString xml = server.introspect(QStringLiteral("/Test"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"TRIV_AC_X.Dispatch\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"TRIV_AC_X.IMaker\">")));
    // Name has a getter and no setter in the member table, hence the read access; its type is v
    // because values travel as variants.
    EXPECT_TRUE(xml.contains(QStringLiteral("<property name=\"Name\" type=\"v\" access=\"read\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"Fail\">")));
}

TEST(DBusValueTest, ValuesCrossTheBusAndComeBack)
{
    // Held here for the whole test, since the two functions below pass it around as a bare
    // pointer.
    CHmRefPtr<CHmMakerObject> object(new CHmMakerObject);
    // These two functions are each other's inverse and know a single object, which stands for the
    // server's list of paths. An object they do not know gives an empty path, and an unknown path
    // gives null.
    const auto pathOf = [&](CHmDispatch* o) { return o == object.get() ? QStringLiteral("/Object/1") : QString(); };
    const auto objectAt = [&](const QString& path) -> CHmDispatch* {
        return path == QLatin1String("/Object/1") ? object.get() : nullptr;
    };
    // The integers sit where a wrong width or sign would show: 70000 does not fit in 16 bits, and
    // 65535 does not fit in a signed 16-bit value. The null object and the empty variant have to
    // survive as well.
    const CHmDispVariant values[] = {
        CHmDispVariant::I2(-3),        CHmDispVariant::I4(70000),
        CHmDispVariant::UI2(65535),    CHmDispVariant::UI1(7),
        CHmDispVariant::R8(2.5),       CHmDispVariant::Bool(true),
        CHmDispVariant::String(QStringLiteral("LINE")),
        CHmDispVariant::Object(object.get()), CHmDispVariant::Object(nullptr),
        CHmDispVariant::Reals({1, 2, 3}),     CHmDispVariant::Strings({QStringLiteral("a"), QStringLiteral("b")}),
        CHmDispVariant(),
    };
    for (const CHmDispVariant& value : values) {
        CHmDispVariant back;
        ASSERT_EQ(S_OK, HmFromDBus(HmToDBus(value, pathOf), objectAt, back)) << value.Type();
        EXPECT_TRUE(back == value) << "type " << value.Type();
    }
    // A path nobody knows is refused. It does not come back as a null object, which is a valid
    // value and round-trips above.
    CHmDispVariant unknown;
    EXPECT_EQ(E_INVALIDARG, HmFromDBus(QVariant::fromValue(QDBusObjectPath(QStringLiteral("/Object/5"))),
                                       objectAt, unknown));
}

TEST(DBusValueTest, OnlyALocalSessionBusIsUsed)
{
    struct AddressCase
    {
        const char* address;
        bool usable;
    };
    // An address can be a list of alternatives parted by semicolons. The last case shows that one
    // tcp entry spoils the list even when a unix entry comes first.
    const AddressCase cases[] = {
        {"unix:path=/run/user/1000/bus", true},
        {"unix:abstract=/tmp/dbus-XYZ,guid=1", true},
        {"tcp:host=example.org,port=1234", false},
        {"unix:path=/tmp/a;tcp:host=localhost,port=1", false},
    };
    // The variable belongs to the whole process, so its value is kept and put back at the end.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const AddressCase& c : cases) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        EXPECT_EQ(c.usable, !CHmDBusServer::UsableSessionBusAddress().isEmpty()) << c.address;
    }
    // No address and no user bus socket: no bus, and none is started.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_TRUE(CHmDBusServer::UsableSessionBusAddress().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}

} // namespace
