/*
 * Looks up the kinds of statement the program reads, by suffix, file path or command, first in the
 * compiled table and then among kinds a test has planted. Each wrapper brings its reader to the
 * one signature the table holds. A PlantedStatementKind adds its kind to a shared list for its
 * lifetime, and stops the program with a fatal error if an existing kind already has its command
 * or one of its suffixes.
 */
#include "import/statementkinds.h"

#include "import/csvreader.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"

#include <QFileInfo>

namespace {

// The kinds tests planted, in the order planted.
QList<const StatementKind*>& plantedKinds()
{
    // One list for the process, made on first use; it holds pointers, so each planted kind must
    // outlive its entry.
    static QList<const StatementKind*> planted;
    return planted;
}

bool names(const StatementKind& kind, const QString& lowerSuffix)
{
    // A row listing one suffix leaves the second null, which is skipped; the comparison is exact,
    // so the caller lowers the suffix first.
    for (const char* own : kind.suffixes)
        if (own && QLatin1String(own) == lowerSuffix)
            return true;
    return false;
}

} // namespace

XImportList readQifStatement(const QString& path, bool dayFirst, StatementSkips* skips,
                             StatementOutline* outline, const StatementHistory*)
{
    return readQifFile(path, dayFirst, skips, outline);
}

XImportList readOfxStatement(const QString& path, bool, StatementSkips* skips, StatementOutline* outline,
                             const StatementHistory* history)
{
    return readOfxFile(path, skips, outline, history);
}

XImportList readCsvStatement(const QString& path, bool dayFirst, StatementSkips* skips,
                             StatementOutline* outline, const StatementHistory* history)
{
    return readCsvFile(path, dayFirst, skips, outline, history);
}

QList<const StatementKind*> statementKinds()
{
    QList<const StatementKind*> kinds;
    for (const StatementKind& kind : kStatementKinds)
        kinds.append(&kind);
    return kinds + plantedKinds();
}

const StatementKind* statementKindOfSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return nullptr;
    // Example: "QFX" lowers to "qfx" and finds the OFX row.
    const QString lower = suffix.toLower();
    for (const StatementKind& kind : kStatementKinds)
        if (names(kind, lower))
            return &kind;
    for (const StatementKind* kind : plantedKinds())
        if (names(*kind, lower))
            return kind;
    return nullptr;
}

const StatementKind* statementKindOfPath(const QString& path)
{
    // Only the file name is split, so a dot in a folder name counts for nothing: "x.tar.CSV" gives
    // csv, and "name." gives an empty suffix and null.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? nullptr : statementKindOfSuffix(name.mid(dot + 1));
}

const StatementKind* statementKindOfCommand(qint32 command)
{
    for (const StatementKind& kind : kStatementKinds)
        if (kind.command == command)
            return &kind;
    for (const StatementKind* kind : plantedKinds())
        if (kind->command == command)
            return kind;
    return nullptr;
}

PlantedStatementKind::PlantedStatementKind(const StatementKind& kind)
    : planted(&kind)
{
    // A planted kind that took a number or a suffix already taken would test another road
    // than a new row of the table.
    bool taken = kind.command <= 0 || statementKindOfCommand(kind.command);
    // Each suffix is looked up through both the table and the planted list, in any case.
    for (const char* suffix : kind.suffixes)
        taken = taken || (suffix && statementKindOfSuffix(QString::fromLatin1(suffix)));
    if (taken)
        qFatal("A planted kind of statement takes a command or a suffix of another kind");
    plantedKinds().append(planted);
}

PlantedStatementKind::~PlantedStatementKind()
{
    // Removes only the first entry with this pointer.
    plantedKinds().removeOne(planted);
}
