/*
 * Carries the calls of clients on the session bus to automation objects, and brings back results
 * and events. Handle checks the caller's user, notes the client and sends the call by its path to
 * ServerCall, which creates or finds objects, or to Dispatch, which converts the arguments,
 * invokes the member and converts the result. PathFor gives each object in a result a path, kept
 * while it is pinned or a client holds it. m_exported and m_paths describe the same exports and
 * must change together. Start opens the bus side and Stop closes it; the destructor releases the
 * objects.
 */
#include "automation/dbus/CHmDBusServer.h"

#include "automation/CHmAutomationModule.h"
#include "kernel/CHmUnwatchedCall.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

namespace {

const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The interface under which a client may call an object's members directly. A table named
// ICadSecurityParams gives TRIV_AC_X.ICadSecurityParams.
QString InterfaceOf(const CHmMemberTable& table)
{
    return QStringLiteral("TRIV_AC_X.") + table.InterfaceName();
}

// Prefers the text the failed member left behind, and taking it also clears it for the next call.
// Otherwise the result's name and number are used: E_FAIL is negative as a signed number, and the
// cast makes it print as 0x80004005.
QString ErrorText(HRESULT hr)
{
    const QString text = HmTakeErrorText();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("%1 (0x%2)").arg(HmResultName(hr)).arg(uint32_t(hr), 8, 16, QLatin1Char('0'));
}

// Chooses the element type of an incoming array from its D-Bus signature. Arrays of bytes and of
// 16-bit and 32-bit integers all become VT_I4. Any other signature, such as that of 64-bit
// integers, gives an array of variants in which each element keeps the type HmFromDBus found for
// it.
uint16_t ElementTypeOf(const QString& signature)
{
    if (signature == QLatin1String("ad"))
        return VT_R8;
    if (signature == QLatin1String("as"))
        return VT_BSTR;
    if (signature == QLatin1String("ai") || signature == QLatin1String("an") || signature == QLatin1String("aq")
        || signature == QLatin1String("ay") || signature == QLatin1String("au"))
        return VT_I4;
    if (signature == QLatin1String("ab"))
        return VT_BOOL;
    return VT_VARIANT;
}

// PutElement fits each element to the array's type or refuses it; out is written only when all of
// them fitted.
HRESULT ArrayFrom(const std::vector<CHmDispVariant>& elements, uint16_t elementType, CHmDispVariant& out)
{
    auto array = CHmSafeArray::Vector(elementType, uint32_t(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        const HRESULT hr = array->PutElement(int32_t(i), elements[i]);
        if (HmFailed(hr))
            return hr;
    }
    out = CHmDispVariant::Array(array);
    return S_OK;
}

// A member that can be both read and called is listed twice, as a property and as a method. The
// method shows the largest number of arguments with no mark for optional ones, so CreateTypedArray
// lists arg0 to arg1024.
QString MemberXml(const CHmMember& member)
{
    QString xml;
    if (member.get || member.put)
        xml += QStringLiteral("    <property name=\"%1\" type=\"v\" access=\"%2\"/>\n")
                   .arg(member.name, member.get && member.put ? QStringLiteral("readwrite")
                                     : member.get            ? QStringLiteral("read")
                                                             : QStringLiteral("write"));
    if (member.call) {
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(member.name);
        for (int i = 0; i < member.maxArgs; ++i)
            xml += QStringLiteral("      <arg name=\"arg%1\" type=\"v\" direction=\"in\"/>\n").arg(i);
        xml += QStringLiteral("      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n    </method>\n");
    }
    return xml;
}

const char* kDispatchXml =
    "  <interface name=\"TRIV_AC_X.Dispatch\">\n"
    "    <method name=\"Get\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
    "    <method name=\"Put\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
    "    <method name=\"Call\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"arguments\" type=\"av\" direction=\"in\"/><arg name=\"result\" type=\"v\" direction=\"out\"/></method>\n"
    "    <method name=\"Members\"><arg name=\"members\" type=\"a(sis)\" direction=\"out\"/></method>\n"
    "  </interface>\n";

// Describes the two calls ServerCall accepts. It is used for introspection alone, so a change in
// ServerCall has to be repeated here by hand.
const char* kServerXml =
    "  <interface name=\"TRIV_AC_X.Server\">\n"
    "    <method name=\"CreateObject\"><arg name=\"progId\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>\n"
    "    <method name=\"GetActiveObject\"><arg name=\"progId\" type=\"s\" direction=\"in\"/>"
    "<arg name=\"object\" type=\"o\" direction=\"out\"/></method>\n"
    "  </interface>\n";

} // namespace

// ---- member listing ----------------------------------------------------------------------

QDBusArgument& operator<<(QDBusArgument& argument, const CHmDBusMember& member)
{
    // The order of the fields is the format on the bus; the reading operator below has to take
    // them in the same order.
    argument.beginStructure();
    argument << member.name << member.dispid << member.kinds;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, CHmDBusMember& member)
{
    argument.beginStructure();
    argument >> member.name >> member.dispid >> member.kinds;
    argument.endStructure();
    return argument;
}

// ---- value conversion ----------------------------------------------------------------------

QVariant HmToDBus(const CHmDispVariant& value, const std::function<QString(CHmDispatch*)>& pathOf)
{
    const uint16_t type = value.Type();
    // A reference with a target is followed. One without a target, unless it is also an array,
    // matches no case below and travels as the empty list.
    if ((type & VT_BYREF) && value.Target())
        return HmToDBus(*value.Target(), pathOf);
    if (type & VT_ARRAY) {
        const std::vector<CHmDispVariant> empty;
        // An array type that holds no array is sent as an empty list. Only the elements travel,
        // not the bounds.
        const std::vector<CHmDispVariant>& elements = value.ArrayValue() ? value.ArrayValue()->Elements() : empty;
        switch (type & VT_TYPEMASK) {
        case VT_R4:
        case VT_R8: {
            QList<double> reals;
            for (const CHmDispVariant& element : elements)
                reals << element.Real();
            return QVariant::fromValue(reals);
        }
        case VT_BSTR: {
            QStringList texts;
            for (const CHmDispVariant& element : elements)
                texts << element.Text();
            return texts;
        }
        // All these integer kinds widen to 32 bits, so an array of VT_UI1 that a client sends back
        // arrives as VT_I4.
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_UI2: {
            QList<int> numbers;
            for (const CHmDispVariant& element : elements)
                numbers << int(element.Integer());
            return QVariant::fromValue(numbers);
        }
        // Arrays of any other type, VT_BOOL among them, become a list in which each element is
        // converted by itself, so objects and nested arrays are possible.
        default: {
            QVariantList list;
            for (const CHmDispVariant& element : elements)
                list << HmToDBus(element, pathOf);
            return list;
        }
        }
    }
    switch (type) {
    case VT_I2: return QVariant::fromValue(short(value.Integer()));
    case VT_I4: return QVariant::fromValue(int(value.Integer()));
    case VT_UI1: return QVariant::fromValue(uchar(value.Integer()));
    case VT_UI2: return QVariant::fromValue(ushort(value.Integer()));
    case VT_R4:
    case VT_R8: return value.Real();
    case VT_BOOL: return value.BoolValue();
    case VT_BSTR: return value.Text();
    // A missing argument or error value travels as its plain number; on the way back it can't be
    // told from a VT_I4.
    case VT_ERROR: return QVariant::fromValue(int(value.ErrorCode()));
    // pathOf may export the object to give it a path. D-Bus has no null path, so the root path
    // stands for no object, and HmFromDBus reads it back that way.
    case VT_DISPATCH: {
        const QString path = value.ObjectValue() ? pathOf(value.ObjectValue()) : QString();
        return QVariant::fromValue(QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path));
    }
    default:
        // Nothing travels as an empty list of variants.
        return QVariantList();
    }
}

