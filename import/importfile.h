#ifndef IMPORTFILE_H
#define IMPORTFILE_H

#include <QString>

#include <functional>

// The one entry point of the statement import. An empty path asks the user for a
// statement file; any other text is taken as the file to import. It reports every problem
// to the user itself and throws nothing. Once the file is known, ready is asked whether the
// import may go on (the caller takes its checkpoint there); false ends it.
void importFile(const QString& path, const std::function<bool()>& ready = {});

#endif // IMPORTFILE_H
