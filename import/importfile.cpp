#include "import/importfile.h"

#include "import/csvreader.h"
#include "import/importmatch.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"
#include "import/statementhistory.h"
#include "import/statementtext.h"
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

XImportList readStatement(const QString& path, const QString& kind, bool dayFirst, StatementSkips* skips,
                          StatementOutline* outline, const StatementHistory& history)
{
    if (kind == QLatin1String("csv"))
        return readCsvFile(path, dayFirst, skips, outline, &history);
    if (kind == QLatin1String("qif"))
        return readQifFile(path, dayFirst, skips, outline);
    return readOfxFile(path, skips, outline, &history);
}

// The days of a statement's records as a question names them: the first few, each once,
// in the order of the file, and how many more.
QString datesInWords(const XImportList& items)
{
    constexpr qsizetype namedMax = 5;
    QList<QDate> dates;
    for (const XImportItem& item : items) {
        if (item.date.isValid() && !dates.contains(item.date))
            dates.append(item.date);
    }
    QStringList named;
    for (qsizetype i = 0; i < dates.size() && i < namedMax; ++i)
        named << dates.at(i).toString(Qt::ISODate);
    if (dates.size() > namedMax)
        return named.join(QStringLiteral(", ")) + QObject::tr(" and %1 more").arg(dates.size() - namedMax);
    return listInWords(named);
}

// The order of day and month to read a statement in: the one asked for, unless its dates
// read both ways round and the account's earlier imports of its kind were read the other
// way, or, without such imports, every date reads both ways and neither way puts one after
// today; then the user is asked once (asked set), unless they answered so before with the
// option as it is. None when cancelled.
std::optional<bool> dateOrderToRead(const XImportList& items, const StatementSkips& skips, bool dayFirst,
                                    const QString& path, const QString& kind, const StatementHistory& history,
                                    const QString& account, QWidget* parent, bool& asked)
{
    asked = false;
    const bool bothWays =
        skips.readsOtherWay > 0 && skips.otherDateOrder == 0 && skips.askedDateOrderOnly == 0;
    if (!bothWays)
        return dayFirst;
    const StatementLayout& earlier = history.earlier;
    if (earlier.dayFirst && (*earlier.dayFirst == dayFirst || earlier.dayFirstTicked == dayFirst))
        return *earlier.dayFirst;
    if (earlier.dayFirst) {
        asked = true;
        return askDateOrder(dayFirst, skips.readsOtherWay, account, parent);
    }
    if (skips.askedOrderLater > 0 || skips.otherOrderLater > 0 || skips.bothOrdersLater > 0)
        return dayFirst;
    StatementSkips otherSkips;
    StatementOutline otherOutline;
    const XImportList other = readStatement(path, kind, !dayFirst, &otherSkips, &otherOutline, history);
    asked = true;
    return askUntoldDateOrder(dayFirst, datesInWords(items), datesInWords(other), parent);
}

// The statement read in the order of day and month that dateOrderToRead gives, the file read
// again where that is the other order. False when cancelled.
bool readInTheOrderShown(XImportList& items, const QString& path, const QString& kind, bool& dayFirst,
                         StatementSkips& skips, StatementOutline& outline, const StatementHistory& history,
                         const QString& account, QWidget* parent)
{
    items = readStatement(path, kind, dayFirst, &skips, &outline, history);
    const bool ticked = dayFirst;
    bool asked = false;
    const std::optional<bool> order =
        dateOrderToRead(items, skips, dayFirst, path, kind, history, account, parent, asked);
    if (!order)
        return false;
    if (*order != dayFirst) {
        dayFirst = *order;
        skips = StatementSkips();
        outline = StatementOutline();
        items = readStatement(path, kind, dayFirst, &skips, &outline, history);
    }
    // A file whose dates tell their order, or read otherwise the other way, shows it.
    if (skips.askedDateOrderOnly > 0 || skips.readsOtherWay > 0)
        outline.layout.dayFirst = dayFirst;
    if (asked)
        outline.layout.dayFirstTicked = ticked;
    return true;
}

// Lines whose sign only their kind told are booked as the user answers, once for them all.
// False when cancelled.
bool settleSignsInDoubt(XImportList& items, StatementOutline& outline, const QString& kind, QWidget* parent)
{
    if (outline.signsInDoubt.isEmpty())
        return true;
    switch (askSignsInDoubt(outline.signsInDoubt, kind, parent)) {
    case SignsAnswer::ByKind:
        outline.layout.signedAmounts = false;
        return true;
    case SignsAnswer::AsWritten:
        for (const qsizetype i : outline.signsInDoubt.items)
            items[i].amount = -items.at(i).amount;
        outline.layout.signedAmounts = true;
        return true;
    case SignsAnswer::Cancel:
        break;
    }
    return false;
}