HRESULT HmFromDBus(const QVariant& value, const std::function<CHmDispatch*(const QString&)>& objectAt,
                   CHmDispVariant& out)
{
    const int type = value.metaType().id();
    // Variants may be nested on the bus; each layer is taken off until a plain value is left.
    if (type == qMetaTypeId<QDBusVariant>())
        return HmFromDBus(value.value<QDBusVariant>().variant(), objectAt, out);
    if (type == qMetaTypeId<QDBusObjectPath>()) {
        const QString path = value.value<QDBusObjectPath>().path();
        if (path == QLatin1String("/")) {
            out = CHmDispVariant::Object(nullptr);
            return S_OK;
        }
        // A path counts only while an object is exported there. One that was released, or never
        // existed, is refused and not passed on as a null object.
        CHmDispatch* object = objectAt(path);
        if (!object)
            return E_INVALIDARG;
        out = CHmDispVariant::Object(object);
        return S_OK;
    }
    // Lists made in this process (not yet through the bus).
    if (type == qMetaTypeId<QList<double>>() || type == qMetaTypeId<QList<int>>()) {
        const bool reals = type == qMetaTypeId<QList<double>>();
        std::vector<CHmDispVariant> elements;
        if (reals)
            for (double real : value.value<QList<double>>())
                elements.push_back(CHmDispVariant::R8(real));
        else
            for (int number : value.value<QList<int>>())
                elements.push_back(CHmDispVariant::I4(number));
        return ArrayFrom(elements, reals ? VT_R8 : VT_I4, out);
    }
    // Qt hands over containers it has not unpacked itself in this form. Only arrays are accepted;
    // structures and maps are a type mismatch.
    if (type == qMetaTypeId<QDBusArgument>()) {
        // Has to be const: QDBusArgument has separate overloads for reading and writing, and the
        // const ones read.
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::ArrayType)
            return DISP_E_TYPEMISMATCH;
        // Read before beginArray, because afterwards the signature is that of the first element
        // and no longer that of the array.
        const uint16_t elementType = ElementTypeOf(argument.currentSignature());
        std::vector<CHmDispVariant> elements;
        argument.beginArray();
        while (!argument.atEnd()) {
            CHmDispVariant element;
            // asVariant takes the current element and moves on to the next, which is what brings
            // the loop to its end.
            const HRESULT hr = HmFromDBus(argument.asVariant(), objectAt, element);
            if (HmFailed(hr)) {
                argument.endArray();
                return hr;
            }
            elements.push_back(element);
        }
        argument.endArray();
        // An empty list of variants is the empty value.
        if (elements.empty() && elementType == VT_VARIANT) {
            out = CHmDispVariant();
            return S_OK;
        }
        return ArrayFrom(elements, elementType, out);
    }
    switch (type) {
    case QMetaType::Bool: out = CHmDispVariant::Bool(value.toBool()); return S_OK;
    case QMetaType::UChar: out = CHmDispVariant::UI1(uint8_t(value.toUInt())); return S_OK;
    case QMetaType::Short: out = CHmDispVariant::I2(int16_t(value.toInt())); return S_OK;
    case QMetaType::UShort: out = CHmDispVariant::UI2(uint16_t(value.toUInt())); return S_OK;
    case QMetaType::Int: out = CHmDispVariant::I4(value.toInt()); return S_OK;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Wider integers fit a 32-bit one or travel as a real.
        const double number = value.toDouble();
        out = number >= -2147483648.0 && number <= 2147483647.0 ? CHmDispVariant::I4(int32_t(value.toLongLong()))
                                                                : CHmDispVariant::R8(number);
        return S_OK;
    }
    case QMetaType::Double: out = CHmDispVariant::R8(value.toDouble()); return S_OK;
    case QMetaType::QString: out = CHmDispVariant::String(value.toString()); return S_OK;
    case QMetaType::QStringList: {
        std::vector<CHmDispVariant> elements;
        for (const QString& text : value.toStringList())
            elements.push_back(CHmDispVariant::String(text));
        return ArrayFrom(elements, VT_BSTR, out);
    }
    case QMetaType::QVariantList: {
        std::vector<CHmDispVariant> elements;
        for (const QVariant& element : value.toList()) {
            CHmDispVariant converted;
            const HRESULT hr = HmFromDBus(element, objectAt, converted);
            if (HmFailed(hr))
                return hr;
            elements.push_back(converted);
        }
        // The same rule as for a list still packed in a QDBusArgument: no elements means the empty
        // value, which is also how HmToDBus sends it.
        if (elements.empty()) {
            out = CHmDispVariant();
            return S_OK;
        }
        return ArrayFrom(elements, VT_VARIANT, out);
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// ---- the server ----------------------------------------------------------------------------

struct CHmDBusServer::Exported
{
    // Keeps the object alive as long as the entry exists, so its address stays valid as a key of
    // m_paths.
    CHmDispatchPtr object;
    // The bus names of the clients that were given this path in a reply. When the last one leaves,
    // an entry that is not pinned is released.
    QSet<QString> clients;
    bool pinned = false;
    // Filled by Advise when the sink is connected, and needed again by Release to disconnect it.
    uint32_t cookie = 0;
    CHmRefPtr<EventSink> sink;
};

// Passes the events of one exported object to the server together with the object's path. It
// refers to the event table without copying it, so the table has to outlive the sink. The object's
// connection point may hold the sink longer than the server holds the export; Detach cuts the way
// back to the server for that case.
class CHmDBusServer::EventSink : public CHmEventSink
{
public:
    EventSink(CHmDBusServer* server, const QString& path, const CHmMemberTable& events)
        : m_server(server), m_path(path), m_events(events)
    {
    }
    HRESULT OnEvent(int32_t dispid, const CHmDispArgs& args) override
    {
        // After Detach an event is dropped and still answered with S_OK, so the object raising it
        // sees no failure.
        if (m_server)
            m_server->SendEvent(m_path, dispid, m_events, args);
        return S_OK;
    }
    void Detach() { m_server = nullptr; }

private:
    CHmDBusServer* m_server;
    QString m_path;
    const CHmMemberTable& m_events;
};

// The connection gets a placeholder name here and is replaced by the real one in Start. Until then
// the lookup below finds no connected bus and returns false.
CHmDBusServer::CHmDBusServer(QObject* parent)
    : QDBusVirtualObject(parent), m_connection(QStringLiteral("orlix-none"))
{
    qDBusRegisterMetaType<CHmDBusMember>();
    // Asks the bus which user the sender runs as. It returns false whenever there is no answer,
    // and Handle refuses the call in that case.
    m_uidLookup = [this](const QString& sender, uint& uid) {
        if (!m_connection.isConnected() || !m_connection.interface())
            return false;
        const QDBusReply<uint> reply = m_connection.interface()->serviceUid(sender);
        if (!reply.isValid())
            return false;
        uid = reply.value();
        return true;
    };
}

// The bus side is closed first, so no signals go out on it while the objects are released. The
// loop starts again at the first entry each time, because releasing one object may remove others
// and leave a stored iterator invalid.
CHmDBusServer::~CHmDBusServer()
{
    Stop();
    while (!m_exported.empty())
        Release(m_exported.begin());
}

QString CHmDBusServer::UsableSessionBusAddress()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        // The user's bus of the session manager, when it runs; never one
        // started on demand.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // Tried only when the environment names no bus. The socket has to exist already, or the
        // result is empty and there is no bus to use.
        const QString socket = runtime + QStringLiteral("/bus");
        if (runtime.isEmpty() || !QFileInfo(socket).exists())
            return QString();
        address = QStringLiteral("unix:path=") + socket;
    }
    // Local sockets only: a bus reached over the network could carry calls
    // from other machines.
    for (const QString& part : address.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.startsWith(QLatin1String("unix:")))
            return QString();
    // Reached only when every alternative in the semicolon-separated list is a local socket. One
    // of another kind refuses the whole list, since a connection might be made through any of
    // them.
    return address;
}

