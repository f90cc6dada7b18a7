/*
 * Helpers shared by the reports that answer a page composer's questions: the page form, how many
 * pages a row count fills, the title, table and footer rectangles, header and body cells, and the
 * mapping from a table cell on a page to a data row. Report fonts come from the document's
 * settings. The file also packs and unpacks a set of stored ids as a count followed by that many
 * 32-bit values.
 */
#include "shell/reportframe.h"

#include "foundation/ovmoney.h"
#include "model/settingskeys.h"
#include "shell/mainwindowface.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QLocale>

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"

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
    // Rounds up: 25 rows at 10 per page give 3 pages, and no rows still give one page.
    return (rows + dataRowsPerPage - 1) / dataRowsPerPage;
}

void answerRect(OvFormWeaver::RectInfo& rectInfo, const QString& title, int tableRows,
                const QList<int>& columnWidths)
{
    // Reset first, so any rectangle index other than 1 to 3 draws nothing.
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
    rectInfo.text = tr("Page %1, %2").arg(rectInfo.page).arg(writeShortDate(ovToday()));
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
    // Rows 0 and 1 hold no data, so data starts at table row 2. For example, row 2 on page 2 at 10
    // rows per page is data row 10, and rows past rowCount on the last page stay blank.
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
    // The widths always add up to 250: with 4 columns the first is 175 and the other three are 25
    // each.
    widths.append((11 - columns) * 25);
    for (int i = 1; i < columns; ++i)
        widths.append(25);
    return widths;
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
    // A read that fails part way returns an empty set rather than the ids read so far, and
    // duplicate ids collapse into one.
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
    // Same layout that readStoredIds expects: the count, then each id.
    out << qint32(ids.size());
    for (qint32 id : ids)
        out << id;
    return bytes;
}

} // namespace ReportFrame