// The lines of the file given, by their numbers, for a reason of the closing box: ": line 3
// and line 9", with how many more were left out for it; empty when none is given.
QString namedLines(const QList<qint64>& lines, int count)
{
    if (lines.isEmpty())
        return QString();
    QStringList named;
    for (const qint64 line : lines)
        named << QObject::tr("line %1").arg(line);
    if (count > lines.size())
        return QStringLiteral(": ") + named.join(QStringLiteral(", "))
               + QObject::tr(" and %1 more").arg(count - lines.size());
    return QStringLiteral(": ") + listInWords(named);
}

// What the reader left out, a line for each reason. Empty when nothing was left out.
QString leftOutText(const StatementSkips& skips)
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
    reason(skips.balanceLines,
           QObject::tr(
               "%1 stating a balance (opening, closing, brought or carried forward), not a transaction"));
    reason(skips.otherDateOrder,
           QObject::tr("%1 whose date reads only with day and month the other way round"));
    reason(skips.repeatedIds, QObject::tr("%1 repeating a line of an earlier statement in the file: the same "
                                          "bank id, date, amount and payee"));
    reason(
        skips.fieldCount,
        QObject::tr("%1 with more or fewer fields than the header names, whose columns cannot be told apart")
            + namedLines(skips.fieldCountLines, skips.fieldCount));
    reason(skips.movesNoMoney,
           QObject::tr("%1 of 0.00 or on hold, which moves no money (such as a card's authorisation)"));
    return text;
}

QString lineCount(int count)
{
    return count == 1 ? QObject::tr("1 line") : QObject::tr("%1 lines").arg(count);
}

// Why a statement whose dates read only the other way round is not imported, and how to
// import it: the order of day and month holds for the whole file, so a file that needs the
// other order books nothing rather than some lines in the wrong months.
QString dateOrderText(const StatementSkips& skips, bool dayFirst)
{
    if (skips.askedDateOrderOnly > 0) {
        const int dayFirstOnly = dayFirst ? skips.askedDateOrderOnly : skips.otherDateOrder;
        const int monthFirstOnly = dayFirst ? skips.otherDateOrder : skips.askedDateOrderOnly;
        return QObject::tr("The dates of this statement are written both ways round, so Velmora cannot tell "
                           "days from months (lines that read only day first: %1; only month first: %2). "
                           "Nothing was imported.")
            .arg(dayFirstOnly)
            .arg(monthFirstOnly);
    }
    if (!dayFirst)
        return QObject::tr(
                   "The dates of this statement are written day first (31/01/2024): read month first, "
                   "%1 would have no date. Nothing was imported; import it again with \"Use "
                   "dd/mm/yyyy Date Format\" ticked.")
            .arg(lineCount(skips.otherDateOrder));
    return QObject::tr("The dates of this statement are written month first (01/31/2024): read day first, %1 "
                       "would have no date. Nothing was imported; import it again with \"Use dd/mm/yyyy Date "
                       "Format\" unticked.")
        .arg(lineCount(skips.otherDateOrder));
}

// True when the order of day and month asked for puts lines after today while the other
// order puts none there and reads every line: a statement of days 12 or less read the wrong
// way round, whose lines would land months ahead.
bool readInTheWrongOrder(const StatementSkips& skips)
{
    return skips.otherDateOrder == 0 && skips.askedDateOrderOnly == 0 && skips.askedOrderLater > 0
           && skips.otherOrderLater == 0;
}

QString laterDateOrderText(const StatementSkips& skips, bool dayFirst)
{
    if (!dayFirst)
        return QObject::tr("Read month first, %1 of this statement would lie after today, and read day first "
                           "none would: its dates are written day first (31/01/2024). Nothing was imported; "
                           "import it again with \"Use dd/mm/yyyy Date Format\" ticked.")
            .arg(lineCount(skips.askedOrderLater));
    return QObject::tr("Read day first, %1 of this statement would lie after today, and read month first "
                       "none would: its dates are written month first (01/31/2024). Nothing was imported; "
                       "import it again with \"Use dd/mm/yyyy Date Format\" unticked.")
        .arg(lineCount(skips.askedOrderLater));
}

