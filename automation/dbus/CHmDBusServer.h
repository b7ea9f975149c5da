#pragma once

// The automation objects on the user's session bus. Every object a client
// reaches gets an object path; one generic interface reads, sets and calls
// any member by name, objects travel as object paths (null as "/"), values
// as variants, and a failing result comes back as an error named after it
// ("TRIV_AC_X.Error.E_FAIL"). Objects that raise events send them as
// signals of the interface TRIV_AC_X.Events on their path. The process's
// own Application lives at /Application; the root path creates objects and
// finds running ones.
//
// Only the user's own processes are served: a call whose sender belongs to
// another user id is refused. A client's objects are released when its bus
// connection closes.

#include "dispatch/CHmDispatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>

class QDBusArgument;
class QDBusServiceWatcher;
class QTimer;

constexpr const char* kHmDispatchInterface = "TRIV_AC_X.Dispatch";
constexpr const char* kHmServerInterface = "TRIV_AC_X.Server";
constexpr const char* kHmEventsInterface = "TRIV_AC_X.Events";
constexpr const char* kHmErrorPrefix = "TRIV_AC_X.Error.";

class CHmDBusServer : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Finds the user id of a sender; false when the bus cannot tell.
    typedef std::function<bool(const QString& sender, uint& uid)> UidLookup;

    explicit CHmDBusServer(QObject* parent = nullptr);
    ~CHmDBusServer() override;

    // The address of the session bus when it is one this server may use
    // (a local socket of the user's session); empty when there is none.
    static QString UsableSessionBusAddress();
    // Registers the objects and takes the Application's well-known name
    // (when free) and the process's own name. False when the bus refuses.
    bool Start(const QDBusConnection& connection);
    void Stop();

    // Replaces the check of the sender's user id (the bus's
    // GetConnectionUnixUser by default).
    void SetUidLookup(UidLookup lookup) { m_uidLookup = std::move(lookup); }
    // As automation server: quit the program this long after the last
    // client left (and at start-up when no client comes).
    void SetIdleQuit(int milliseconds);

    // Puts an object at a fixed path for the server's whole run.
    void Pin(const QString& path, CHmDispatch* object);
    // The object at a path, null when none.
    CHmDispatch* ObjectAt(const QString& path) const;
    int ClientCount() const { return int(m_clients.size()); }

    // Answers one call from sender; the reply (or error) to send back.
    QDBusMessage Handle(const QDBusMessage& call, const QString& sender);
    // A client's bus connection closed.
    void ClientGone(const QString& client);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

signals:
    // An event of an exported object, as the signal sent on the bus.
    void EventSignal(const QDBusMessage& signal);

private:
    struct Exported;
    class EventSink;

    // The object's path for the client, exporting it when it has none.
    QString PathFor(CHmDispatch* object, const QString& client);
    QDBusMessage Dispatch(const QDBusMessage& call, const QString& sender, CHmDispatch& object);
    QDBusMessage ServerCall(const QDBusMessage& call, const QString& sender);
    QDBusMessage ResultReply(const QDBusMessage& call, HRESULT hr, const CHmDispVariant& value,
                             const QString& sender);
    void Release(std::map<QString, Exported>::iterator entry);
    void SendEvent(const QString& path, int32_t dispid, const CHmMemberTable& events, const CHmDispArgs& args);
    void CheckIdle();

    QDBusConnection m_connection;
    bool m_started = false;
    UidLookup m_uidLookup;
    std::map<QString, Exported> m_exported;
    std::map<const CHmDispatch*, QString> m_paths;
    QSet<QString> m_clients;
    uint64_t m_nextPath = 1;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_idleTimer = nullptr;
    QStringList m_ownedNames;
};

// One entry of a member listing: name, dispatch identifier and the kinds of
// access (HmInvokeKind bits).
struct CHmDBusMember
{
    QString name;
    int dispid = 0;
    int kinds = 0;
};
Q_DECLARE_METATYPE(CHmDBusMember)
QDBusArgument& operator<<(QDBusArgument& argument, const CHmDBusMember& member);
const QDBusArgument& operator>>(const QDBusArgument& argument, CHmDBusMember& member);

// Converts between dispatch values and D-Bus values; objects go through the
// given function (to a path) or come back through the other (from a path).
QVariant HmToDBus(const CHmDispVariant& value, const std::function<QString(CHmDispatch*)>& pathOf);
HRESULT HmFromDBus(const QVariant& value, const std::function<CHmDispatch*(const QString&)>& objectAt,
                   CHmDispVariant& out);
