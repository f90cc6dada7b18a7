#ifndef FILETYPEOF_H
#define FILETYPEOF_H

#include "import/statementkinds.h"

#include <QString>

// The kinds of file the program is handed on its command line or by the desktop. A
// statement's is the command of its kind in the table of statement kinds
// (import/statementkinds.h), which names the three below and every other kind.
enum FileType : int {
    FileTypeData = 0, // a data file: suffix "vmq" and the magic number
    FileTypeQif = statementCommandOf("qif"),
    FileTypeOfx = statementCommandOf("ofx"), // "ofx" or "qfx"
    FileTypeCsv = statementCommandOf("csv"),
    FileTypeQzv = 4,
    FileTypeMissing = 5,   // nothing exists at the path
    FileTypeUnknown = 6,   // anything else, a folder, FIFO or device included
    FileTypeUnreadable = 7 // a data file by its name that cannot be read (an I/O error, no access)
};

// True when no kind of statement takes the number of a file of another sort.
constexpr bool statementCommandsFree()
{
    for (const StatementKind& kind : kStatementKinds)
        for (const int other :
             {FileTypeData, FileTypeQzv, FileTypeMissing, FileTypeUnknown, FileTypeUnreadable})
            if (kind.command == other)
                return false;
    return true;
}
static_assert(statementCommandsFree(), "a kind of statement takes the number of a file of another sort in "
                                       "fileTypeOf; give it the next number above FileTypeUnreadable");

// Classifies a path by its suffix, compared without regard to case, and a data file also
// by the first four bytes of its content: a statement by the table of statement kinds. Anything
// but a regular file is of no known kind, and is never opened.
int fileTypeOf(const QString& path);

// Why the file at the path cannot be read, in the user's words with the system's reason;
// empty when it reads.
QString fileReadProblem(const QString& path);

#endif // FILETYPEOF_H
