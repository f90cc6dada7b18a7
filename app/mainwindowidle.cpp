// The main window's work without a command of the user: the idle tick with its balance
// check and command-block poll, the update check and its reply, and the About box.

#include "app/mainwindow.h"

#include "app/aboutdialog.h"
#include "app/commandblock.h"
#include "shell/siteaddress.h"
#include "app/version.h"
#include "foundation/ovdate.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSharedMemory>
#include <QTimer>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <cstring>

namespace {

// An update description is a few hundred bytes; anything far larger is not one, and is
// never held in memory whole.
constexpr qint64 maxUpdateReplyBytes = 64 * 1024;

int numberOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

void MainWindow::startIdleAction()
{
    if (idleTimer)
        return;
    idleTimer = new QTimer(this);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::doIdleAction);
    connect(idleTimer, &QTimer::timeout, envelopePane->view, &EnvelopeListView::doIdleAction);
    idleTimer->start(250);
}

void MainWindow::doIdleAction()
{
    // The ticks go on inside the fatal box; they must neither show it again nor save the
    // corrupt budget over the user's file.
    if (balanceFailureShown)
        return;
    if (document.accounts.accountAt(0)->balance() != document.envelopes.envelopeAt(0)->balance()) {
        balanceFailureShown = true;
        QMessageBox::warning(
            this, tr("Fatal Error"),
            tr("Account and Envelope balances are not equal. This means that the data file is "
               "corrupt. Please write down a description of what you did just before getting "
               "this message and report it to us as soon as possible.The program will quit."),
            QMessageBox::Ok);
        qFatal("Fatal data error.");
    }

    autoSaveCheck();

    if (QApplication::activeModalWidget())
        return;

    pollIpcBlock();

    if (document.accounts.count(false) == 0)
        doFileNew();

    autoUpdateCheck();
    showUpdateResult();
}

void MainWindow::pollIpcBlock()
{
    if (!ipcMemory.attach(QSharedMemory::ReadWrite))
        return;
    if (ipcMemory.size() < CommandBlock::size || !ipcMemory.lock()) {
        ipcMemory.detach();
        return;
    }

    char* const block = static_cast<char*>(ipcMemory.data());
    const qint32 command = CommandBlock::decodeCommand(block);
    QString path;
    if (command >= 1 && command <= 3)
        path = CommandBlock::decodePath(block);
    // Every command is taken once: one left in the block would raise the window at every
    // tick for good.
    if (command != 0) {
        const qint32 none = 0;
        std::memcpy(block, &none, sizeof none);
    }
    // The import runs modal dialogs; a second start posting meanwhile must not wait for it.
    ipcMemory.unlock();
    ipcMemory.detach();

    if (command != 0)
        activateWindow();
    if (!path.isEmpty()) {
        if (importPostedFile)
            importPostedFile(path);
        else
            importFileByPath(path);
    }
}

void MainWindow::autoUpdateCheck()
{
    if (updateCheckedThisRun)
        return;
    const VelmoraSettings& settings = document.settings;
    if (!settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), true).toBool())
        return;

    updateCheckedThisRun = true;
    const int days =
        settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateDays"), 1).toInt();
    QDate last =
        settings
            .value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"), buildDate())
            .toDate();
    if (!last.isValid())
        last = buildDate();
    if (ovToday() > last.addDays(days))
        checkForUpdates(true);
}

void MainWindow::checkForUpdates(bool silent)
{
    if (updatePending)
        return;
    updateMajor = 0;
    updateMinor = 0;
    updateBuild = 0;
    updateLink.clear();
    updateSilent = silent;
    updatePending = true;

    QString guid =
        document.settings.value(SettingsScope::Application, QStringLiteral("UserGUID"), QString()).toString();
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
    request.setTransferTimeout(updateTransferTimeout);
    QNetworkReply* reply = network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxUpdateReplyBytes)
            reply->abort();
    });

    updateCheckedThisRun = true;
}

void MainWindow::processNetworkRequest(QNetworkReply* reply)
{
    if (!reply || !reply->url().toString().contains(QLatin1String("updates")))
        return;

    // A reply that arrived whole before the size watch could stop it is refused the same.
    updateNetworkError =
        reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > maxUpdateReplyBytes;
    if (!updateNetworkError) {
        QXmlStreamReader xml(reply->read(maxUpdateReplyBytes));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == QLatin1String("major"))
                updateMajor = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("minor"))
                updateMinor = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("build"))
                updateBuild = numberOrZero(xml.readElementText());
            else if (name == QLatin1String("dlink"))
                updateLink = xml.readElementText();
        }
        document.settings.setValue(SettingsScope::Application,
                                   QStringLiteral("AppSettings.autoUpdateLastCheck"), ovToday());
    }

    reply->deleteLater();
    updateReplyReady = true;
    updatePending = false;
}

void MainWindow::showUpdateResult()
{
    if (!updateReplyReady)
        return;
    // Cleared before any box opens, so that a reply arriving while it is open is kept.
    updateReplyReady = false;

    if (updateNetworkError) {
        if (!updateSilent)
            QMessageBox::warning(this, tr("Check Updates"),
                                 tr("Velmora encountered a network error while trying to check "
                                    "for updates."),
                                 QMessageBox::Ok);
        return;
    }

    const bool newer =
        updateMajor > versionMajor() || (updateMajor == versionMajor() && updateMinor > versionMinor())
        || (updateMajor == versionMajor() && updateMinor == versionMinor() && updateBuild > versionBuild());
    if (newer) {
        const QString link = updateLink;
        if (QMessageBox::information(this, tr("Check Updates"),
                                     tr("New version %1.%2 Build %3 is now available. Would you "
                                        "like to download it now?")
                                         .arg(updateMajor)
                                         .arg(updateMinor)
                                         .arg(updateBuild),
                                     QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            openDownloadLink(link);
    } else if (!updateSilent) {
        QMessageBox::information(this, tr("Check Updates"), tr("Your copy of Velmora is up to date."),
                                 QMessageBox::Ok);
    }
}

// The link comes from the network: only a secure web address goes to the browser, never a
// local file, a script or a plain-text download that could be swapped on the way.
bool MainWindow::openDownloadLink(const QString& link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

void MainWindow::doHelpUpdates()
{
    checkForUpdates(false);
}

void MainWindow::doHelpAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}
