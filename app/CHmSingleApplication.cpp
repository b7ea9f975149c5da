#include "app/CHmSingleApplication.h"

#include "kernel/CHmHandOverMessage.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeaderBytes = 8;
// A local socket's path and its closing zero fill at most 108 bytes; a
// longer one cannot be listened on, and a second start would not find the
// running instance.
constexpr int kSocketPathBytes = 107;
constexpr int kLockTimeoutMilliseconds = 5000;
// A peer that does not finish its message in this time is dropped.
constexpr int kReceiveTimeoutMilliseconds = 5000;
// A look for a running instance is made again this many times at most when
// the one found ends before it delivers the message.
constexpr int kMostLooks = 3;

// The one-byte answer to a hand-over: delivered and taken (a drawing to
// open), delivered and only reported (no drawing), or refused: the
// instance ends before it could deliver it.
constexpr char kTaken = '1';
constexpr char kReported = '0';
constexpr char kRefused = '-';

} // namespace

// Serialises looking for a running instance, starting to listen and stopping
// between processes: an advisory lock on the folder that holds the socket,
// which the system lets go when its holder ends however it ends. No file is
// made for it, so none is ever left behind. A lock that cannot be had in time
// is done without.
class CHmSingleApplication::InstanceLock
{
public:
    explicit InstanceLock(const QString& serverName)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(serverName).path());
        m_fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return;
        QElapsedTimer waited;
        waited.start();
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= kLockTimeoutMilliseconds) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            ::usleep(2000);
        }
    }
    ~InstanceLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    int m_fd = -1;
};

namespace {

QByteArray Encode(const QString& message)
{
    QByteArray data(reinterpret_cast<const char*>(message.utf16()), message.size() * 2);
    data.append(2, '\0');
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << CHmSingleApplication::kMarker << quint32(data.size());
    frame.append(data);
    return frame;
}

int Remaining(const QElapsedTimer& timer, int timeout)
{
    return int(std::max<qint64>(0, timeout - timer.elapsed()));
}

// Answers the sender of a message and lets it go; false when the sender
// is gone (it stopped waiting and opens its drawing itself).
bool Answer(QLocalSocket& socket, char answer)
{
    socket.write(&answer, 1);
    socket.flush();
    const bool told = socket.state() == QLocalSocket::ConnectedState && socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return told;
}

} // namespace

CHmSingleApplication::CHmSingleApplication(const QString& id, int& argc, char** argv)
    : CHmMFCApplication(argc, argv), m_id(id)
{
}

struct CHmSingleApplication::HeldMessage
{
    QString message;
    QPointer<QLocalSocket> sender;
};

CHmSingleApplication::~CHmSingleApplication()
{
    m_lookedFor.reset();
    if (m_server) {
        InstanceLock lock(GetServerName());
        m_server->close();
        // Messages held for a main window that never took them (the program
        // ends during its start): their senders open their drawings
        // themselves, and find this instance no longer listening.
        for (HeldMessage& held : std::exchange(m_held, {}))
            if (held.sender)
                Answer(*held.sender, kRefused);
        m_server.reset();
    }
}

QString CHmSingleApplication::GetServerName() const
{
    if (m_serverNameMade)
        return m_serverName;
    m_serverNameMade = true;
    // Without XDG_RUNTIME_DIR the toolkit names (and makes) a folder of the
    // user's in the temporary folder; that name can be taken by another
    // user first, and is checked like any other.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, ::getuid()))
        m_serverName = MakeServerName(runtime, ::getuid(), m_id);
    return m_serverName;
}

bool CHmSingleApplication::IsPrivateFolder(const QString& folder, uint userId)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == userId && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString CHmSingleApplication::MakeServerName(const QString& folder, uint userId, const QString& id)
{
    QString plainId = id;
    for (QChar& ch : plainId)
        if (!ch.isLetterOrNumber())
            ch = QLatin1Char('_');
    const QString name = QStringLiteral("%1/orlix-%2-%3").arg(folder).arg(userId).arg(plainId);
    if (QFile::encodeName(name).size() <= kSocketPathBytes)
        return name;
    // The folder is this user's own: the id only has to be told apart from
    // other ids, in a shorter name.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(plainId.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    const QString shorter = QStringLiteral("%1/orlix-%2").arg(folder, digest);
    if (QFile::encodeName(shorter).size() <= kSocketPathBytes)
        return shorter;
    return QString();
}

bool CHmSingleApplication::IsListening() const
{
    return m_server && m_server->isListening();
}

QString CHmSingleApplication::BuildMessage(const QStringList& arguments)
{
    return CHmHandOverMessage::Encode(arguments);
}

