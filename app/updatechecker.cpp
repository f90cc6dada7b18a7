#include "app/updatechecker.h"

#include "app/version.h"
#include "foundation/ovdate.h"
#include "model/settingskeys.h"
#include "model/velmorasettings.h"
#include "shell/siteaddress.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <utility>

namespace {

// An update description is a few hundred bytes; anything far larger is not one, and is
// never held in memory whole.
constexpr qint64 maxReplyBytes = 64 * 1024;

int numberOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Reads a whole update description: the root "update" holding "major", "minor", "build" and
// "dlink" (other elements are skipped), and nothing after it. False for anything else,
// and then none of the fields is to be used.
bool readDescription(const QByteArray& bytes, UpdateChecker::Result* result)
{
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("update"))
        return false;
    bool major = false;
    bool minor = false;
    bool build = false;
    bool link = false;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("major")) {
            result->major = numberOrZero(xml.readElementText());
            major = true;
        } else if (name == QLatin1String("minor")) {
            result->minor = numberOrZero(xml.readElementText());
            minor = true;
        } else if (name == QLatin1String("build")) {
            result->build = numberOrZero(xml.readElementText());
            build = true;
        } else if (name == QLatin1String("dlink")) {
            result->link = xml.readElementText();
            link = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    // The rest must be well-formed too: an unclosed element or a second root is an error.
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError() && major && minor && build && link;
}

} // namespace

UpdateChecker::UpdateChecker(VelmoraSettings& settings, QObject* parent)
    : QObject(parent)
    , settings(settings)
{
    // A server may send a byte every few seconds for ever; the request ends in any case.
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        if (current)
            current->abort();
    });
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::autoCheck()
{
    if (checkedInThisRun)
        return;
    if (!SettingsKeys::value(settings, SettingsKeys::AutoUpdate).toBool())
        return;

    checkedInThisRun = true;
    const int days = SettingsKeys::value(settings, SettingsKeys::AutoUpdateDays).toInt();
    QDate last = SettingsKeys::value(settings, SettingsKeys::AutoUpdateLastCheck).toDate();
    // Never checked, or a stored value that is no date: the days count from the build.
    if (!last.isValid())
        last = buildDate();
    if (ovToday() > last.addDays(days))
        check(true);
}

void UpdateChecker::check(bool silent)
{
    if (requestPending) {
        if (silent || !currentSilent)
            return;
        dropRequest();
    }
    currentSilent = silent;
    requestPending = true;

    QString guid = SettingsKeys::value(settings, SettingsKeys::UserGuid).toString();
    guid.remove(QLatin1Char('{'));
    guid.remove(QLatin1Char('}'));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("product"), QStringLiteral("velmora"));
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("2"));
    query.addQueryItem(
        QStringLiteral("version"),
        QStringLiteral("%1.%2.%3.%4").arg(versionMajor()).arg(versionMinor()).arg(versionBuild()).arg(0));
    query.addQueryItem(QStringLiteral("guid"), guid);
    QUrl address = updateDescriptionUrl();
    address.setQuery(query);

    QNetworkRequest request(address);
    request.setTransferTimeout(deadlineMs);
    QNetworkReply* reply = manager.get(request);
    current = reply;
    // The cap holds whatever the transfer encoding: the body is taken as it arrives and
    // counted, the reply keeping no more than a byte past the cap meanwhile, so a body that
    // never ends (chunked, with no length to judge it by) is cut as soon as it passes it.
    body.clear();
    reply->setReadBufferSize(maxReplyBytes + 1);
    connect(reply, &QIODevice::readyRead, this, [this, reply] {
        if (reply == current && takeBody(reply))
            reply->abort();
    });
    deadline.start(deadlineMs);

    checkedInThisRun = true;
}

// Moves what arrived of the reply into the body, one byte past the cap at most; true when
// the body is past the cap.
bool UpdateChecker::takeBody(QNetworkReply* reply)
{
    body += reply->read(maxReplyBytes + 1 - body.size());
    return body.size() > maxReplyBytes;
}

// The pending request is given up: its reply, whenever it ends, is no longer the check's.
void UpdateChecker::dropRequest()
{
    deadline.stop();
    QNetworkReply* const old = current;
    current = nullptr;
    requestPending = false;
    if (old) {
        old->abort();
        old->deleteLater();
    }
}

// The reply is matched by the object the request gave, not by its address, which a
// redirect changes.
void UpdateChecker::processReply(QNetworkReply* reply)
{
    if (!reply || reply != current)
        return;
    deadline.stop();
    current = nullptr;

    Result incoming;
    incoming.silent = currentSilent;
    // A reply that arrived whole before the size watch could stop it is refused the same.
    const bool pastCap = takeBody(reply) || reply->bytesAvailable() > 0;
    incoming.networkError = reply->error() != QNetworkReply::NoError || pastCap;
    const QByteArray bytes = std::exchange(body, QByteArray());
    if (!incoming.networkError) {
        if (readDescription(bytes, &incoming)) {
            SettingsKeys::setValue(settings, SettingsKeys::AutoUpdateLastCheck, ovToday());
        } else {
            incoming = Result();
            incoming.silent = currentSilent;
            incoming.networkError = true;
        }
    }

    reply->deleteLater();
    result = incoming;
    resultReady = true;
    requestPending = false;
}

bool UpdateChecker::takeResult(Result* taken)
{
    if (!resultReady)
        return false;
    resultReady = false;
    *taken = result;
    return true;
}

bool UpdateChecker::isNewer(const Result& r)
{
    if (r.major != versionMajor())
        return r.major > versionMajor();
    if (r.minor != versionMinor())
        return r.minor > versionMinor();
    return r.build > versionBuild();
}

QUrl UpdateChecker::downloadUrl(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QUrl();
    return url;
}
