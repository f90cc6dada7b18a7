#include "shell/reportframe.h"

#include "foundation/ovmoney.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "shell/mainwindowface.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>

#include "foundation/ovdate.h"

namespace ReportFrame {

namespace {

VelmoraSettings& settings()
{
    return document().settings;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ReportFrame", text);
}

} // namespace

void letterPage(OvFormWeaver::PageInfo& pageInfo)
{
    pageInfo.form = QStringLiteral(":/Forms/letter.svg");
}

int pageCount(int rows, int dataRowsPerPage)
{
    if (rows <= 0 || dataRowsPerPage <= 0)
        return 1;
    return (rows + dataRowsPerPage - 1) / dataRowsPerPage;
}

void answerRect(OvFormWeaver::RectInfo& rectInfo, const QString& title, int tableRows,
                const QList<int>& columnWidths)
{
    rectInfo.type = OvFormWeaver::TypeNone;
    rectInfo.flags = 0;
    rectInfo.fontFamily = SettingsKeys::value(settings(), SettingsKeys::ReportFont).toString();
    switch (rectInfo.rectIndex) {
    case 1:
        rectInfo.type = OvFormWeaver::TypeText;
        rectInfo.text = title;
        rectInfo.flags = OvFormWeaver::Bold | OvFormWeaver::AlignHCenter;
        break;
    case 2:
        rectInfo.type = OvFormWeaver::TypeTable;
        rectInfo.flags = OvFormWeaver::VerticalLines | OvFormWeaver::HorizontalLines;
        rectInfo.textColor = QColor(Qt::black);
        rectInfo.fillColor = QColor();
        rectInfo.lineWidth = 0;
        rectInfo.rows = tableRows;
        rectInfo.columnWidths = columnWidths;
        break;
    case 3:
        answerFooter(rectInfo);
        break;
    default:
        break;
    }
}

void answerFooter(OvFormWeaver::RectInfo& rectInfo)
{
    rectInfo.type = OvFormWeaver::TypeText;
    rectInfo.text =
        tr("Page %1, %2").arg(rectInfo.page).arg(QLocale().toString(ovToday(), QLocale::ShortFormat));
    rectInfo.flags = OvFormWeaver::AlignRight;
}

void headerCell(OvFormWeaver::RectInfo& cell, const QString& text, int flags)
{
    cell.type = OvFormWeaver::TypeText;
    cell.textColor = QColor(Qt::black);
    cell.fillColor = QColor(Qt::lightGray);
    cell.text = text;
    cell.flags = flags;
}

int dataRowOf(const OvFormWeaver::RectInfo& cell, int dataRowsPerPage, int rowCount)
{
    if (cell.row <= 1)
        return -1;
    const int row = (cell.page - 1) * dataRowsPerPage + (cell.row - 2);
    return row >= 0 && row < rowCount ? row : -1;
}

void textCell(OvFormWeaver::RectInfo& cell, const QString& text)
{
    cell.type = OvFormWeaver::TypeText;
    cell.fillColor = QColor(Qt::white);
    cell.textColor = QColor(Qt::black);
    cell.flags = OvFormWeaver::AlignLeft | OvFormWeaver::Elide;
    cell.text = text;
}

void moneyCell(OvFormWeaver::RectInfo& cell, const QString& amountText)
{
    cell.type = OvFormWeaver::TypeText;
    cell.fillColor = QColor(Qt::white);
    cell.textColor = QColor(Qt::black);
    cell.flags = OvFormWeaver::AlignRight;
    cell.text = amountText;
}

QString money(qint64 hundredths)
{
    return OvMoney(hundredths).formatMoney(Separators);
}

QList<int> nameFirstWidths(int columns)
{
    QList<int> widths;
    if (columns <= 0)
        return widths;
    widths.append((11 - columns) * 25);
    for (int i = 1; i < columns; ++i)
        widths.append(25);
    return widths;
}

QString csvLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (QString field : fields)
        quoted.append(QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1Char('\''))
                      + QLatin1Char('"'));
    return quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString tabLine(const QStringList& fields)
{
    return fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

void copyText(const QString& text)
{
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool writeTextFile(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void showExportFailure(QWidget* parent, const QString& path)
{
    QMessageBox::warning(parent, tr("Export to File"),
                         tr("The file \"%1\" could not be written. Nothing was exported.")
                             .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

bool exportCsv(QWidget* parent, const QString& settingsClass, const QString& defaultFileName,
               const std::function<QString()>& text)
{
    const QString dirKey = QStringLiteral("Default.ExportDir");
    const QString fileKey = settingsClass + QStringLiteral(".ExportFileName");
    const QString exportDir = settings().value(SettingsScope::Application, dirKey, QString()).toString();
    // An empty stored start is no place to start from, nor is an empty export folder.
    QString start = settings().value(SettingsScope::Application, fileKey).toString();
    if (start.isEmpty())
        start = fileDialogFolder(exportDir) + defaultFileName;
    const QString path =
        QFileDialog::getSaveFileName(parent, tr("Open File for Export"), start, tr("CSV Text (*.csv)"));
    if (path.isEmpty())
        return false;
    if (!writeTextFile(path, text())) {
        showExportFailure(parent, path);
        return false;
    }
    const QString directory = QFileInfo(path).absoluteDir().absolutePath();
    settings().setValue(SettingsScope::Application, dirKey, directory);
    settings().setValue(SettingsScope::Application, fileKey, directory);
    return true;
}

std::set<qint32> readStoredIds(const QByteArray& bytes)
{
    std::set<qint32> ids;
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // Each id takes four bytes: a count the value cannot hold is damage, not a selection.
    if (in.status() != QDataStream::Ok || count < 0 || qint64(count) * 4 > bytes.size() - 4)
        return ids;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        in >> id;
        if (in.status() != QDataStream::Ok)
            return {};
        ids.insert(id);
    }
    return ids;
}

QByteArray writeStoredIds(const QList<qint32>& ids)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(ids.size());
    for (qint32 id : ids)
        out << id;
    return bytes;
}

} // namespace ReportFrame
