#ifndef IMPORTFILE_H
#define IMPORTFILE_H

#include <QString>

// The one entry point of the statement import. An empty path asks the user for a
// statement file; any other text is taken as the file to import. It reports every problem
// to the user itself and throws nothing.
void importFile(const QString& path);

#endif // IMPORTFILE_H