void CHmSingleApplication::Initialize(bool connectActivation)
{
    if (m_initialized)
        return;
    m_initialized = true;
    const QString name = GetServerName();
    // No folder of this user's own to listen in: this instance runs alone.
    if (!name.isEmpty()) {
        // Held since a look for a running instance found none, so that no
        // other start can have missed this one in between.
        const std::unique_ptr<InstanceLock> lock =
            m_lookedFor ? std::move(m_lookedFor) : std::make_unique<InstanceLock>(name);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(name) && m_server->serverError() == QAbstractSocket::AddressInUseError) {
            // A socket that nobody answers on is left over from a run that
            // ended without closing it.
            QLocalSocket probe;
            probe.connectToServer(name);
            if (!probe.waitForConnected(500)) {
                QLocalServer::removeServer(name);
                m_server->listen(name);
            }
        }
        if (m_server->isListening())
            connect(m_server.get(), &QLocalServer::newConnection, this, &CHmSingleApplication::OnNewConnection);
    }
    if (connectActivation)
        connect(this, &CHmSingleApplication::messageReceived, this, &CHmSingleApplication::activateWindow);
}

bool CHmSingleApplication::sendMessage(const QString& message, int timeoutMilliseconds)
{
    const QString name = GetServerName();
    if (name.isEmpty())
        return false;
    // An instance that ends before it delivered the message refuses it, or
    // ends without an answer: the look is made again, and finds the instance
    // that runs next, or none, and then this one runs.
    for (int look = 0; look < kMostLooks; ++look) {
        QElapsedTimer timer;
        timer.start();
        QLocalSocket socket;
        {
            auto lock = std::make_unique<InstanceLock>(name);
            socket.connectToServer(name);
            if (!socket.waitForConnected(Remaining(timer, timeoutMilliseconds))) {
                // No instance runs: this one will, and keeps others waiting
                // until it listens (Initialize).
                m_lookedFor = std::move(lock);
                return false;
            }
        }
        socket.write(Encode(message));
        while (socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(Remaining(timer, timeoutMilliseconds)))
                return false;
        // An instance still starting answers once its main window took the
        // message; one that is gone answers nothing.
        timer.restart();
        while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState
               && socket.waitForReadyRead(Remaining(timer, kDeliveryTimeoutMilliseconds))) {
        }
        char answer = 0;
        if (socket.getChar(&answer)) {
            if (answer != kRefused)
                return true;
        } else if (socket.state() == QLocalSocket::ConnectedState) {
            // No answer in time: the instance drops the message once it finds
            // this start gone, and this start opens the drawing itself.
            return false;
        }
    }
    return false;
}

void CHmSingleApplication::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // A message held waits for its delivery instead.
        QTimer::singleShot(kReceiveTimeoutMilliseconds, socket, [this, socket] {
            if (!IsHeld(socket))
                socket->abort();
        });
    }
}

void CHmSingleApplication::OnReadyRead(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < kHeaderBytes)
        return;
    QByteArray header = socket->peek(kHeaderBytes);
    QDataStream stream(header);
    stream.setByteOrder(QDataStream::LittleEndian);
    quint32 marker = 0;
    quint32 size = 0;
    stream >> marker >> size;
    if (marker != kMarker || size < 2 || size % 2 != 0 || size > kMaximumMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + qint64(size))
        return;
    socket->read(kHeaderBytes);
    const QByteArray data = socket->read(size);
    // The message ends with its terminating zero.
    const QString message =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2 - 1);
    // Nobody takes messages before the main window does: one that came
    // earlier is held for it instead of being lost, its sender answered
    // once it is delivered.
    if (!m_delivering) {
        m_held.push_back({message, socket});
        return;
    }
    bool handled = false;
    emit messageReceived(message, handled);
    Answer(*socket, handled ? kTaken : kReported);
}

bool CHmSingleApplication::IsHeld(const QLocalSocket* socket) const
{
    return std::any_of(m_held.begin(), m_held.end(), [socket](const HeldMessage& held) { return held.sender == socket; });
}

void CHmSingleApplication::DeliverMessages()
{
    m_delivering = true;
    for (const HeldMessage& held : std::exchange(m_held, {})) {
        // Told first: a sender that stopped waiting opens its drawing itself,
        // and the message is dropped here.
        if (!held.sender || !Answer(*held.sender, kTaken))
            continue;
        bool handled = false;
        emit messageReceived(held.message, handled);
    }
}

void CHmSingleApplication::activateWindow()
{
    QWidget* window = m_activationWindow;
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->activateWindow();
    window->raise();
}
