/*
 * Serves HTTP on a loopback port: each accepted socket collects what it reads until a blank line
 * ends the request head, records the first line, and then is either parked in waiting while silent
 * is set or answered through reply. reply picks the first that applies of a redirect for
 * update-description requests, a trickling answer, a flood, and the fixed status and body set by
 * answer. release answers the parked sockets once silent is lifted.
 */
#include "tests/support/updatestub.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testsupport {

UpdateStub::UpdateStub()
{
    // Listening without a port takes any free one; base() reports whichever the system chose.
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, &UpdateStub::onConnection);
}

UpdateStub::~UpdateStub() = default;

QString UpdateStub::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
}

void UpdateStub::answer(int code, const QByteArray& content)
{
    status = code;
    body = content;
    silent = false;
}

void UpdateStub::redirectTo(const QString& path)
{
    redirectPath = path;
}

void UpdateStub::trickle()
{
    trickling = true;
}

void UpdateStub::flood()
{
    flooding = true;
}

void UpdateStub::release()
{
    silent = false;
    // The list is copied and cleared before replying; a socket that closed meanwhile has been
    // deleted, so its QPointer is null and it is skipped.
    const auto held = waiting;
    waiting.clear();
    for (const QPointer<QTcpSocket>& socket : held)
        if (socket)
            reply(socket, "GET /held HTTP/1.1");
}

QByteArray UpdateStub::description(int major, int minor, int build, const QByteArray& link)
{
    return "<?xml version=\"1.0\"?><update><product>velmora</product><major>" + QByteArray::number(major)
           + "</major><minor>" + QByteArray::number(minor) + "</minor><build>" + QByteArray::number(build)
           + "</build><dlink>" + link + "</dlink></update>";
}

void UpdateStub::onConnection()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // What the connection sent so far lives with the connection's own handler, so that
        // nothing of it outlasts the socket or depends on the order in which the stub's
        // members go: a socket still open when the stub goes dies with the server.
        auto seen = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, seen] {
            *seen += socket->readAll();
            // Only the head is awaited and any body is ignored: "GET /a HTTP/1.1\r\nHost:
            // x\r\n\r\n" records "GET /a HTTP/1.1".
            if (!seen->contains("\r\n\r\n"))
                return;
            const QByteArray line = seen->left(seen->indexOf("\r\n"));
            seen->clear();
            requests << QString::fromLatin1(line);
            if (silent)
                waiting << socket;
            else
                reply(socket, line);
        });
        // Once the peer closes, the socket is deleted, which also nulls its entry in waiting.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UpdateStub::reply(QTcpSocket* socket, const QByteArray& requestLine)
{
    if (!redirectPath.isEmpty() && requestLine.startsWith("GET /updates.xml")) {
        socket->write("HTTP/1.1 302 Found\r\nLocation: " + (base() + redirectPath.mid(1)).toLatin1()
                      + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    if (trickling) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1000000\r\n\r\n<");
        // Parented to the socket, the timer stops dripping when the socket is deleted.
        auto* drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(50);
        return;
    }
    if (flooding) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk(16 * 1024, ' ');
        const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        // Kept a few chunks ahead of what the other end has taken, for as long as it takes.
        auto more = [this, socket, framed, size = chunk.size()] {
            // Each framed chunk is 16392 bytes ("4000\r\n", 16384 spaces, "\r\n"), so fewer than
            // four stay queued; every bytesWritten tops the queue up, while flooded counts only
            // the 16384 body bytes per chunk.
            while (socket->bytesToWrite() < 4 * framed.size()) {
                socket->write(framed);
                flooded += size;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        connect(socket, &QTcpSocket::disconnected, this, [this] { floodClosed = true; });
        more();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    head += "Content-Type: text/xml\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
    socket->disconnectFromHost();
}

} // namespace testsupport
