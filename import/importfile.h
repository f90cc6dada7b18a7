#ifndef IMPORTFILE_H
#define IMPORTFILE_H

#include <QString>

#include <functional>

// The one entry point of the statement import. An empty path asks the user for a
// statement file; any other text is taken as the file to import. It reports every problem
// to the user itself and throws nothing. Once the import is settled and about to change the
// budget, ready is asked whether it may go on (the caller takes its checkpoint there); false
// ends it with nothing changed. A try that changes nothing (the same file again, a
// cancelled question, a refused file) never asks it, so the checkpoint stays the one from
// before the last import that changed the budget.
void importFile(const QString& path, const std::function<bool()>& ready = {});

#endif // IMPORTFILE_H
