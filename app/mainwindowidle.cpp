// The main window's work without a command of the user: the idle tick with its balance
// check and command-block poll, showing the update check's answer, and the About box.

#include "app/mainwindow.h"

#include "app/aboutdialog.h"
#include "app/commandblock.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSharedMemory>
#include <QTimer>

#include <cstring>

void MainWindow::startIdleAction()
{
    if (timer)
        return;
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::doIdleAction);
    connect(timer, &QTimer::timeout, envelopePane->view, &EnvelopeListView::doIdleAction);
    timer->start(250);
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
    if (CommandBlock::isStatement(command))
        path = CommandBlock::decodePath(block);
    // Every command is taken once: one left in the block would raise the window at every
    // tick for good.
    if (command != CommandBlock::None) {
        const qint32 none = CommandBlock::None;
        std::memcpy(block, &none, sizeof none);
    }
    // The import runs modal dialogs; a second start posting meanwhile must not wait for it.
    ipcMemory.unlock();
    ipcMemory.detach();

    if (command != CommandBlock::None)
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
    updates.autoCheck();
}

void MainWindow::checkForUpdates(bool silent)
{
    updates.check(silent);
}

void MainWindow::processNetworkRequest(QNetworkReply* reply)
{
    updates.processReply(reply);
}

void MainWindow::showUpdateResult()
{
    UpdateChecker::Result result;
    // Taken before any box opens, so that a reply arriving while it is open is kept.
    if (!updates.takeResult(&result))
        return;

    if (result.networkError) {
        if (!result.silent)
            QMessageBox::warning(this, tr("Check Updates"),
                                 tr("Velmora encountered a network error while trying to check "
                                    "for updates."),
                                 QMessageBox::Ok);
        return;
    }

    if (UpdateChecker::isNewer(result)) {
        if (QMessageBox::information(this, tr("Check Updates"),
                                     tr("New version %1.%2 Build %3 is now available. Would you "
                                        "like to download it now?")
                                         .arg(result.major)
                                         .arg(result.minor)
                                         .arg(result.build),
                                     QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            openDownloadLink(result.link);
    } else if (!result.silent) {
        QMessageBox::information(this, tr("Check Updates"), tr("Your copy of Velmora is up to date."),
                                 QMessageBox::Ok);
    }
}

bool MainWindow::openDownloadLink(const QString& link)
{
    const QUrl url = UpdateChecker::downloadUrl(link);
    return url.isValid() && QDesktopServices::openUrl(url);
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
