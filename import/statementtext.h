#ifndef STATEMENTTEXT_H
#define STATEMENTTEXT_H

#include <QByteArray>
#include <QString>

// Text of a statement file as the readers see it: a byte-order mark names its Unicode
// encoding (UTF-8, UTF-16 or UTF-32, either byte order) and is dropped; without one the
// bytes are UTF-8 when they are valid UTF-8 and Windows-1252 otherwise.
QString decodeStatementText(const QByteArray& bytes);

// The bytes of Windows-1252 text as Unicode (the five unassigned bytes map to the C1
// controls of the same number, as web browsers read them).
QString decodeWindows1252(const QByteArray& bytes);

// The text with "&amp;", "&apos;", "&quot;", "&lt;" and "&gt;" decoded, case-sensitively
// and in this order (so "&amp;lt;" ends as "<").
QString decodeEntities(const QString& text);

// All bytes of the file; false when it cannot be opened for reading.
bool readStatementBytes(const QString& path, QByteArray* bytes);

#endif // STATEMENTTEXT_H