// Why a file of several accounts is not imported: they would all land in the one account
// chosen.
QString severalAccountsText(const QStringList& accounts)
{
    QStringList named;
    for (const QString& account : accounts)
        named << (account.isEmpty() ? QObject::tr("an account without a name")
                                    : QLatin1Char('"') + account + QLatin1Char('"'));
    return QObject::tr(
               "This statement holds the transactions of several accounts: %1. Nothing was imported: "
               "Velmora imports one account at a time. Export each account from your bank in a file of "
               "its own, and import each into its account.")
        .arg(listInWords(named));
}

// What the import took the cleared mark from, and how to undo it; empty when nothing.
QString unclearedText(const ImportSummary& summary, const QString& account)
{
    if (summary.uncleared == 0)
        return QString();
    const QString from = summary.unclearedFrom.toString(Qt::ISODate);
    const QString to = summary.unclearedTo.toString(Qt::ISODate);
    QString text = summary.uncleared == 1
                       ? QObject::tr("1 cleared transaction of \"%1\" dated from %2 to %3 is not in the "
                                     "statement and is no longer marked cleared.")
                             .arg(account, from, to)
                       : QObject::tr("%1 cleared transactions of \"%2\" dated from %3 to %4 are not in the "
                                     "statement and are no longer marked cleared.")
                             .arg(QString::number(summary.uncleared), account, from, to);
    if (summary.checkpointMade)
        text += QLatin1Char(' ') + QObject::tr("Restore Checkpoint in the File menu undoes the import.");
    return text;
}

// Transactions as a box names them: the first few, and how many more.
QString namedInWords(const QStringList& named)
{
    constexpr qsizetype namedMax = 8;
    QStringList shown = named.mid(0, namedMax);
    if (named.size() > namedMax)
        shown << QObject::tr("%1 more").arg(named.size() - namedMax);
    return listInWords(shown);
}

// The uncleared transactions of earlier statements that this one lacks, named, so that the
// user deletes those the bank booked with another amount or dropped; empty when none.
QString openEarlierText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.openEarlier.size();
    if (count == 0)
        return QString();
    if (count == 1)
        return QObject::tr("1 uncleared transaction of \"%1\" from an earlier statement is not in this one: "
                           "%2. If the bank booked it with another amount or dropped it, delete it.")
            .arg(account, namedInWords(summary.openEarlier));
    return QObject::tr("%1 uncleared transactions of \"%2\" from earlier statements are not in this one: %3. "
                       "If the bank booked them with other amounts or dropped them, delete them.")
        .arg(QString::number(count), account, namedInWords(summary.openEarlier));
}

// The cleared transactions of the statement's first day that it lacks: they keep their mark,
// since the statement may begin after them on that day; empty when none.
QString keptOnFirstDayText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.keptOnFirstDay.size();
    if (count == 0)
        return QString();
    const QString day = summary.firstDay.toString(Qt::ISODate);
    if (count == 1)
        return QObject::tr(
                   "1 cleared transaction of \"%1\" of %2, the first day of the statement, is not in "
                   "it: %3. It keeps its mark, as the statement may begin after it on that day; if the "
                   "bank dropped it, take its mark away or delete it.")
            .arg(account, day, namedInWords(summary.keptOnFirstDay));
    return QObject::tr("%1 cleared transactions of \"%2\" of %3, the first day of the statement, are not in "
                       "it: %4. They keep their mark, as the statement may begin after them on that day; if "
                       "the bank dropped them, take their mark away or delete them.")
        .arg(QString::number(count), account, day, namedInWords(summary.keptOnFirstDay));
}

// Why the statement file stays although the user asked for it to be removed.
enum class KeptBecause { NothingImported, LinesLeftOut, Problem };

QString keptFileText(KeptBecause why)
{
    const QString kept =
        QObject::tr("The statement file was kept, though \"Delete File After Import\" is ticked,");
    switch (why) {
    case KeptBecause::NothingImported:
        return kept + QLatin1Char(' ') + QObject::tr("because nothing of it was imported.");
    case KeptBecause::LinesLeftOut:
        return kept + QLatin1Char(' ') + QObject::tr("because not every line of it was imported.");
    case KeptBecause::Problem:
        break;
    }
    return kept + QLatin1Char(' ') + QObject::tr("because of the problem above.");
}

// What a reader looks for, for a file in which it found nothing at all to count.
QString nothingFoundText(const QString& kind)
{
    if (kind == QLatin1String("csv"))
        return QObject::tr("Velmora found no line in it with a date and an amount.");
    if (kind == QLatin1String("qif"))
        return QObject::tr("Velmora found no record in it with a date (a D line) and an amount (a T line).");
    return QObject::tr("Velmora found no transaction in it: no <STMTTRN> block with a date (DTPOSTED) and "
                       "an amount (TRNAMT).");
}

