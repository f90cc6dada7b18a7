#include "app/updatechecker.h"

#include "app/shellsettings.h"
#include "app/version.h"
#include "foundation/ovdate.h"
#include "model/velmorasettings.h"
#include "shell/siteaddress.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QXmlStreamReader>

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

} // namespace

UpdateChecker::UpdateChecker(VelmoraSettings& settings, QObject* parent)
    : QObject(parent)
    , settings(settings)
{}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::autoCheck()
{
    if (checkedInThisRun)
        return;
    if (!ShellSettings::value(settings, ShellSettings::AutoUpdate).toBool())
        return;

    checkedInThisRun = true;
    const int days = ShellSettings::value(settings, ShellSettings::AutoUpdateDays).toInt();
    QDate last = ShellSettings::value(settings, ShellSettings::AutoUpdateLastCheck).toDate();
    if (!last.isValid())
        last = buildDate();
    if (ovToday() > last.addDays(days))
        check(true);
}

void UpdateChecker::check(bool silent)
{
    if (requestPending)
        return;
    result = Result();
    result.silent = silent;
    requestPending = true;

    QString guid = ShellSettings::value(settings, ShellSettings::UserGuid).toString();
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
    // A hung request would keep every later check of the run from starting.
    request.setTransferTimeout(transferTimeout);
    QNetworkReply* reply = manager.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxReplyBytes)
            reply->abort();
    });

    checkedInThisRun = true;
}

void UpdateChecker::processReply(QNetworkReply* reply)
{
    if (!reply || !reply->url().toString().contains(QLatin1String("updates")))
        return;

    // A reply that arrived whole before the size watch could stop it is refused the same.
    result.networkError = reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > maxReplyBytes;
    if (!result.networkError) {
        QXmlStreamReader xml(reply->read(maxReplyBytes));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == QLatin1String("major"))
                result.major = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("minor"))
                result.minor = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("build"))
                result.build = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("dlink"))
                result.link = xml.readElementText();
        }
        ShellSettings::setValue(settings, ShellSettings::AutoUpdateLastCheck, ovToday());
    }

    reply->deleteLater();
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
