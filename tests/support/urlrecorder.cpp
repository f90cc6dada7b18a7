/*
 * Registers itself as the desktop URL handler for each given scheme, so opened addresses reach
 * record, and unsets those handlers when destroyed.
 */
#include "tests/support/urlrecorder.h"

#include <QDesktopServices>

namespace testsupport {

UrlRecorder::UrlRecorder(const QStringList& schemes)
    : schemes(schemes)
{
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, this, "record");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString& scheme : std::as_const(schemes))
        QDesktopServices::unsetUrlHandler(scheme);
}

void UrlRecorder::record(const QUrl& url)
{
    urls.append(url);
}

} // namespace testsupport
