#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/mainwindow.h"
#include "app/velmoraapplication.h"
#include "app/velmorasplash.h"
#include "foundation/ovlog.h"

#include <QEventLoop>
#include <QLockFile>
#include <QMessageBox>
#include <QPixmap>
#include <QSharedMemory>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);

    OvLog log;
    log.init(QStringLiteral("velmora"), QStringLiteral("stdout"), 1, 0);
    OvLog::setInstance(&log);
    qInstallMessageHandler(OvLog::qtMessageHandler);

    int exitCode = 0;
    {
        VelmoraApplication app(argc, argv);
        Q_INIT_RESOURCE(velmora);
        const QStringList arguments = QCoreApplication::arguments();

        // The first instance is the one that holds the user's lock file; a lock whose owner
        // died is taken over, so a crash never keeps the program from starting again. Only
        // a lock held by a live instance makes this start a second one: a lock that cannot
        // be had at all (a foreign file in the way, a folder that cannot be written) must
        // not leave the user without a program, so this start then runs on its own,
        // without taking statements from later starts.
        QLockFile instanceLock(CommandBlock::instanceLockPath());
        instanceLock.setStaleLockTime(0);
        const bool locked = instanceLock.tryLock(0);
        qint64 ownerPid = 0;
        QString ownerHost;
        QString ownerApp;
        const bool heldByInstance = !locked && instanceLock.error() == QLockFile::LockFailedError
                                    && instanceLock.getLockInfo(&ownerPid, &ownerHost, &ownerApp);
        const bool first = !heldByInstance;
        if (!locked && first)
            qWarning("No instance lock at %s (error %d); running without taking statements from later "
                     "starts",
                     qUtf8Printable(CommandBlock::instanceLockPath()), int(instanceLock.error()));

        QSharedMemory block(CommandBlock::key());
        if (locked) {
            QString reason;
            if (!CommandBlock::setUp(block, &reason))
                qWarning("No command block, statement files from later starts are not taken: %s",
                         qUtf8Printable(reason));
        }

        bool posted = false;
        if (arguments.size() > 1)
            posted = app.postByType(fileTypeOf(arguments.at(1)), arguments.at(1));

        if (first) {
            try {
                if (!posted)
                    new VelmoraSplash(QPixmap(QStringLiteral(":/Images/splash.png")), 3);
                MainWindow window;
                window.init();
                window.show();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                QTimer::singleShot(100, &window, &MainWindow::startIdleAction);
                exitCode = app.exec();
            } catch (const QString& message) {
                QMessageBox::warning(
                    nullptr, QStringLiteral("Fatal Error"),
                    QStringLiteral("There has been a fatal error. Error message: %1").arg(message),
                    QMessageBox::Ok);
            } catch (...) {
                QMessageBox::warning(nullptr, QStringLiteral("Fatal Error"),
                                     QStringLiteral("There has been an unknown fatal error."),
                                     QMessageBox::Ok);
            }
        }
    }
    qInstallMessageHandler(nullptr);
    OvLog::setInstance(nullptr);
    return exitCode;
}
