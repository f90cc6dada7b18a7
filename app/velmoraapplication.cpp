#include "app/velmoraapplication.h"

#ifdef Q_OS_UNIX
#include <csignal>
#endif

#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/mainwindow.h"
#include "foundation/ovrefusalbox.h"
#include "import/statementkinds.h"

#include <QFileOpenEvent>

VelmoraApplication::VelmoraApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
#ifdef Q_OS_UNIX
    // A write past a file-size limit (set by some logins and sandboxes) would end the
    // program with its unsaved changes; ignored, the write fails like one to a full disk,
    // and the command reports it.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void VelmoraApplication::postQif(const QString& path)
{
    post(CommandBlock::Qif, path);
}

void VelmoraApplication::postOfx(const QString& path)
{
    post(CommandBlock::Ofx, path);
}

void VelmoraApplication::postCsv(const QString& path)
{
    post(CommandBlock::Csv, path);
}

void VelmoraApplication::postQzv(const QString& path)
{
    post(CommandBlock::Qzv, path);
}

// A file the hand-over cannot carry is refused in a box, before anything is imported; the
// main window is its parent when there is one.
void VelmoraApplication::post(qint32 command, const QString& path)
{
    QString refusal;
    if (!CommandBlock::post(command, path, &refusal) && !refusal.isEmpty())
        ovShowRefusal(gMainWindow, {tr("Problem Importing File"), refusal});
}

bool VelmoraApplication::postByType(int fileType, const QString& path)
{
    if (fileType == FileTypeQzv) {
        postQzv(path);
        return true;
    }
    // A statement's file type is the command of its kind.
    if (const StatementKind* kind = statementKindOfCommand(fileType)) {
        post(kind->command, path);
        return true;
    }
    return false;
}

bool VelmoraApplication::event(QEvent* e)
{
    if (e->type() != QEvent::FileOpen)
        return QApplication::event(e);

    const QString path = static_cast<QFileOpenEvent*>(e)->file();
    const int type = fileTypeOf(path);
    if (type == FileTypeData) {
        if (gMainWindow)
            mainWindow()->openFileWithPrompt(path);
    } else {
        postByType(type, path);
    }
    return true;
}
