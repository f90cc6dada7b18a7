#ifndef UPDATESTUB_H
#define UPDATESTUB_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;
class QTimer;

namespace testsupport {

// An update endpoint on 127.0.0.1. It records each request line and answers with a fixed
// status and body; told to, it holds connections without a word, redirects the update
// description elsewhere on itself, trickles its answer a byte at a time and never ends, or
// floods it with a chunked body that never ends.
class UpdateStub : public QObject
{
    Q_OBJECT

public:
    UpdateStub();
    ~UpdateStub() override;

    // The site's base address, for VELMORA_SITE_URL.
    QString base() const;

    void answer(int code, const QByteArray& content);
    // Requests for the update description get a redirect to the path, which answers.
    void redirectTo(const QString& path);
    // Answers with a large length and then one byte every few milliseconds, for ever.
    void trickle();
    // Answers with a chunked body that never ends, sending chunks as fast as they are taken.
    void flood();
    // Sends the answer to every connection that was held.
    void release();

    // An update description of the given version and download link.
    static QByteArray description(int major, int minor, int build, const QByteArray& link);

    QStringList requests;
    bool silent = false;
    // The bytes of body a flood sent, and whether the other end closed it.
    qint64 flooded = 0;
    bool floodClosed = false;

private slots:
    void onConnection();

private:
    void reply(QTcpSocket* socket, const QByteArray& requestLine);

    QTcpServer server;
    int status = 200;
    QByteArray body;
    QString redirectPath;
    bool trickling = false;
    bool flooding = false;
    QList<QPointer<QTcpSocket>> waiting;
};

} // namespace testsupport

#endif // UPDATESTUB_H
