#ifndef UPDATECHECKER_H
#define UPDATECHECKER_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkReply;
class VelmoraSettings;

// The check for a newer version of the program: the request to the update description,
// one at a time and capped in size, the reading of its reply into a result that the main
// window shows later, and the automatic check's once-per-run schedule.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    // What a reply said, kept until the window shows it.
    struct Result
    {
        bool networkError = false;
        bool silent = false; // the automatic check's: nothing is shown unless it is newer
        int major = 0;
        int minor = 0;
        int build = 0;
        QString link;
    };

    explicit UpdateChecker(VelmoraSettings& settings, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Sends the update requests; the window connects its finished signal.
    QNetworkAccessManager& network() { return manager; }

    // The automatic check, weighed once per run while automatic checks are on: it runs
    // when the set number of days has passed since the last successful reply.
    void autoCheck();
    // Asks for the update description, one request at a time. A check the user asks for
    // while an automatic one is on its way replaces it, so that the user gets an answer
    // even from a server that never finishes; any other check then does nothing.
    void check(bool silent);
    // Reads the finished reply of the pending request into the result; any other reply is
    // left alone. A reply that is not a whole update description counts as a network
    // error, and none of its fields is kept.
    void processReply(QNetworkReply* reply);
    // Hands over the result of a reply that waits to be shown, once; false when none waits.
    bool takeResult(Result* result);

    bool pending() const { return requestPending; }
    bool replyReady() const { return resultReady; }
    bool checkedThisRun() const { return checkedInThisRun; }

    // How long, in milliseconds, a request may take in all before it fails.
    void setDeadline(int milliseconds) { deadlineMs = milliseconds; }

    // Whether the result names a version newer than the running program.
    static bool isNewer(const Result& result);
    // The address a download link may be opened at: only a secure web address, never a
    // local file, a script or a plain-text download that could be swapped on the way.
    // Invalid when the link is none of these.
    static QUrl downloadUrl(const QString& link);

private:
    void dropRequest();
    bool takeBody(QNetworkReply* reply);

    VelmoraSettings& settings;
    QNetworkAccessManager manager;
    // The reply of the pending request: only it is the check's.
    QPointer<QNetworkReply> current;
    // What arrived of its body so far, never more than a byte past the cap.
    QByteArray body;
    QTimer deadline;
    bool currentSilent = false;
    Result result;
    bool requestPending = false;
    bool resultReady = false;
    bool checkedInThisRun = false;
    int deadlineMs = 30000;
};

#endif // UPDATECHECKER_H