bool CHmDBusServer::Start(const QDBusConnection& connection)
{
    if (!connection.isConnected())
        return false;
    m_connection = connection;
    // One registration at the root with SubPath brings the calls for all paths to handleMessage,
    // so objects need no registration of their own. It comes before the names are taken, so a
    // client that sees a name already finds something behind it.
    if (!m_connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath))
        return false;
    m_started = true;
    QDBusConnectionInterface* bus = m_connection.interface();
    // This name is particular to the process: process 4321 takes the application's name followed
    // by .Pid4321. A client can use it to reach one of several running programs.
    const QString processName = QStringLiteral("%1.Pid%2")
                                    .arg(QLatin1String(kHmApplicationProgId))
                                    .arg(QCoreApplication::applicationPid());
    for (const QString& name : {processName, QString::fromLatin1(kHmApplicationProgId)}) {
        // The Application's name belongs to the first program that takes it.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        // Only names actually granted are noted, and Stop gives back just these. Not getting a
        // name is no failure; Start still returns true.
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
            m_ownedNames << name;
    }
    // Watches no one yet. Handle adds each client at its first call, and ClientGone is told when
    // that client leaves the bus.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_connection);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &CHmDBusServer::ClientGone);
    return true;
}

void CHmDBusServer::Stop()
{
    if (!m_started)
        return;
    // Cleared at once, so a second Stop does nothing and SendEvent puts no more signals on the
    // bus. The exported objects stay until the destructor releases them.
    m_started = false;
    for (const QString& name : m_ownedNames)
        m_connection.interface()->unregisterService(name);
    m_ownedNames.clear();
    m_connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
}

