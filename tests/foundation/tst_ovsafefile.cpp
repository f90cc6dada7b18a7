// The one safe writer: what it leaves on disk when each of its steps fails, what it tells,
// the modes it gives, links, names near the file system's limit, and a folder whose sync
// fails after the new file is in place.

#include "foundation/ovsafefile.h"
#include "tests/support/safewritetable.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::contentsOf;
using testsupport::SafeWriteFailure;
using testsupport::writeBytes;

mode_t modeOf(const QString& path)
{
    struct stat s = {};
    ::stat(QFile::encodeName(path).constData(), &s);
    return s.st_mode & 07777;
}

} // namespace

class TestOvSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void failedStepLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        const std::tuple<const char*, int, const char*> errors[] = {
            {"EIO", EIO,
             "The disk reported an input/output error: it may be failing or have been disconnected."},
            {"ENOSPC", ENOSPC, "The disk is full."},
            {"EDQUOT", EDQUOT, "Your disk quota is used up."}};
        for (const auto& [stepName, step] : testsupport::safeWriteSteps())
            for (const auto& [errorName, error, reason] : errors)
                QTest::addRow("%s %s", stepName, errorName)
                    << int(step) << error << QString::fromLatin1(reason);
    }

    // At every step, with every errno: the old file as it was, nothing beside it, the reason.
    void failedStepLeavesTheOldFile()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("budget.vmq"));
        writeBytes(path, "old contents");
        // Larger than the writer's buffer, so that a write reaches the disk before commit.
        const QByteArray bytes(3 << 20, 'n');
        bool written = false;
        QString told;
        {
            SafeWriteFailure failure(OvWriteStep(step), error);
            written = ovWriteFileSafely(path, bytes, &told);
        }
        QVERIFY(!written);
        QCOMPARE(told, reason);
        QCOMPARE(contentsOf(path), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"budget.vmq"});
        // And the next write, without the failure, goes through.
        QVERIFY(ovWriteFileSafely(path, bytes, &told));
        QCOMPARE(contentsOf(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"budget.vmq"});
    }

    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only disk") << int(EROFS) << "The disk is read-only.";
        QTest::newRow("permission") << int(EACCES)
                                    << "Velmora is not allowed to write there: the file or its folder is "
                                       "write protected.";
        QTest::newRow("name too long")
            << int(ENAMETOOLONG) << "The file name is too long for the disk it is on.";
        QTest::newRow("file size limit")
            << int(EFBIG) << "The file would be larger than the system allows here.";
    }

    void reasons()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        SafeWriteFailure failure(OvWriteStep::Open, error);
        OvSafeFile file(dir.filePath(QStringLiteral("a.csv")));
        QVERIFY(!file.open());
        QCOMPARE(file.errorReason(), reason);
        QVERIFY(!file.commit());
        QCOMPARE(file.errorReason(), reason);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The old file's mode stays; a new one gets what the umask leaves; an owner-only one is
    // for the owner from its first byte.
    void modes()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.vmq"));
        writeBytes(kept, "old");
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
        QVERIFY(ovWriteFileSafely(kept, "new", nullptr));
        QCOMPARE(modeOf(kept), mode_t(0640));

        const mode_t mask = ::umask(022);
        const QString fresh = dir.filePath(QStringLiteral("fresh.vmq"));
        QVERIFY(ovWriteFileSafely(fresh, "new", nullptr));
        QCOMPARE(modeOf(fresh), mode_t(0644));
        ::umask(mask);

        const QString own = dir.filePath(QStringLiteral("own.vmq"));
        OvSafeFile file(own);
        file.setOwnerOnly(true);
        QVERIFY(file.open());
        QCOMPARE(modeOf(file.temporaryPath()), mode_t(0600));
        QCOMPARE(file.device().write("x"), qint64(1));
        QVERIFY(file.commit());
        QCOMPARE(modeOf(own), mode_t(0600));
        QCOMPARE(file.errorReason(), QString());
    }

    // A link stays a link: the file it names gets the new contents.
    void linkIsFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString real = dir.filePath(QStringLiteral("real/budget.vmq"));
        const QString link = dir.filePath(QStringLiteral("budget.vmq"));
        writeBytes(real, "old");
        QVERIFY(QFile::link(real, link));
        QVERIFY(ovWriteFileSafely(link, "new", nullptr));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentsOf(real), QByteArray("new"));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"budget.vmq"});
    }

    void longNames_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("saved");
        QTest::newRow("249 bytes") << 249 << true;
        QTest::newRow("255 bytes") << 255 << true;
        QTest::newRow("256 bytes") << 256 << false;
    }

    // A name near the limit saves in place; one past it is refused with the real reason.
    void longNames()
    {
        QFETCH(int, length);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".vmq");
        const QString path = dir.filePath(name);
        if (saved)
            writeBytes(path, "old");
        QString reason;
        QCOMPARE(ovWriteFileSafely(path, "new", &reason), saved);
        if (saved) {
            QCOMPARE(contentsOf(path), QByteArray("new"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        } else {
            QCOMPARE(reason, QStringLiteral("The file name is too long for the disk it is on."));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }

    // Once the new file has the name, a folder that cannot be synced is no failed write.
    void folderSyncFailureIsNoFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("budget.vmq"));
        writeBytes(path, "old");
        testsupport::failFolderSyncs(EIO);
        QString reason;
        const bool written = ovWriteFileSafely(path, "new", &reason);
        testsupport::failFolderSyncs(0);
        QVERIFY(written);
        QCOMPARE(reason, QString());
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

    // A writer that needs a name of its own writes there; a cancel, or the object going
    // uncommitted, removes it.
    void temporaryPathAndCancel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        writeBytes(path, "old");
        {
            OvSafeFile file(path);
            QVERIFY(file.open());
            QVERIFY(QFileInfo(file.temporaryPath()).absolutePath() == QFileInfo(path).absolutePath());
            // As a printer does it: a file of its own under that name.
            QFile::remove(file.temporaryPath());
            writeBytes(file.temporaryPath(), "printed");
            QVERIFY(file.commit());
        }
        QCOMPARE(contentsOf(path), QByteArray("printed"));
        {
            OvSafeFile file(path);
            QVERIFY(file.open());
            file.device().write("dropped");
            file.cancel();
            QVERIFY(!QFileInfo::exists(file.temporaryPath()));
        }
        {
            OvSafeFile file(path);
            QVERIFY(file.open());
            file.device().write("dropped too");
        }
        QCOMPARE(contentsOf(path), QByteArray("printed"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    }

    // A folder at the name, a missing folder.
    void nowhereToWrite()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("budget.vmq")));
        QString reason;
        QVERIFY(!ovWriteFileSafely(dir.filePath(QStringLiteral("budget.vmq")), "x", &reason));
        QCOMPARE(reason, QStringLiteral("A folder stands at that name."));
        QVERIFY(!ovWriteFileSafely(dir.filePath(QStringLiteral("missing/budget.vmq")), "x", &reason));
        QCOMPARE(reason, QStringLiteral("The folder does not exist."));
    }
};

QTEST_GUILESS_MAIN(TestOvSafeFile)

#include "tst_ovsafefile.moc"
