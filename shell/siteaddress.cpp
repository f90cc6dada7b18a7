/*
 * Builds the help and update addresses on one base: the environment value when set and non-empty,
 * otherwise the default fixed at build time.
 */
#include "shell/siteaddress.h"

#ifndef VELMORA_SITE_URL_DEFAULT
#define VELMORA_SITE_URL_DEFAULT "https://www.velmora.invalid/"
#endif

QString siteBaseAddress()
{
    QString base = qEnvironmentVariable("VELMORA_SITE_URL");
    if (base.isEmpty())
        base = QStringLiteral(VELMORA_SITE_URL_DEFAULT);
    // Without the slash, the appended "wiki/" or "updates.xml" would run straight on from the last
    // character of the base.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QUrl helpTopicUrl(const QString& topic)
{
    return QUrl(siteBaseAddress() + QStringLiteral("wiki/") + topic, QUrl::TolerantMode);
}

QUrl updateDescriptionUrl()
{
    return QUrl(siteBaseAddress() + QStringLiteral("updates.xml"), QUrl::TolerantMode);
}
