#ifndef OVREGULARFILE_H
#define OVREGULARFILE_H

#include <QFile>
#include <QString>

// What opening a path as a regular file for reading gave.
enum class OvRegularFile { Opened, Unreadable, NotRegular };

// Opens the path for reading only when what it names is a regular file, and never waits:
// a FIFO put in the file's place after a look at the path would otherwise wait for a writer
// for ever. The check is made on the open handle, so what was checked is what is read.
OvRegularFile ovOpenRegularFile(const QString& path, QFile& file);

#endif // OVREGULARFILE_H
