/*
 * Picks a file dialog's start by trying each source in turn and moving on whenever a source gives
 * an empty answer.
 */
#include "shell/filedialogfolder.h"

#include "shell/mainwindowface.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString fileDialogFolder(const QString& remembered)
{
    if (!remembered.isEmpty())
        return remembered;
    // This is empty without a main window or while the budget has no data file, so the search goes
    // on to the documents folder.
    const QString budget = gMainWindow ? gMainWindow->currentPath() : QString();
    if (!budget.isEmpty())
        return QFileInfo(budget).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
