#ifndef FILEDIALOGFOLDER_H
#define FILEDIALOGFOLDER_H

#include <QString>

// Where a file dialog starts: the folder (or file) its command remembers, when it has one;
// else the folder of the budget open in the main window; else the user's documents folder,
// or the home folder where there is none. A dialog given no start opens wherever the
// program happened to be started, or where some other dialog was last.
QString fileDialogFolder(const QString& remembered = QString());

#endif // FILEDIALOGFOLDER_H
