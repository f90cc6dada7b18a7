// The one safe writer: what it leaves on disk when each of its steps fails, written or copied
// from a file, what it tells, a copy from any point of a file or a device and one the system
// stops, the modes it gives, links, names near the file system's limit, a folder whose sync
// fails after the new file is in place, and a file kept for this run only.

#include "foundation/ovsafefile.h"
#include "tests/support/safewritetable.h"
#include "tests/support/syscallfaults.h"
#include "tests/support/testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::contentsOf;
using testsupport::modeOf;
using testsupport::SafeWriteFailure;
using testsupport::writeBytes;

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
        QTest::addColumn<bool>("copied");
        const std::tuple<const char*, int, const char*> errors[] = {
            {"EIO", EIO,
             "The disk reported an input/output error: it may be failing or have been disconnected."},
            {"ENOSPC", ENOSPC, "The disk is full."},
            {"EDQUOT", EDQUOT, "Your disk quota is used up."}};
        for (const bool copied : {false, true})
            for (const auto& [stepName, step] : testsupport::safeWriteSteps())
                for (const auto& [errorName, error, reason] : errors)
                    QTest::addRow("%s %s%s", stepName, errorName, copied ? ", copied from a file" : "")
                        << int(step) << error << QString::fromLatin1(reason) << copied;
    }

    // At every step, with every errno, whether the bytes are written or copied from another
    // file: the old file as it was, nothing beside it, the reason.
    void failedStepLeavesTheOldFile()
    {
        QFETCH(int, step);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("budget.vmq"));
        writeBytes(path, "old contents");
        // Larger than the writer's buffer, so that a write reaches the disk before commit.
        const QByteArray bytes(3 << 20, 'n');
        const QString source = dir.filePath(QStringLiteral("source"));
        writeBytes(source, bytes);
        const auto write = [&](QString* told) {
            if (!copied)
                return ovWriteFileSafely(path, bytes, told);
            OvSafeFile file(path);
            QFile from(source);
            const bool done = from.open(QIODevice::ReadOnly) && file.open()
                              && file.copyFrom(from) == OvCopyResult::Done && file.commit();
            *told = file.errorReason();
            return done;
        };
        bool written = false;
        QString told;
        {
            SafeWriteFailure failure(OvWriteStep(step), error);
            written = write(&told);
        }
        QFile::remove(source);
        QVERIFY(!written);
        QCOMPARE(told, reason);
        QCOMPARE(contentsOf(path), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"budget.vmq"});
        // And the next write, without the failure, goes through.
        writeBytes(source, bytes);
        QVERIFY(write(&told));
        QFile::remove(source);
        QCOMPARE(contentsOf(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"budget.vmq"});
    }

    void copyFrom_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("buffer");
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("empty file") << 0 << 0 << false << false;
        QTest::newRow("one byte") << 1 << 0 << false << false;
        QTest::newRow("from the middle") << 100000 << 4321 << false << false;
        QTest::newRow("from the end") << 100000 << 100000 << false << false;
        QTest::newRow("after a read the file buffered") << (3 << 20) << 1 << false << false;
        QTest::newRow("from memory, in blocks") << (3 << 20) << 17 << true << false;
        // As a budget in the home folder copied to a snapshot in a temporary folder of its
        // own file system: the system copies between them another way.
        QTest::newRow("from another file system") << (3 << 20) << 4321 << false << true;
    }

    // The rest of the source, from where it stands, after what was written before; the
    // source is left at its end.
    void copyFrom()
    {
        QFETCH(int, size);
        QFETCH(int, from);
        QFETCH(bool, buffer);
        QFETCH(bool, elsewhere);
        QTemporaryDir dir;
        std::optional<QTemporaryDir> other;
        if (elsewhere) {
            other.emplace(QStringLiteral("/dev/shm/velmora-test-XXXXXX"));
            struct stat here = {};
            struct stat there = {};
            if (!other->isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0
                || ::stat(QFile::encodeName(other->path()).constData(), &there) != 0
                || here.st_dev == there.st_dev)
                QSKIP("No second file system to copy from: /dev/shm is missing or on the test's own disk.");
        }
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 253);
        const QString sourcePath =
            QDir(elsewhere ? other->path() : dir.path()).filePath(QStringLiteral("source"));
        writeBytes(sourcePath, bytes);
        QFile file(sourcePath);
        QBuffer memory(&bytes);
        QIODevice& source = buffer ? static_cast<QIODevice&>(memory) : file;
        QVERIFY(source.open(QIODevice::ReadOnly));
        if (from == 1) {
            // QFile reads ahead: the descriptor stands past the point the file reports.
            char first = 0;
            QCOMPARE(source.read(&first, 1), qint64(1));
        } else {
            QVERIFY(source.seek(from));
        }
        const QString path = dir.filePath(QStringLiteral("copy"));
        OvSafeFile copy(path);
        QVERIFY(copy.open());
        QCOMPARE(copy.device().write("head "), qint64(5));
        QCOMPARE(copy.copyFrom(source), OvCopyResult::Done);
        QVERIFY(copy.commit());
        QCOMPARE(contentsOf(path), QByteArray("head ") + bytes.mid(from));
        QVERIFY(source.atEnd());
    }

    // The system's own refusal in the middle of a copy (the file-size limit, met after the
    // first megabyte): the copy fails with the reason and leaves nothing.
    void copyRefusedBySystem()
    {
        QTemporaryDir dir;
        const QString sourcePath = dir.filePath(QStringLiteral("source"));
        writeBytes(sourcePath, QByteArray(3 << 20, 's'));
        const QString path = dir.filePath(QStringLiteral("copy"));
        writeBytes(path, "old");
        struct rlimit before = {};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        OvCopyResult result = OvCopyResult::Done;
        bool committed = false;
        QString reason;
        {
            QFile source(sourcePath);
            QVERIFY(source.open(QIODevice::ReadOnly));
            OvSafeFile copy(path);
            QVERIFY(copy.open());
            struct rlimit limit = before;
            limit.rlim_cur = 1 << 20;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            result = copy.copyFrom(source);
            committed = result == OvCopyResult::Done && copy.commit();
            ::setrlimit(RLIMIT_FSIZE, &before);
            reason = copy.errorReason();
        }
        ::signal(SIGXFSZ, oldSignal);
        QCOMPARE(result, OvCopyResult::WriteFailed);
        QVERIFY(!committed);
        QCOMPARE(reason, QStringLiteral("The file would be larger than the system allows here."));
        QCOMPARE(contentsOf(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"copy", "source"}));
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

    // A name the user chose leads the write through a link only when the link is the user's
    // own and names a file: another user's link, planted in a shared or sticky folder, and a
    // link that names nothing are refused before anything is written.
    void chosenNameThroughALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("own link") << "own" << QString();
        QTest::newRow("another user's link")
            << "other"
            << "Another user's link stands at that name. Velmora writes nothing through it, as it could "
               "lead to any of your files. Choose another name.";
        QTest::newRow("own link to another user's link")
            << "chain"
            << "Another user's link stands at that name. Velmora writes nothing through it, as it could "
               "lead to any of your files. Choose another name.";
        QTest::newRow("link that names nothing")
            << "dangling"
            << "A link that leads to no file stands at that name. Velmora writes nothing through it. "
               "Remove the link or choose another name.";
    }
    void chosenNameThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, reason);
        if ((link == QLatin1String("other") || link == QLatin1String("chain")) && ::geteuid() != 0)
            QSKIP("only root can give a link to another user");
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("private.txt"));
        writeBytes(victim, "private");
        const QString named = dir.filePath(QStringLiteral("export.csv"));
        const QString nowhere = dir.filePath(QStringLiteral("none.csv"));
        const QString between = dir.filePath(QStringLiteral("between.csv"));
        if (link == QLatin1String("dangling")) {
            QVERIFY(QFile::link(nowhere, named));
        } else if (link == QLatin1String("chain")) {
            QVERIFY(QFile::link(victim, between));
            QVERIFY(::lchown(QFile::encodeName(between).constData(), 65534, 65534) == 0);
            QVERIFY(QFile::link(between, named));
        } else {
            QVERIFY(QFile::link(victim, named));
            if (link == QLatin1String("other"))
                QVERIFY(::lchown(QFile::encodeName(named).constData(), 65534, 65534) == 0);
        }
        QString told;
        const bool written = ovWriteFileSafely(named, "rows", &told);
        QCOMPARE(written, reason.isEmpty());
        QCOMPARE(told, reason);
        QVERIFY(QFileInfo(named).isSymLink());
        QCOMPARE(contentsOf(victim), QByteArray(written ? "rows" : "private"));
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(
            QDir(dir.path()).entryList(QStringList{QStringLiteral(".velmora-*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // Two people of one household keep one budget and its backups: a backup of the other
    // member of the budget's group is replaced as one's own; one of a user outside that group,
    // or a link, is still refused.
    void householdBackups_data()
    {
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<gid_t>("group");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("replaced");
        // nobody's own group is nogroup; daemon's is daemon.
        QTest::newRow("member of the budget's group") << uid_t(65534) << gid_t(65534) << false << true;
        QTest::newRow("member, file of another group") << uid_t(65534) << gid_t(1) << false << true;
        QTest::newRow("outside the group") << uid_t(1) << gid_t(65534) << false << false;
        QTest::newRow("link of a member") << uid_t(65534) << gid_t(65534) << true << false;
    }
    void householdBackups()
    {
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        QFETCH(bool, link);
        QFETCH(bool, replaced);
        if (::geteuid() != 0)
            QSKIP("only root can make a file of another user");
        QTemporaryDir dir;
        const QString budget = dir.filePath(QStringLiteral("home.vmq"));
        writeBytes(budget, "budget");
        QVERIFY(::chown(QFile::encodeName(budget).constData(), 0, 65534) == 0);
        const QString victim = dir.filePath(QStringLiteral("private"));
        writeBytes(victim, "private");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("backups")));
        const QString target = dir.filePath(QStringLiteral("backups/home.1.backup-1.vmq"));
        if (link)
            QVERIFY(QFile::link(victim, target));
        else
            writeBytes(target, "theirs");
        QVERIFY(::lchown(QFile::encodeName(target).constData(), owner, group) == 0);
        // Without the budget to say whose the folder is, it is another user's file.
        QVERIFY(!ovForeignFileAt(target).isEmpty());
        QCOMPARE(ovForeignFileAt(target, budget).isEmpty(), replaced);
        OvSafeFile file(target);
        file.setNoFollow(true);
        file.setModeOf(budget);
        QCOMPARE(file.open(), replaced);
        if (replaced) {
            file.device().write("copy");
            QVERIFY(file.commit());
            QCOMPARE(contentsOf(target), QByteArray("copy"));
        } else {
            QVERIFY2(
                file.errorReason().contains(link ? QStringLiteral("link") : QStringLiteral("another user")),
                qPrintable(file.errorReason()));
            QCOMPARE(contentsOf(victim), QByteArray("private"));
        }
    }

    // A budget in a folder two people share keeps its group and owner (as root, who may give
    // any), and its mode, so the other person can still open and save it.
    void ownerAndGroupKept_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<int>("mode");
        QTest::newRow("another group, 0660") << false << 0660;
        QTest::newRow("another group, 0640") << false << 0640;
        QTest::newRow("another owner and group, 0600") << true << 0600;
    }
    void ownerAndGroupKept()
    {
        QFETCH(bool, otherOwner);
        QFETCH(int, mode);
        if (::geteuid() != 0)
            QSKIP("only root can give a file to a group it is not in");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.vmq"));
        writeBytes(path, "old");
        const uid_t owner = otherOwner ? 65534 : ::geteuid();
        QVERIFY(::chown(QFile::encodeName(path).constData(), owner, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        QVERIFY(ovWriteFileSafely(path, "new", nullptr));
        struct stat s = {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &s) == 0);
        QCOMPARE(s.st_gid, gid_t(65534));
        QCOMPARE(s.st_uid, owner);
        QCOMPARE(s.st_mode & 07777, mode_t(mode));
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

    // FAT and exFAT have no modes: setting one fails, and the file is written all the same.
    void fileSystemWithoutModes_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("FUSE: ENOSYS") << ENOSYS;
        QTest::newRow("kernel FAT: EPERM") << EPERM;
        QTest::newRow("ENOTSUP") << ENOTSUP;
    }
    void fileSystemWithoutModes()
    {
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stick.vmq"));
        writeBytes(path, "old");
        const QString fresh = dir.filePath(QStringLiteral("backup.vmq"));
        QString reason;
        {
            testsupport::FailedModes noModes(error);
            QVERIFY2(ovWriteFileSafely(path, "new", &reason), qPrintable(reason));
            OvSafeFile copy(fresh);
            copy.setModeOf(path);
            QVERIFY(copy.open());
            copy.device().write("copy");
            QVERIFY2(copy.commit(), qPrintable(copy.errorReason()));
        }
        QCOMPARE(contentsOf(path), QByteArray("new"));
        QCOMPARE(contentsOf(fresh), QByteArray("copy"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"backup.vmq", "stick.vmq"}));
        // Where a real failure to set the mode is no file system's way, it still fails.
        testsupport::FailedModes failing(EIO);
        QVERIFY(!ovWriteFileSafely(path, "newer", &reason));
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

    // A new file written for another (a budget's backup) takes that file's mode and group,
    // not what the umask leaves.
    void modeOfAnotherFile()
    {
        QTemporaryDir dir;
        const QString budget = dir.filePath(QStringLiteral("private.vmq"));
        writeBytes(budget, "budget");
        QVERIFY(::chmod(QFile::encodeName(budget).constData(), 0600) == 0);
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(budget).constData(), 0, 65534) == 0);
        const mode_t mask = ::umask(022);
        const QString backup = dir.filePath(QStringLiteral("private.backup-1.vmq"));
        OvSafeFile copy(backup);
        copy.setModeOf(budget);
        const bool opened = copy.open();
        QCOMPARE(modeOf(copy.temporaryPath()), mode_t(0600));
        copy.device().write("budget");
        const bool committed = copy.commit();
        ::umask(mask);
        QVERIFY(opened && committed);
        QCOMPARE(modeOf(backup), mode_t(0600));
        if (::geteuid() == 0) {
            struct stat s = {};
            QVERIFY(::stat(QFile::encodeName(backup).constData(), &s) == 0);
            QCOMPARE(s.st_gid, gid_t(65534));
        }
    }

    // Where no link may be followed, a link or another user's file at the target is refused
    // with the reason, and the file a link points to is left alone.
    void noFollowRefuses_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        const QString link = QStringLiteral(
            "A link stands at that name. Velmora writes no file through a link it did not make, as it "
            "could lead to any other file.");
        QTest::newRow("link to a private file") << "link" << link;
        QTest::newRow("link to nothing") << "dangling" << link;
        QTest::newRow("file of another user")
            << "other"
            << "A file of another user stands at that name. Velmora does not replace it.";
    }
    void noFollowRefuses()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("home")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("backups")));
        const QString victim = dir.filePath(QStringLiteral("home/private"));
        writeBytes(victim, "private");
        const QString target = dir.filePath(QStringLiteral("backups/budget.1.backup-new.vmq"));
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(victim, target));
        else if (planted == QLatin1String("dangling"))
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("home/none")), target));
        else if (::geteuid() != 0)
            QSKIP("only root can make a file of another user");
        else {
            writeBytes(target, "theirs");
            QVERIFY(::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);
        }
        QVERIFY(!ovForeignFileAt(target).isEmpty());
        OvSafeFile file(target);
        file.setNoFollow(true);
        QVERIFY(!file.open());
        QCOMPARE(file.errorReason(), reason);
        QCOMPARE(contentsOf(victim), QByteArray("private"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("home/none"))));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("backups"))).entryList(QDir::Files | QDir::Hidden).size(),
                 planted == QLatin1String("dangling") ? 0 : 1);
        // The user's own file there is replaced as usual.
        QFile::remove(target);
        writeBytes(target, "own");
        QVERIFY(ovForeignFileAt(target).isEmpty());
        QVERIFY(file.open());
        file.device().write("copy");
        QVERIFY(file.commit());
        QCOMPARE(contentsOf(target), QByteArray("copy"));
    }

    // What killed writes left goes; whatever the writer did not make, and a write still
    // running, stays.
    void leftoverParts()
    {
        QTemporaryDir dir;
        const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
        writeBytes(at(".velmora-ab12cd34.part"), "killed");
        writeBytes(at(".velmora-zz99zz99.part"), "killed too");
        writeBytes(at(".velmora-AB12CD34.part"), "not ours");
        writeBytes(at(".velmora-ab12cd345.part"), "not ours");
        writeBytes(at("budget.vmq"), "budget");
        writeBytes(at("elsewhere"), "private");
        QVERIFY(QFile::link(at("elsewhere"), at(".velmora-link0000.part")));
        if (::geteuid() == 0) {
            writeBytes(at(".velmora-other000.part"), "another user's");
            QVERIFY(::chown(QFile::encodeName(at(".velmora-other000.part")).constData(), 65534, 65534) == 0);
        }
        OvSafeFile running(at("running.vmq"));
        QVERIFY(running.open());
        const QString live = QFileInfo(running.temporaryPath()).fileName();
        QCOMPARE(ovRemoveLeftoverParts(dir.path()), 2);
        QStringList expected = {".velmora-AB12CD34.part",
                                ".velmora-ab12cd345.part",
                                ".velmora-link0000.part",
                                "budget.vmq",
                                "elsewhere",
                                live};
        if (::geteuid() == 0)
            expected << QStringLiteral(".velmora-other000.part");
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        QCOMPARE(contentsOf(at("elsewhere")), QByteArray("private"));
        running.device().write("done");
        QVERIFY(running.commit());
        QCOMPARE(contentsOf(at("running.vmq")), QByteArray("done"));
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

    // A file kept for this run only still has its contents synced, and a failed sync fails
    // it, but its folder is not synced; any other file's folder is.
    void fileForThisRunOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("snapshot.vmq"));
        for (const bool runOnly : {false, true}) {
            const int before = testsupport::folderSyncCount();
            OvSafeFile file(path);
            file.setForThisRunOnly(runOnly);
            QVERIFY(file.open());
            file.device().write("contents");
            QVERIFY(file.commit());
            QCOMPARE(testsupport::folderSyncCount() - before, runOnly ? 0 : 1);
        }
        OvSafeFile failing(path);
        failing.setForThisRunOnly(true);
        QVERIFY(failing.open());
        failing.device().write("other contents");
        {
            testsupport::FailedWrites failed(QFileInfo(dir.path()).canonicalFilePath(), EIO, 0);
            QVERIFY(!failing.commit());
        }
        QCOMPARE(
            failing.errorReason(),
            QStringLiteral(
                "The disk reported an input/output error: it may be failing or have been disconnected."));
        QCOMPARE(contentsOf(path), QByteArray("contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"snapshot.vmq"});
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
