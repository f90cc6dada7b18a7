#ifndef SAFEWRITETABLE_H
#define SAFEWRITETABLE_H

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/ovsafefile.h"

// One table for every writer that goes through OvSafeFile: each row fails one step of the
// write with one errno, through the writer's test seam, and the runner holds the writer to
// what a failed write must leave. A test's _data() function calls addSafeWriteColumns once and
// addSafeWriteRows for each of its writers; the test function runs its row's writer through
// expectFailedSafeWrite. It needs no widgets, so windowless tests use it too.
namespace testsupport {

// What a writer that was made to fail came to, as the user met it.
struct SafeWriteOutcome
{
    // The writer said it wrote: its result, a success it showed, a flag it cleared.
    bool claimedSuccess = false;
    // What the user was told: the texts of the boxes shown, or the message handed back.
    QStringList told;
};

// Every file below the folders, hidden ones too, by path: its bytes.
inline QMap<QString, QByteArray> safeWriteFolderContents(const QStringList& folders)
{
    QMap<QString, QByteArray> contents;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            contents.insert(path,
                            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
        }
    }
    return contents;
}

// The failure is on for as long as the object lives.
class SafeWriteFailure
{
public:
    SafeWriteFailure(OvWriteStep step, int error) { ovFailSafeWritesAt(step, error); }
    ~SafeWriteFailure() { ovFailSafeWritesAt(OvWriteStep::Open, 0); }
    SafeWriteFailure(const SafeWriteFailure&) = delete;
    SafeWriteFailure& operator=(const SafeWriteFailure&) = delete;
};

// What the writer says for the errno, in the user's words: the reason a box must show.
inline QString safeWriteReason(int error)
{
    SafeWriteFailure failure(OvWriteStep::Open, error);
    OvSafeFile probe(QDir::tempPath() + QStringLiteral("/safe-write-reason-probe"));
    probe.open();
    return probe.errorReason();
}

// The steps of a write and the failures of a disk the tables try at each of them.
inline std::vector<std::pair<const char*, OvWriteStep>> safeWriteSteps()
{
    return {{"open", OvWriteStep::Open},
            {"write", OvWriteStep::Write},
            {"sync", OvWriteStep::Sync},
            {"close", OvWriteStep::Close},
            {"rename", OvWriteStep::Rename}};
}
inline std::vector<std::pair<const char*, int>> safeWriteErrors()
{
    return {{"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}};
}

// The columns of a safe-write table; call once at the top of the _data() function.
inline void addSafeWriteColumns()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
}

// A row for each step and errno, named "<writer>: <step> <errno>"; "writer" lets one test
// function drive several writers.
inline void addSafeWriteRows(const QString& writer)
{
    for (const auto& [stepName, step] : safeWriteSteps())
        for (const auto& [errorName, error] : safeWriteErrors())
            QTest::addRow("%s: %s %s", qPrintable(writer), stepName, errorName)
                << writer << int(step) << error;
}

// Runs the writer of the current row with its failure on, then checks: every file below the
// folders holds what it held (the old contents intact, nothing left behind, nothing gone),
// the user was told why in the writer's words, and no success was claimed. The folders are
// those the writer writes into: the target's, and any others it touches (backups).
inline void expectFailedSafeWrite(const QStringList& folders, const std::function<SafeWriteOutcome()>& write)
{
    QFETCH(int, step);
    QFETCH(int, error);
    const QString reason = safeWriteReason(error);
    QVERIFY(!reason.isEmpty());
    const QMap<QString, QByteArray> before = safeWriteFolderContents(folders);
    SafeWriteOutcome outcome;
    {
        SafeWriteFailure failure(OvWriteStep(step), error);
        outcome = write();
    }
    const QString told = outcome.told.join(QLatin1Char('\n'));
    QVERIFY2(!outcome.claimedSuccess, qPrintable(QStringLiteral("success was claimed; told: ") + told));
    QVERIFY2(told.contains(reason), qPrintable(QStringLiteral("told: \"%1\", not \"%2\"").arg(told, reason)));
    const QMap<QString, QByteArray> after = safeWriteFolderContents(folders);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
}

} // namespace testsupport

#endif // SAFEWRITETABLE_H