// Makes the program quit after this time without a client. The timer is created once; a later call
// only changes its interval.
void CHmDBusServer::SetIdleQuit(int milliseconds)
{
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        m_idleTimer->setSingleShot(true);
        connect(m_idleTimer, &QTimer::timeout, this, &CHmDBusServer::CheckIdle);
    }
    m_idleTimer->setInterval(milliseconds);
    // Starts counting at once when there is no client yet, so a program that is never called quits
    // too.
    if (m_clients.isEmpty())
        m_idleTimer->start();
}

void CHmDBusServer::CheckIdle()
{
    // Asked again at the timeout, so the program stays when a client is known by then.
    if (m_clients.isEmpty())
        QCoreApplication::quit();
}

// Exports an object at a fixed path and keeps it there whatever clients come and go. If the object
// raises events, a sink is connected that sends them out as signals from this path. A null object
// is ignored.
void CHmDBusServer::Pin(const QString& path, CHmDispatch* object)
{
    if (!object)
        return;
    Exported& entry = m_exported[path];
    entry.object = CHmDispatchPtr(object);
    entry.pinned = true;
    m_paths[object] = path;
    if (CHmConnectionPoint* point = object->ConnectionPoint()) {
        entry.sink = CHmRefPtr<EventSink>(new EventSink(this, path, point->Events()));
        point->Advise(entry.sink.get(), entry.cookie);
    }
}

