#include "import/importfile.h"

#include "shell/mainwindowface.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const char* const importDirKey = "XImport.Dir";

// The kind is the name's last suffix in lower case; nothing inside the file is looked at.
bool isImportableKind(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString kind = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return kind == QLatin1String("csv") || kind == QLatin1String("qif") || kind == QLatin1String("qfx")
           || kind == QLatin1String("ofx");
}

} // namespace

void importFile(const QString& givenPath)
{
    MainWindowFace* window = gMainWindow;
    VelmoraData& document = window->document;

    if (document.accounts.count(false) == 0) {
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             QObject::tr("You cannot import transactions into a Velmora data file with "
                                         "no Accounts. Open a file that contains Accounts, or add at "
                                         "least one Account to this file and import the file again."));
        return;
    }

    QString path = givenPath;
    if (path.isEmpty()) {
        const QString startDir =
            document.settings.value(SettingsScope::Application, importDirKey, QString()).toString();
        path = QFileDialog::getOpenFileName(window, QObject::tr("Import Data"), startDir,
                                            QObject::tr("Importable Files (*.csv *.qif *.ofx *.qfx)"));
        if (path.isEmpty())
            return;
    }

    if (!isImportableKind(path)) {
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             QObject::tr("Bad file type. You can only import CSV, QIF, OFX or QFX files."));
        return;
    }

    // Remembered before anything else is asked, so the folder stays when the user cancels.
    document.settings.setValue(SettingsScope::Application, importDirKey,
                               QFileInfo(path).absoluteDir().absolutePath());

    // Reading statements and matching them come with the import itself; until then the
    // user is told plainly which file would be imported and that nothing was changed.
    QMessageBox::information(window, QObject::tr("Importing File"),
                             QObject::tr("Reading statement files is not available yet. Nothing was "
                                         "imported from \"%1\".")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}
