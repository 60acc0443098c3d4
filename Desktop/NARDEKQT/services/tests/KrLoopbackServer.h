/*
 * Accepts connections, gathers each request's bytes until it is complete, records it and sends
 * back what the handler returns. All of this runs in signal handlers on the thread that owns the
 * server, so it moves on only while events are processed there, for which waitFor can be used. The
 * handler is therefore called on that thread too and needs no locking.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: each request is answered by
// the test's handler (or left unanswered), one request per connection. It
// takes a bounded number of requests and stops listening by itself after a
// bounded time.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class KrLoopbackServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent: a path, or an absolute URL through a proxy
        QMap<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The connection stays open without an answer, which lets a test bring about a timeout.
        bool silent = false; // never answered
    };
    using Handler = std::function<Response(const Request&)>;

    // Port 0 lets the system choose a free port, so port() and url() are useful only after
    // listening has begun.
    explicit KrLoopbackServer(Handler handler, int maxRequests = 40, int lifetimeMs = 60000)
        : m_handler(std::move(handler)), m_maxRequests(maxRequests)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &KrLoopbackServer::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
        // Closing ends the acceptance of new connections. With `this` as context the timer does
        // nothing once the server object is gone.
        QTimer::singleShot(lifetimeMs, this, [this] { m_server.close(); });
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }
    const QList<Request>& requests() const { return m_requests; }

    // Runs events until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        // Events are handled in slices of about 20 ms, so the condition is looked at often and the
        // time limit may be overrun a little.
        while (!condition() && clock.elapsed() < timeoutMs)
            QEventLoop().processEvents(QEventLoop::AllEvents, 20);
        // Asked once more, so a condition met during the last slice still counts as success.
        return condition();
    }

private:
    void accept()
    {
        // One signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket* socket)
    {
        // TCP may deliver a request in pieces, so each socket has a buffer that grows from call to
        // call. An early return below simply waits for more data.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, and the request is then complete at the end
        // of its headers.
        const int length = request.headers.value("content-length").toInt();
        // The 4 is the blank line's length: with headerEnd 100 and a body of 10 bytes, 114 bytes
        // must have arrived.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Ends the life of the entry that `buffer` refers to; the reference must not be used after
        // this.
        m_buffers.remove(socket);
        m_requests.append(request);
        // The request that reaches the limit is still answered; only further connections are
        // refused.
        if (m_requests.size() >= m_maxRequests)
            m_server.close();
        const Response response = m_handler(request);
        if (response.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        socket->write(out);
        // Closes after the pending bytes have been written, so the answer is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Handler m_handler;
    int m_maxRequests;
    QList<Request> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};
