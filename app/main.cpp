#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/mainwindow.h"
#include "app/velmoraapplication.h"
#include "app/velmorasplash.h"
#include "foundation/ovlog.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"

#include <QEventLoop>
#include <QLockFile>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

// The last net: a refusal no command caught ends the program, named.
void fatalError(const QString& message)
{
    ovShowRefusal(nullptr, {QStringLiteral("Fatal Error"),
                            QStringLiteral("There has been a fatal error. Error message: %1").arg(message)});
}

// Becomes the first instance, or hands the statement file named on the command line to the
// running one; answers the exit code.
int runInstance(VelmoraApplication& app, const QStringList& arguments)
{
    int exitCode = 0;
    // The first instance is the one that holds the user's lock file; a lock whose owner
    // died is taken over, so a crash never keeps the program from starting again. Only
    // a lock held by a live instance makes this start a second one: a lock that cannot
    // be had at all (something of the user's own in the way) must not leave the user
    // without a program, so this start then runs on its own, without taking statements
    // from later starts.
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

    if (locked) {
        QString reason;
        if (!CommandBlock::setUp(&reason))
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
        } catch (const OvRefusal& refusal) {
            fatalError(refusal.text);
        } catch (...) {
            ovShowRefusal(nullptr, {QStringLiteral("Fatal Error"),
                                    QStringLiteral("There has been an unknown fatal error.")});
        }
    }
    return exitCode;
}

} // namespace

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

        // Nothing of the hand-over is used unless it is the user's own; a start that cannot
        // trust it says so and ends, rather than run beside an instance it cannot see.
        const QString problem = CommandBlock::startProblem();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(problem));
            std::fflush(stderr);
            ovShowRefusal(nullptr, {QCoreApplication::translate("main", "Velmora Cannot Start"), problem});
            exitCode = 1;
        } else {
            exitCode = runInstance(app, arguments);
        }
    }
    qInstallMessageHandler(nullptr);
    OvLog::setInstance(nullptr);
    return exitCode;
}
