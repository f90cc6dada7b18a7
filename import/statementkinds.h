#ifndef STATEMENTKINDS_H
#define STATEMENTKINDS_H

#include "import/importtexts.h"
#include "import/statementevidence.h"
#include "import/ximportitem.h"

#include <QList>
#include <QString>

#include <array>
#include <string_view>

// What reads one kind of statement: the file at path turned into records, in the order of
// day and month asked for where the kind's dates leave it open, with what was left out
// counted in skips, the file's outline and the account's earlier imports (history) as the
// kind's reader takes them. Refusals are thrown as an OvRefusal with their message.
using StatementReader = XImportList (*)(const QString& path, bool dayFirst, StatementSkips* skips,
                                        StatementOutline* outline, const StatementHistory* history);

// One kind of statement the program imports. A file is of the kind when the last suffix of
// its name (after its last full stop) is one of the kind's, compared without regard to
// case; nothing inside the file is looked at. The command is the kind's number in the
// command block, by which a second start hands such a file to the running program, and the
// number fileTypeOf gives a file of the kind.
struct StatementKind
{
    // In lower case; a null one ends the list.
    std::array<const char*, 2> suffixes;
    StatementReader read;
    qint32 command;
    // What the reader looks for, told of a file of the kind in which it found nothing.
    const char* nothingFound;
};

// The readers of the table's kinds, each over its reader of csvreader.h, ofxreader.h or
// qifreader.h; what a reader does not take (the OFX reader's order of day and month, the
// QIF reader's history) is not passed on.
XImportList readQifStatement(const QString& path, bool dayFirst, StatementSkips* skips,
                             StatementOutline* outline, const StatementHistory* history);
XImportList readOfxStatement(const QString& path, bool dayFirst, StatementSkips* skips,
                             StatementOutline* outline, const StatementHistory* history);
XImportList readCsvStatement(const QString& path, bool dayFirst, StatementSkips* skips,
                             StatementOutline* outline, const StatementHistory* history);

// Every kind of statement the program reads, one row each: the one table that the import,
// the start-up, the desktop's file-open events and the command block read. A new kind is a
// row here and its reader. Its command is a number of its own above 0 that no file of
// another sort takes in fileTypeOf (4 is the "QZV" file, which nothing reads, and 5 to 7
// are no statement): the next one free is 8. app/filetypeof.h holds it to that when it
// compiles.
inline constexpr StatementKind kStatementKinds[] = {
    {{"qif"}, &readQifStatement, 1, importtexts::velmoraFoundNoRecordDate},
    {{"ofx", "qfx"}, &readOfxStatement, 2, importtexts::velmoraFoundNoTransactionNo},
    {{"csv"}, &readCsvStatement, 3, importtexts::velmoraFoundNoLineDate},
};

// The command of the table's kind that a lower-case suffix names; 0 when none does. For the
// names that the command block and fileTypeOf give the table's commands.
constexpr qint32 statementCommandOf(std::string_view suffix)
{
    for (const StatementKind& kind : kStatementKinds)
        for (const char* own : kind.suffixes)
            if (own && std::string_view(own) == suffix)
                return kind.command;
    return 0;
}

// True when every command of the table is above 0 and its own, and no suffix names two kinds.
constexpr bool statementKindsApart()
{
    constexpr size_t count = sizeof kStatementKinds / sizeof kStatementKinds[0];
    for (size_t i = 0; i < count; ++i) {
        if (kStatementKinds[i].command <= 0 || !kStatementKinds[i].suffixes[0])
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (kStatementKinds[j].command == kStatementKinds[i].command)
                return false;
            for (const char* suffix : kStatementKinds[i].suffixes)
                for (const char* other : kStatementKinds[j].suffixes)
                    if (suffix && other && std::string_view(suffix) == std::string_view(other))
                        return false;
        }
    }
    return true;
}
static_assert(statementKindsApart(), "each kind of statement needs a command and suffixes of its own");

// The kinds the program reads: the table's rows, then those a test planted.
QList<const StatementKind*> statementKinds();

// The kind whose suffix this is (any case); null when none.
const StatementKind* statementKindOfSuffix(const QString& suffix);
// The kind of the file by the last suffix of its name; null when it has none of a kind's.
const StatementKind* statementKindOfPath(const QString& path);
// The kind handed over under this command; null for a command of no statement kind.
const StatementKind* statementKindOfCommand(qint32 command);

// For tests: a kind the program does not have, read through the lookups above while the
// object lives, after the table's rows, so that the whole road of a new kind (its suffix,
// its hand-over, its reader) can be driven. Plant it before the main window is made and
// let it go after the window is gone: the lookups are not guarded for another thread.
class PlantedStatementKind
{
public:
    explicit PlantedStatementKind(const StatementKind& kind);
    ~PlantedStatementKind();
    PlantedStatementKind(const PlantedStatementKind&) = delete;
    PlantedStatementKind& operator=(const PlantedStatementKind&) = delete;

private:
    const StatementKind* planted;
};

#endif // STATEMENTKINDS_H