// Why a statement that would book lines wrongly is refused before anything changes; empty
// when it is not.
QString refusalOf(const StatementOutline& outline, const StatementSkips& skips, bool dayFirst)
{
    if (outline.accounts.size() > 1)
        return severalAccountsText(outline.accounts);
    if (skips.otherDateOrder > 0)
        return dateOrderText(skips, dayFirst);
    if (readInTheWrongOrder(skips))
        return laterDateOrderText(skips, dayFirst);
    return QString();
}

// What the box says of a statement that gave no transaction: what was left out, or what
// the reader looks for, and that the file stays.
QString noTransactionsText(const QString& path, const QString& kind, const QString& leftOut, bool deleteFile)
{
    const QFileInfo file(path);
    QString text = QObject::tr("No valid transactions in File \"%1.\"")
                       .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    if (!leftOut.isEmpty())
        text += QStringLiteral("\n\n") + leftOut;
    else if (file.isFile() && file.size() > 0)
        text += QStringLiteral("\n\n") + nothingFoundText(kind);
    if (file.exists() && deleteFile)
        text += QStringLiteral("\n\n") + keptFileText(KeptBecause::NothingImported);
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

void importFile(const QString& givenPath, const std::function<bool()>& ready)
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
    if (ready && !ready())
        return;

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
    const bool deleteFile = dialog.checkboxDeleteFile->isChecked();
    const auto kept = [deleteFile](const QString& text, KeptBecause why) {
        return deleteFile ? text + QStringLiteral("\n\n") + keptFileText(why) : text;
    };
    try {
        bool dayFirst = dialog.checkboxReverseDates->isChecked();
        const QString account = dialog.comboAct->currentText();
        const qint32 accountId = document.accounts.accountByName(account)->id;
        const StatementHistory history = statementHistory(document, accountId, kind);
        StatementSkips skips;
        StatementOutline outline;
        if (!readInTheOrderShown(items, path, kind, dayFirst, skips, outline, history, account, window))
            return;
        // Everything that would book a line wrongly refuses the file before anything is
        // changed; the file stays, to be imported again as the message says.
        const QString refusal = refusalOf(outline, skips, dayFirst);
        if (!refusal.isEmpty()) {
            QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                                 kept(refusal, KeptBecause::NothingImported), QMessageBox::Ok);
            return;
        }
        const QString leftOut = leftOutText(skips);
        if (items.isEmpty()) {
            QMessageBox::information(window, QObject::tr("Importing File"),
                                     noTransactionsText(path, kind, leftOut, deleteFile), QMessageBox::Ok);
            return;
        }
        if (!settleSignsInDoubt(items, outline, kind, window))
            return;
        // The closing balance is held against the lines as they are booked, signs settled.
        if (!outline.balanceFit && outline.closingBalance)
            outline.balanceFit =
                closingBalanceFit(items, *outline.closingBalance, outline.period.start, history);
        const ImportSummary summary =
            processImport(items, dialog, outline.period, history.earlier, outline.balanceFit);
        if (summary.cancelled)
            return;
        outline.layout.swapped = summary.swapped;
        rememberLayout(document, accountId, kind, outline.layout);
        const bool everyLine = skips.total() == 0;
        QStringList closing = {unclearedText(summary, account), keptOnFirstDayText(summary, account),
                               openEarlierText(summary, account), leftOut};
        if (deleteFile && !everyLine)
            closing << keptFileText(KeptBecause::LinesLeftOut);
        closing.removeAll(QString());
        if (!closing.isEmpty())
            QMessageBox::information(window, QObject::tr("Importing File"),
                                     closing.join(QStringLiteral("\n\n")), QMessageBox::Ok);
        // A file with lines that did not come in is the only record of them.
        if (deleteFile && everyLine)
            removeStatementFile(path);
    } catch (const QString& message) {
        // A malformed file or a failed lookup: the user is told, and the file stays.
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             kept(message, KeptBecause::Problem), QMessageBox::Ok);
    } catch (const std::bad_alloc&) {
        // Left to the start-up handler, this would end the program and lose unsaved work.
        QMessageBox::warning(window, QObject::tr("Problem Importing File"),
                             QObject::tr("There is not enough memory to import \"%1\".")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                             QMessageBox::Ok);
    }
}
