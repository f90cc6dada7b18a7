#ifndef FILETYPEOF_H
#define FILETYPEOF_H

#include <QString>

// The kinds of file the program is handed on its command line or by the desktop.
enum FileType : int {
    FileTypeData = 0, // a data file: suffix "vmq" and the magic number
    FileTypeQif = 1,
    FileTypeOfx = 2, // "ofx" or "qfx"
    FileTypeCsv = 3,
    FileTypeQzv = 4,
    FileTypeMissing = 5,   // nothing exists at the path
    FileTypeUnknown = 6,   // anything else, a folder, FIFO or device included
    FileTypeUnreadable = 7 // a data file by its name that cannot be read (an I/O error, no access)
};

// Classifies a path by its suffix, compared in upper case, and a data file also by the
// first four bytes of its content. Anything but a regular file is of no known kind, and is
// never opened.
int fileTypeOf(const QString& path);

// Why the file at the path cannot be read, in the user's words with the system's reason;
// empty when it reads.
QString fileReadProblem(const QString& path);

#endif // FILETYPEOF_H
