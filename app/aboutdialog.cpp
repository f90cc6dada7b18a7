#include "app/aboutdialog.h"

#include "app/mainwindow.h"
#include "app/version.h"
#include "foundation/ovimagewidget.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// The maker's video page on the maker's website, to which the notice line of the form
// links.
const char* const videoPage = "https://www.velmora.invalid/youtube";

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    // Before the main window exists there is no document, which counts as never opened.
    const qint32 sessions = gMainWindow ? document().sessionCount : 0;
    const int buildYear = buildDate().year();
    QString text = labelInfo->text();
    text.replace(QStringLiteral("VERSION_INFO"),
                 tr("Version: %1.%2 Build: %3").arg(versionMajor()).arg(versionMinor()).arg(versionBuild()),
                 Qt::CaseSensitive);
    text.replace(QStringLiteral("SESSION_INFO"), tr("Data File Session: %1").arg(sessions),
                 Qt::CaseSensitive);
    text.replace(QStringLiteral("VERSION_YEAR"), QString::number(buildYear), Qt::CaseSensitive);
    labelInfo->setText(text);

    auto* video = new OvImageWidget(QStringLiteral(":/Images/youtube.png"), this);
    video->setAutoFillBackground(false);
    layoutYouTube->addWidget(video);
    video->setMaximumHeight(36);
    connect(video, &OvImageWidget::clicked, this,
            []() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(videoPage))); });

    adjustSize();
}
