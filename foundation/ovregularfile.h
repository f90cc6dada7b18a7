#ifndef OVREGULARFILE_H
#define OVREGULARFILE_H

#include <QFile>
#include <QIODevice>
#include <QString>

// What opening a path as a regular file for reading gave.
enum class OvRegularFile { Opened, Unreadable, NotRegular };

// Opens the path for reading only when what it names is a regular file, and never waits:
// a FIFO put in the file's place after a look at the path would otherwise wait for a writer
// for ever. The check is made on the open handle, so what was checked is what is read.
OvRegularFile ovOpenRegularFile(const QString& path, QFile& file);

// Creates a new file at the path for writing, readable and writable by the owner alone from
// the moment it exists, whatever the process's umask; never opens a file that is already
// there, nor follows a link in its place. False when it cannot be made.
bool ovCreateOwnerOnlyFile(const QString& path, QFile& file);

// What copying one device into another to its end gave: a failed read and a failed write
// are told apart, as they point at different files.
enum class OvCopyResult { Done, ReadFailed, WriteFailed };

// Copies what is left to read of from into to, in large blocks; flushing is the caller's.
OvCopyResult ovCopyAll(QIODevice& from, QIODevice& to);

#endif // OVREGULARFILE_H