// Gives a plain pointer, or null for an unknown path. The export may end while the pointer is in
// use, so a caller that runs code in between has to hold a reference, as Handle does.
CHmDispatch* CHmDBusServer::ObjectAt(const QString& path) const
{
    auto found = m_exported.find(path);
    return found == m_exported.end() ? nullptr : found->second.object.get();
}

QString CHmDBusServer::PathFor(CHmDispatch* object, const QString& client)
{
    if (!object)
        return QStringLiteral("/");
    // An object already exported keeps its path, so a client that gets it twice sees the same
    // path; the client is only added to the holders.
    auto known = m_paths.find(object);
    if (known != m_paths.end()) {
        if (!client.isEmpty())
            m_exported[known->second].clients.insert(client);
        return known->second;
    }
    // Numbers are counted up and not given out again, so an old path kept by a client doesn't come
    // to mean another object.
    const QString path = QStringLiteral("/Object/%1").arg(m_nextPath++);
    Pin(path, object);
    Exported& entry = m_exported[path];
    // Pin did the whole export, events included; clearing the mark afterwards lets the object go
    // with its last client. SendEvent names no client, so an object first seen in an event has no
    // holder and is released when the next known client leaves, unless a reply hands it out
    // before.
    entry.pinned = false;
    if (!client.isEmpty())
        entry.clients.insert(client);
    return path;
}

void CHmDBusServer::Release(std::map<QString, Exported>::iterator entry)
{
    // Out of the tables first: releasing the object may release others.
    Exported gone = std::move(entry->second);
    m_paths.erase(gone.object.get());
    m_exported.erase(entry);
    // Detached before Unadvise, so an event raised during the disconnection no longer reaches the
    // server.
    if (gone.sink) {
        gone.sink->Detach();
        if (CHmConnectionPoint* point = gone.object->ConnectionPoint())
            point->Unadvise(gone.cookie);
    }
}

