#pragma once

// The toolkit application with the single-instance hand-over: a start with a
// drawing gives the drawing to an instance that runs already and ends.
//
// Each running instance listens on a local socket of its own user (the name
// is made from the user id and the instance id, in the user's runtime folder;
// only the user may connect). A second start connects, sends its
// arguments, and counts the hand-over as done when the running instance
// confirms that it delivered it. An instance that ends before it could
// deliver what it received says so, and the second start runs and opens its
// drawing itself. Nothing received this way runs as a command: the running
// instance only takes the drawing that the arguments name.

#include "app/CHmMFCApplication.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

class CHmSingleApplication : public CHmMFCApplication
{
    Q_OBJECT

public:
    // The marker that opens every hand-over message.
    static constexpr quint32 kMarker = 0xBAD0BAD0u;
    // Longer messages are refused.
    static constexpr quint32 kMaximumMessageBytes = 1u << 20;

    CHmSingleApplication(const QString& id, int& argc, char** argv);
    ~CHmSingleApplication() override;

    // Starts listening for hand-overs, once; with connectActivation a
    // received message also brings the activation window to the front.
    void Initialize(bool connectActivation);
    // True when a running instance delivered the message. The time-out
    // bounds the look for an instance and the sending; an instance still
    // starting answers once it delivers the message, and is waited for
    // longer (kDeliveryTimeoutMilliseconds). When no instance answers, other
    // starts wait from here until this one listens (Initialize) or ends:
    // call Initialize next.
    bool sendMessage(const QString& message, int timeoutMilliseconds);
    // How long a second start waits for a running instance that still
    // starts to deliver its message: longer than a start with a large
    // drawing takes on a slow machine. Past it, the second start opens its
    // drawing itself, and the instance drops the message.
    static constexpr int kDeliveryTimeoutMilliseconds = 30000;
    // The socket of the instances of this user and id, in the user's
    // runtime folder; empty when that folder is not the user's own (or there
    // is no name short enough for a socket in it): then this instance
    // neither hands over nor listens, and runs alone.
    QString GetServerName() const;
    // A folder only this user may write in: the user's own directory (not a
    // link), neither group nor others may write to it.
    static bool IsPrivateFolder(const QString& folder, uint userId);
    // The socket's path for the user and id in the folder: plain when it
    // fits a socket, else a short name made from the id; empty when even
    // that does not fit.
    static QString MakeServerName(const QString& folder, uint userId, const QString& id);
    bool IsListening() const;

    void setActivationWindow(QWidget* window) { m_activationWindow = window; }
    QWidget* activationWindow() const { return m_activationWindow; }

    // The message a second start sends: its arguments as a length-prefixed
    // list (CHmHandOverMessage.h), so each arrives exactly as it was.
    static QString BuildMessage(const QStringList& arguments);

    // From now on messages are handed to messageReceived's receivers as
    // they come; those that came before (a drawing handed over while this
    // instance was still starting) are handed over now, in their order,
    // those whose senders still wait. An instance that ends before this
    // tells their senders to open their drawings themselves.
    void DeliverMessages();

public slots:
    void activateWindow();

signals:
    // handled starts false; a receiver that takes the message sets it.
    void messageReceived(const QString& message, bool& handled);

private:
    class InstanceLock;
    struct HeldMessage;

    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    bool IsHeld(const QLocalSocket* socket) const;

    QString m_id;
    mutable QString m_serverName;
    mutable bool m_serverNameMade = false;
    std::unique_ptr<QLocalServer> m_server;
    // Taken when a look for a running instance found none, until listening.
    std::unique_ptr<InstanceLock> m_lookedFor;
    QPointer<QWidget> m_activationWindow;
    bool m_initialized = false;
    // Until DeliverMessages, what arrives is held here, its sender waiting.
    bool m_delivering = false;
    std::vector<HeldMessage> m_held;
};
