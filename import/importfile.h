#pragma once

#include <QString>

// The one entry point of the statement import. An empty path asks the user for a
// statement file; any other text is taken as the file to import.
void importFile(const QString& path);
