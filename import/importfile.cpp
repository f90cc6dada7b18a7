#include "import/importfile.h"

#include "import/csvreader.h"
#include "import/importmatch.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"
#include "import/ximportdialog.h"
#include "shell/filedialogfolder.h"
#include "shell/mainwindowface.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

const char* const importDirKey = "XImport.Dir";

// The kind is the name's last suffix in lower case; nothing inside the file is looked at.
QString kindOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isImportableKind(const QString& kind)
{
    return kind == QLatin1String("csv") || kind == QLatin1String("qif") || kind == QLatin1String("qfx")
           || kind == QLatin1String("ofx");
}

XImportList readStatement(const QString& path, const QString& kind, bool dayFirst)
{
    if (kind == QLatin1String("csv"))
        return readCsvFile(path, dayFirst);
    if (kind == QLatin1String("qif"))
        return readQifFile(path, dayFirst);
    return readOfxFile(path);
}

// A posted path may name anything; only a plain file of its own is removed, never what a
// link points at, a folder or a device.
void removeStatementFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink() && info.isFile())
        QFile::remove(path);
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
        const QString startDir = fileDialogFolder(
            document.settings.value(SettingsScope::Application, importDirKey, QString()).toString());
        path = QFileDialog::getOpenFileName(window, QObject::tr("Import Data"), startDir,
                                            QObject::tr("Importable Files (*.csv *.qif *.ofx *.qfx)"));
        if (path.isEmpty())
            return;
    }

    const QString kind = kindOf(path);
    if (!isImportableKind(kind)) {
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             QObject::tr("Bad file type. You can only import CSV, QIF, OFX or QFX files."));
        return;
    }

    // Remembered before anything else is asked, so the folder stays when the user cancels.
    document.settings.setValue(SettingsScope::Application, importDirKey,
                               QFileInfo(path).absoluteDir().absolutePath());

    XImportDialog dialog(window);
    if (dialog.exec() != QDialog::Accepted)
        return;

    XImportList items;
    try {
        items = readStatement(path, kind, dialog.checkboxReverseDates->isChecked());
        // A record without a date cannot be placed among the account's transactions.
        items.removeIf([](const XImportItem& item) { return !item.date.isValid(); });
        if (items.isEmpty()) {
            QMessageBox::information(window, QObject::tr("Importing File"),
                                     QObject::tr("No valid transactions in File \"%1.\"")
                                         .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                                     QMessageBox::Ok);
            return;
        }
        processImport(items, dialog);
    } catch (const QString& message) {
        // A malformed file or a failed lookup: the user is told, and the file stays.
        QMessageBox::warning(window, QObject::tr("Problem Importing File"), message, QMessageBox::Ok);
        return;
    }

    if (dialog.checkboxDeleteFile->isChecked())
        removeStatementFile(path);
}