// Called when a watched name leaves the bus. It drops the client from every export and releases
// those that are left with no holder and no pin. A client that Handle never noted changes nothing.
void CHmDBusServer::ClientGone(const QString& client)
{
    if (!m_clients.remove(client))
        return;
    if (m_watcher)
        m_watcher->removeWatchedService(client);
    QStringList unheld;
    for (auto& entry : m_exported) {
        entry.second.clients.remove(client);
        if (!entry.second.pinned && entry.second.clients.isEmpty())
            unheld << entry.first;
    }
    // Released one by one after the walk: releasing one object may release
    // others.
    for (const QString& path : unheld) {
        // Looked up again by path, because an earlier release in this loop may already have
        // removed the entry.
        auto entry = m_exported.find(path);
        if (entry != m_exported.end())
            Release(entry);
    }
    // The last client has left: the time until the program quits starts now, if SetIdleQuit was
    // called.
    if (m_clients.isEmpty() && m_idleTimer)
        m_idleTimer->start();
}

void CHmDBusServer::SendEvent(const QString& path, int32_t dispid, const CHmMemberTable& events,
                              const CHmDispArgs& args)
{
    // The event's name comes from the object's event table; a dispid that is not listed there
    // sends nothing.
    const CHmMember* event = events.Find(dispid);
    if (!event)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(path, QLatin1String(kHmEventsInterface), event->name);
    QVariantList values;
    // Each argument is wrapped as a variant of its own, so a receiver gets one variant per
    // argument whatever the types are. Objects get a path without a holder.
    for (const CHmDispVariant& arg : args)
        values << QVariant::fromValue(QDBusVariant(HmToDBus(arg, [this](CHmDispatch* object) {
                      return PathFor(object, QString());
                  })));
    signal.setArguments(values);
    // Sent on the bus only between Start and Stop, while the Qt signal below is emitted in either
    // case and serves receivers in this process.
    if (m_started)
        m_connection.send(signal);
    emit EventSignal(signal);
}

bool CHmDBusServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Anything but a method call is left to QtDBus by returning false.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // For an incoming message, service() is the sender's unique name, which the bus itself fills
    // in; a caller cannot choose it.
    const QDBusMessage reply = Handle(message, message.service());
    // The call has run even when no reply is wanted; returning true tells QtDBus that it is dealt
    // with.
    if (!message.isReplyRequired())
        return true;
    return connection.send(reply);
}

QDBusMessage CHmDBusServer::Handle(const QDBusMessage& call, const QString& sender)
{
    // Comes before everything else, so a refused caller is not noted as a client, does not stop
    // the idle timer and reaches no object. A failed lookup refuses as well.
    uint uid = 0;
    if (!m_uidLookup || !m_uidLookup(sender, uid) || uid != uint(geteuid()))
        return call.createErrorReply(QLatin1String(kHmErrorPrefix) + HmResultName(E_ACCESSDENIED),
                                     QStringLiteral("Refused: the caller does not run as this program's user."));
    // Noted and watched at the first call, so that ClientGone can later release what this client
    // holds.
    if (!sender.isEmpty() && !m_clients.contains(sender)) {
        m_clients.insert(sender);
        if (m_watcher)
            m_watcher->addWatchedService(sender);
    }
    // Any accepted call ends the countdown; ClientGone starts it again when the last client has
    // left.
    if (m_idleTimer)
        m_idleTimer->stop();

    const QString path = call.path();
    // introspect returns only the inner part; the document type and the outer node are added here.
    // For an unknown path the node is empty, and no error is returned.
    if (call.interface() == kIntrospectable)
        return call.createReply(QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object "
                                               "Introspection 1.0//EN\"\n"
                                               " \"http://www.freedesktop.org/standards/dbus/1.0/"
                                               "introspect.dtd\">\n<node>\n")
                                + introspect(path) + QStringLiteral("</node>\n"));
    if (path == QLatin1String("/"))
        return ServerCall(call, sender);
    // Holds a reference for the whole call, since a member may run long enough for the client to
    // leave and the export to be released.
    CHmDispatchPtr object(ObjectAt(path));
    if (!object)
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                     QStringLiteral("No object at %1.").arg(path));
    return Dispatch(call, sender, *object);
}

