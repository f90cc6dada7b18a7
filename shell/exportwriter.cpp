#include "shell/exportwriter.h"

#include "foundation/ovsafefile.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "shell/mainwindowface.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ExportWriter", text);
}

bool startsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// The field as a cell shows it: a text guarded, an amount as the money formatter wrote it.
QString fieldText(const ExportWriter::Cell& cell)
{
    return cell.kind == ExportWriter::Kind::Money ? cell.text : ExportWriter::guarded(cell.text);
}

void showWriteFailure(QWidget* parent, const QString& path, const QString& reason)
{
    QString text = tr("The file \"%1\" could not be written.")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    text += QLatin1Char(' ')
            + tr("Nothing was exported, and an earlier file of that name is unchanged. Make room on the "
                 "disk or choose another folder, and export again.");
    // The path is the user's and shows as written, never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Export to File"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ExportWriter::addTexts(const QStringList& texts)
{
    QList<Cell> cells;
    cells.reserve(texts.size());
    for (const QString& t : texts)
        cells.append(text(t));
    rows.append(cells);
}

QString ExportWriter::guarded(const QString& text)
{
    return startsLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

QString ExportWriter::csvText() const
{
    QString out;
    for (const QList<Cell>& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            out += QLatin1Char('"')
                   + QString(fieldText(row.at(i))).replace(QLatin1Char('"'), QLatin1Char('\''))
                   + QLatin1Char('"');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString ExportWriter::clipboardText() const
{
    QString out;
    for (const QList<Cell>& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += QLatin1Char('\t');
            QString field = fieldText(row.at(i));
            for (QChar& c : field) {
                if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                    c = QLatin1Char(' ');
            }
            out += field;
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void ExportWriter::copyToClipboard() const
{
    QApplication::clipboard()->setText(clipboardText(), QClipboard::Clipboard);
}

QString ExportWriter::nameFilter()
{
    return tr("CSV Text (*.csv)");
}

bool ExportWriter::exportCsv(QWidget* parent, const QString& settingsClass, const QString& baseName,
                             const std::function<void(ExportWriter&)>& fill)
{
    VelmoraSettings& settings = document().settings;
    const QString dirKey = QStringLiteral("Default.ExportDir");
    const QString fileKey = settingsClass + QStringLiteral(".ExportFileName");
    const QString exportDir = settings.value(SettingsScope::Application, dirKey, QString()).toString();
    // An empty stored start is no place to start from, nor is an empty export folder.
    QString start = settings.value(SettingsScope::Application, fileKey).toString();
    if (start.isEmpty())
        start = fileDialogFolder(exportDir) + QLatin1Char('/') + baseName + suffix();
    const QString path =
        QFileDialog::getSaveFileName(parent, tr("Open File for Export"), start, nameFilter());
    if (path.isEmpty())
        return false;
    ExportWriter writer;
    fill(writer);
    QString reason;
    if (!ovWriteFileSafely(path, writer.csvText().toUtf8(), &reason)) {
        showWriteFailure(parent, path, reason);
        return false;
    }
    const QString directory = QFileInfo(path).absoluteDir().absolutePath();
    settings.setValue(SettingsScope::Application, dirKey, directory);
    settings.setValue(SettingsScope::Application, fileKey, directory);
    return true;
}
