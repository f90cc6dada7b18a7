// The main window's work without a command of the user: the idle tick with its balance
// check and command-block poll, showing the update check's answer, and the About box.

#include "app/mainwindow.h"

#include "app/aboutdialog.h"
#include "app/commandblock.h"
#include "foundation/ovrefusalbox.h"
#include "import/statementkinds.h"
#include "model/rootbalances.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

void MainWindow::startIdleAction()
{
    if (timer)
        return;
    // Said once, at the start, while there is still time to mend it before any option is set.
    const QString settingsProblem = document.settings.storeProblem();
    if (!settingsProblem.isEmpty())
        ovShowRefusal(this, {tr("Settings"), settingsProblem});
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::doIdleAction);
    connect(timer, &QTimer::timeout, envelopePane->view, &EnvelopeListView::doIdleAction);
    timer->start(250);
}

// What the fatal box cannot say, for whoever reads the log of the report it asks for.
static void logRootsDifference(const RootBalances& roots)
{
    if (roots.difference.fits())
        qWarning("The accounts hold %lld hundredths more than the envelopes.",
                 qlonglong(roots.difference.result()));
    else
        qWarning("The accounts and the envelopes differ by more than a 64-bit count of hundredths.");
}

void MainWindow::doIdleAction()
{
    // The ticks go on inside the fatal box; they must neither show it again nor save the
    // corrupt budget over the user's file.
    if (balanceFailureShown)
        return;
    const RootBalances roots = rootBalances(document.accounts, document.envelopes);
    if (!roots.agree()) {
        logRootsDifference(roots);
        balanceFailureShown = true;
        ovShowRefusal(this,
                      {tr("Fatal Error"),
                       tr("Account and Envelope balances are not equal. This means that the data file is "
                          "corrupt. Please write down a description of what you did just before getting "
                          "this message and report it to us as soon as possible.The program will quit.")});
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

// The block is read off the GUI thread (another process may hold its lock for good); what
// a read took is handed over here and acted on at the poll of the next tick, in the tick's
// order and never while a modal dialog is open.
void MainWindow::pollIpcBlock()
{
    const qint32 command = postedCommand;
    const QString path = postedPath;
    postedCommand = CommandBlock::None;
    postedPath.clear();
    poller.requestPoll();

    if (command == CommandBlock::None)
        return;
    activateWindow();
    if (CommandBlock::isStatement(command))
        importPostedFile(command, path);
}

void MainWindow::takePostedCommand(qint32 command, const QString& path)
{
    postedCommand = command;
    postedPath = path;
}

// A posted path comes from another process: it is checked before anything is done with
// it, the checkpoint included.
void MainWindow::importPostedFile(qint32 command, const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists()) {
        ovShowRefusal(this, {tr("Problem Importing File"),
                             tr("The statement file \"%1\" does not exist. Nothing was imported.")
                                 .arg(QDir::toNativeSeparators(path))});
        return;
    }
    if (!info.isFile() || !info.isReadable()) {
        ovShowRefusal(this, {tr("Problem Importing File"),
                             tr("The statement file \"%1\" cannot be read. Nothing was imported.")
                                 .arg(QDir::toNativeSeparators(path))});
        return;
    }
    // Our own starts post a file under the command of its kind; anything else did not
    // come from them.
    if (statementKindOfPath(path) != statementKindOfCommand(command)) {
        qWarning("Posted command %d does not match the file %s; ignored", int(command), qUtf8Printable(path));
        return;
    }
    if (postedFileImport)
        postedFileImport(path);
    else
        importFileByPath(path);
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
            ovShowRefusal(
                this, {tr("Check Updates"), tr("Velmora encountered a network error while trying to check "
                                               "for updates.")});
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
                == QMessageBox::Yes
            && !openDownloadLink(result.link))
            ovShowRefusal(this, {tr("Check Updates"),
                                 tr("Velmora did not open the download link, because it is not a secure "
                                    "web address: \"%1\"")
                                     .arg(result.link.trimmed())});
    } else if (!result.silent) {
        QMessageBox::information(this, tr("Check Updates"), tr("Your copy of Velmora is up to date."),
                                 QMessageBox::Ok);
    }
}

// False only when the link is refused; whether the browser then shows it is the desktop's.
bool MainWindow::openDownloadLink(const QString& link)
{
    const QUrl url = UpdateChecker::downloadUrl(link);
    if (!url.isValid())
        return false;
    QDesktopServices::openUrl(url);
    return true;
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