// The root path takes only the server interface with exactly one argument, the program id. Both
// members end in an object path, and the sender becomes a holder of the object, so it lives on
// after this function's own reference is gone.
QDBusMessage CHmDBusServer::ServerCall(const QDBusMessage& call, const QString& sender)
{
    const QVariantList args = call.arguments();
    if (call.interface() != QLatin1String(kHmServerInterface) || args.size() != 1)
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                     QStringLiteral("The root path offers CreateObject and GetActiveObject."));
    const QString progId = args.front().toString();
    CHmDispatchPtr object;
    HRESULT hr = E_FAIL;
    if (call.member() == QLatin1String("CreateObject"))
        hr = CHmClassTable::Instance().Create(progId, &object);
    else if (call.member() == QLatin1String("GetActiveObject"))
        hr = CHmRunningObjectTable::Instance().GetActiveObject(progId, &object);
    else
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), call.member());
    if (HmFailed(hr))
        return call.createErrorReply(QLatin1String(kHmErrorPrefix) + HmResultName(hr), ErrorText(hr));
    return call.createReply(QVariant::fromValue(QDBusObjectPath(PathFor(object.get(), sender))));
}

QDBusMessage CHmDBusServer::ResultReply(const QDBusMessage& call, HRESULT hr, const CHmDispVariant& value,
                                        const QString& sender)
{
    if (HmFailed(hr))
        return call.createErrorReply(QLatin1String(kHmErrorPrefix) + HmResultName(hr), ErrorText(hr));
    // A member that succeeded may have left an error text on its way; it is dropped so that it
    // cannot turn up with a later failure.
    HmTakeErrorText();
    // Objects anywhere in the result, also inside arrays, are exported with the sender as holder.
    const QVariant converted = HmToDBus(value, [&](CHmDispatch* object) { return PathFor(object, sender); });
    return call.createReply(QVariant::fromValue(QDBusVariant(converted)));
}

QDBusMessage CHmDBusServer::Dispatch(const QDBusMessage& call, const QString& sender, CHmDispatch& object)
{
    // Clears any text still left from earlier work, so an error reply below speaks of this call
    // only.
    HmTakeErrorText();
    const QVariantList args = call.arguments();
    const QString interface = call.interface();
    const QString member = call.member();
    const auto objectAt = [this](const QString& path) { return ObjectAt(path); };
    const auto badCall = [&] {
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                     QStringLiteral("%1.%2 takes other arguments.").arg(interface, member));
    };
    // Runs the named member with the given kind and arguments.
    const auto run = [&](const QString& name, int kind, const QVariantList& values) {
        // A single hr runs through the lookup, the conversions and the call: the first failure
        // skips the rest and becomes the error reply. Invoke therefore never sees a half-converted
        // list.
        int32_t dispid = 0;
        CHmDispVariant result;
        HRESULT hr = object.GetIDOfName(name, dispid);
        CHmDispArgs converted;
        for (const QVariant& value : values) {
            if (HmFailed(hr))
                break;
            converted.emplace_back();
            hr = HmFromDBus(value, objectAt, converted.back());
        }
        if (HmSucceeded(hr)) {
            // The client waits for the answer: nothing may wait for a person.
            CHmUnwatchedCall unwatched;
            hr = object.Invoke(dispid, kind, converted, result);
            // What CHmUnwatchedCall gathered during the call is used only when the member left no
            // text of its own. Reading that text clears it, so it has to be set again for
            // ResultReply.
            if (HmFailed(hr) && !unwatched.Told().isEmpty()) {
                const QString own = HmTakeErrorText();
                HmSetErrorText(own.isEmpty() ? unwatched.Told() : own);
            }
        }
        return ResultReply(call, hr, result, sender);
    };

    // Three ways lead to run: this general interface with the member's name as an argument, the
    // standard properties interface, and the object's own interface, where the call itself carries
    // the member's name.
    if (interface == QLatin1String(kHmDispatchInterface)) {
        if (member == QLatin1String("Members")) {
            // Built by hand with the element type stated, so the reply has a proper signature even
            // without elements. The type has to be registered first, which the constructor does.
            QDBusArgument list;
            list.beginArray(QMetaType::fromType<CHmDBusMember>());
            for (const CHmMember& entry : object.Members().Members())
                list << CHmDBusMember{entry.name, entry.dispid,
                                      (entry.get ? kHmInvokeGet : 0) | (entry.put ? kHmInvokePut : 0)
                                          | (entry.call ? kHmInvokeMethod : 0)};
            list.endArray();
            return call.createReply(QVariant::fromValue(list));
        }
        const bool known = member == QLatin1String("Get") || member == QLatin1String("Put")
                           || member == QLatin1String("Call");
        if (!known)
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("%1 has no member %2.").arg(interface, member));
        if (args.isEmpty() || args.front().metaType().id() != QMetaType::QString)
            return badCall();
        const QString name = args.front().toString();
        // Get also allows the method kind, so a method that needs no arguments can be read like a
        // property.
        if (member == QLatin1String("Get") && args.size() == 1)
            return run(name, kHmInvokeGet | kHmInvokeMethod, {});
        if (member == QLatin1String("Put") && args.size() == 2)
            return run(name, kHmInvokePut, {args[1]});
        if (member == QLatin1String("Call") && args.size() == 2) {
            QVariantList values;
            const QVariant list = args[1];
            // The arguments arrive either still packed or as a list already unpacked by Qt, and
            // both forms are read. A plain value that is no list ends as no arguments.
            if (list.metaType().id() == qMetaTypeId<QDBusArgument>()) {
                const QDBusArgument argument = list.value<QDBusArgument>();
                argument.beginArray();
                while (!argument.atEnd())
                    values << argument.asVariant();
                argument.endArray();
            } else {
                values = list.toList();
            }
            return run(name, kHmInvokeMethod, values);
        }
        return badCall();
    }
    // The arguments are an interface name, the property's name and, for Set, the value; the
    // interface name is not compared. A Set without a value passes an invalid variant on, which
    // HmFromDBus refuses as a type mismatch.
    if (interface == kProperties && (member == QLatin1String("Get") || member == QLatin1String("Set"))) {
        if (args.size() < 2)
            return badCall();
        const QString name = args[1].toString();
        return member == QLatin1String("Get") ? run(name, kHmInvokeGet, {}) : run(name, kHmInvokePut, {args.value(2)});
    }
    if (interface == kProperties && member == QLatin1String("GetAll"))
        return call.createReply(QVariant::fromValue(QVariantMap()));
    // The interface's own members, called by name.
    if (interface.isEmpty() || interface == InterfaceOf(object.Members())) {
        // Looked up here although run does it again, so that an unknown name gets the standard
        // UnknownMethod error and not one of the automation results.
        int32_t dispid = 0;
        if (HmFailed(object.GetIDOfName(member, dispid)))
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("%1 has no member %2.").arg(call.path(), member));
        // Both kinds are allowed, so a property can be read by calling it by its name. The
        // arguments go straight through, one D-Bus argument for each of the member's.
        return run(member, kHmInvokeMethod | kHmInvokeGet, args);
    }
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), interface);
}

