#ifndef UPDATECHECKER_H
#define UPDATECHECKER_H

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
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
    // Asks for the update description, unless a request is already on its way.
    void check(bool silent);
    // Reads a finished reply of the network manager into the result; a reply that is not
    // the update check's is left alone.
    void processReply(QNetworkReply* reply);
    // Hands over the result of a reply that waits to be shown, once; false when none waits.
    bool takeResult(Result* result);

    bool pending() const { return requestPending; }
    bool replyReady() const { return resultReady; }
    bool checkedThisRun() const { return checkedInThisRun; }

    // How long, in milliseconds, a request may pass without data before it fails.
    void setTransferTimeout(int milliseconds) { transferTimeout = milliseconds; }

    // Whether the result names a version newer than the running program.
    static bool isNewer(const Result& result);
    // The address a download link may be opened at: only a secure web address, never a
    // local file, a script or a plain-text download that could be swapped on the way.
    // Invalid when the link is none of these.
    static QUrl downloadUrl(const QString& link);

private:
    VelmoraSettings& settings;
    QNetworkAccessManager manager;
    Result result;
    bool requestPending = false;
    bool resultReady = false;
    bool checkedInThisRun = false;
    int transferTimeout = 30000;
};

#endif // UPDATECHECKER_H
