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

#include <new>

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

XImportList readStatement(const QString& path, const QString& kind, bool dayFirst, StatementSkips* skips)
{
    if (kind == QLatin1String("csv"))
        return readCsvFile(path, dayFirst, skips);
    if (kind == QLatin1String("qif"))
        return readQifFile(path, dayFirst, skips);
    return readOfxFile(path, skips);
}

// What the reader left out, a line for each reason; with dateOption, a word on the day-first
// option when dates could not be read. Empty when nothing was left out.
QString leftOutText(const StatementSkips& skips, bool dateOption)
{
    if (skips.total() == 0)
        return QString();
    QString text = skips.total() == 1
                       ? QObject::tr("1 line of the statement was not imported:")
                       : QObject::tr("%1 lines of the statement were not imported:").arg(skips.total());
    const auto reason = [&text](int count, const QString& why) {
        if (count > 0)
            text += QStringLiteral("\n\u2013 ") + why.arg(count);
    };
    reason(skips.noDate, QObject::tr("%1 without a date that could be read"));
    reason(skips.outlyingDate, QObject::tr("%1 dated before 1950 or more than a year from today"));
    reason(skips.badAmount, QObject::tr("%1 whose amount could not be read"));
    if (dateOption && skips.noDate > 0)
        text +=
            QStringLiteral("\n\n")
            + QObject::tr("If the statement writes its dates day first (31/01/2024), import it again with "
                          "\"Use dd/mm/yyyy Date Format\" ticked.");
    return text;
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
        const bool dayFirst = dialog.checkboxReverseDates->isChecked();
        StatementSkips skips;
        items = readStatement(path, kind, dayFirst, &skips);
        // Only the CSV and QIF readers take the option.
        const QString leftOut =
            leftOutText(skips, !dayFirst && kind != QLatin1String("qfx") && kind != QLatin1String("ofx"));
        if (items.isEmpty()) {
            QString text = QObject::tr("No valid transactions in File \"%1.\"")
                               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
            if (!leftOut.isEmpty())
                text += QStringLiteral("\n\n") + leftOut;
            QMessageBox::information(window, QObject::tr("Importing File"), text, QMessageBox::Ok);
            return;
        }
        processImport(items, dialog);
        if (!leftOut.isEmpty())
            QMessageBox::information(window, QObject::tr("Importing File"), leftOut, QMessageBox::Ok);
    } catch (const QString& message) {
        // A malformed file or a failed lookup: the user is told, and the file stays.
        QMessageBox::warning(window, QObject::tr("Problem Importing File"), message, QMessageBox::Ok);
        return;
    } catch (const std::bad_alloc&) {
        // Left to the start-up handler, this would end the program and lose unsaved work.
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             QObject::tr("There is not enough memory to import \"%1\".")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                             QMessageBox::Ok);
        return;
    }

    if (dialog.checkboxDeleteFile->isChecked())
        removeStatementFile(path);
}
