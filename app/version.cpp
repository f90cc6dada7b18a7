/*
 * Turns the compiled-in version and build-date texts into numbers and a QDate, and refuses to
 * compile when the build does not define the version text.
 */
#include "app/version.h"

#include <QStringList>

#ifndef VELMORA_VERSION_TEXT
#error "the build names the version"
#endif

const char* const velmoraVersionText = VELMORA_VERSION_TEXT;
const char* const velmoraBuildDateText = VELMORA_BUILD_DATE_TEXT;

namespace {

int numberOrZero(const QString& text)
{
    bool ok = false;
    // Base 10 fixed; a failed or overflowing parse leaves ok false, so the field reads as 0.
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

int versionField(const QString& versionText, int field)
{
    const QStringList fields = versionText.split(QLatin1Char('.'));
    if (field < 0 || field >= fields.size())
        return 0;
    QString text = fields.at(field);
    // Only the build field is cut at its first "-": "1.4.37-beta" gives 37.
    if (field == 2)
        text = text.section(QLatin1Char('-'), 0, 0);
    return numberOrZero(text);
}

QDate dateOfText(const QString& dateText)
{
    const QStringList fields = dateText.split(QLatin1Char('-'));
    // Missing fields become 0, and a month or day of 0 makes QDate invalid.
    auto at = [&](int i) { return i < fields.size() ? numberOrZero(fields.at(i)) : 0; };
    return QDate(at(0), at(1), at(2));
}

int versionMajor()
{
    return versionField(QString::fromLatin1(velmoraVersionText), 0);
}

int versionMinor()
{
    return versionField(QString::fromLatin1(velmoraVersionText), 1);
}

int versionBuild()
{
    return versionField(QString::fromLatin1(velmoraVersionText), 2);
}

QDate buildDate()
{
    return dateOfText(QString::fromLatin1(velmoraBuildDateText));
}