// Describes one level of the tree at a time: the root, the node that groups the numbered objects,
// or one object with its members and events. An unknown path gives an empty text.
QString CHmDBusServer::introspect(const QString& path) const
{
    if (path == QLatin1String("/")) {
        QString xml = QString::fromLatin1(kServerXml);
        xml += QStringLiteral("  <node name=\"Object\"/>\n");
        // Listed only when an object is exported at that path at this moment.
        if (ObjectAt(QStringLiteral("/Application")))
            xml += QStringLiteral("  <node name=\"Application\"/>\n");
        return xml;
    }
    if (path == QLatin1String("/Object")) {
        QString xml;
        // Objects pinned at other paths are left out. Cutting the 8 characters of the prefix turns
        // /Object/7 into the child name 7.
        for (const auto& entry : m_exported)
            if (entry.first.startsWith(QLatin1String("/Object/")))
                xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(entry.first.mid(8));
        return xml;
    }
    CHmDispatch* object = ObjectAt(path);
    if (!object)
        return QString();
    QString xml = QString::fromLatin1(kDispatchXml);
    xml += QStringLiteral("  <interface name=\"%1\">\n").arg(InterfaceOf(object->Members()));
    for (const CHmMember& member : object->Members().Members())
        xml += MemberXml(member);
    xml += QStringLiteral("  </interface>\n");
    // Objects without a connection point show no events interface. Signals are listed by name
    // alone, with no arguments described.
    if (CHmConnectionPoint* point = object->ConnectionPoint()) {
        xml += QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kHmEventsInterface));
        for (const CHmMember& event : point->Events().Members())
            xml += QStringLiteral("    <signal name=\"%1\"/>\n").arg(event.name);
        xml += QStringLiteral("  </interface>\n");
    }
    return xml;
}
