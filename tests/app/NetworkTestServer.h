#pragma once

// A small HTTP server on 127.0.0.1 inside the test process, answering canned
// responses. It runs on the test's own event loop, so a client that waits in
// a local event loop is served while it waits. Every connection carries one
// request and is closed after the answer. It also serves as an HTTP proxy:
// a proxied request names the full address as its target.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class NetworkTestServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;
        std::map<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        QByteArray Header(const char* name) const
        {
            const auto found = headers.find(QByteArray(name).toLower());
            return found == headers.end() ? QByteArray() : found->second;
        }
    };

    struct Response
    {
        int status = 200;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool hang = false; // never answer
    };

    using Handler = std::function<Response(const Request&)>;

    NetworkTestServer() : m_server(std::make_unique<QTcpServer>())
    {
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(),
                         [this] { Accept(); });
    }

    bool IsListening() const { return m_server->isListening(); }
    quint16 Port() const { return m_server->serverPort(); }
    QUrl Url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
    }

    // Answers requests for a target; targets without a route get 404, unless
    // a handler is set, which then answers everything.
    void Route(const QByteArray& target, Response response) { m_routes[target] = std::move(response); }
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    static Response Redirect(int status, const QByteArray& location)
    {
        Response response;
        response.status = status;
        response.headers = {{"Location", location}};
        return response;
    }

    const std::vector<Request>& Requests() const { return m_requests; }

private:
    void Accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                Serve(socket, *buffer);
            });
        }
    }

    void Serve(QTcpSocket* socket, QByteArray& buffer)
    {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.Header("Content-Length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return; // the body is still coming
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        m_requests.push_back(request);

        Response response;
        if (m_handler) {
            response = m_handler(request);
        } else {
            const auto route = m_routes.find(request.target);
            if (route != m_routes.end())
                response = route->second;
            else
                response.status = 404;
        }
        if (response.hang)
            return;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
        for (const auto& [name, value] : response.headers)
            answer += name + ": " + value + "\r\n";
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n";
        answer += response.body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    std::map<QByteArray, Response> m_routes;
    Handler m_handler;
    std::vector<Request> m_requests;
};
