#include "import/importfile.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "import/csvreader.h"
#include "import/importmatch.h"
#include "import/importtexts.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"
#include "import/statementhistory.h"
#include "import/statementkinds.h"
#include "import/statementtext.h"
#include "import/ximportdialog.h"
#include "model/settingskeys.h"
#include "shell/filedialogfolder.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"
#include "shell/messageboxdialog.h"
#include "shell/waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <new>

namespace {

const char* const importDirKey = "XImport.Dir";

const QString checkpointNoticeKey = SettingsKeys::name(SettingsKeys::ImportCheckpointInformation);

// A refusal of the import, over the window.
void refuse(QWidget* parent, const QString& text)
{
    ovShowRefusal(parent, {importText(importtexts::problemTitle), text});
}

// The name's last suffix in lower case, which picks the statement's row of the table of
// kinds (statementkinds.h), and under which the account's earlier imports of the kind are
// kept; nothing inside the file is looked at.
QString kindOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The statement read by the reader of its kind, a kind of the table.
XImportList readStatement(const QString& path, const QString& kind, bool dayFirst, StatementSkips* skips,
                          StatementOutline* outline, const StatementHistory& history)
{
    return statementKindOfSuffix(kind)->read(path, dayFirst, skips, outline, &history);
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
        return named.join(QStringLiteral(", "))
               + importText(importtexts::andMore).arg(dates.size() - namedMax);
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
bool settleSignsInDoubt(XImportList& items, StatementOutline& outline, const QString& kind, bool cardAccount,
                        QWidget* parent)
{
    if (outline.signsInDoubt.isEmpty())
        return true;
    switch (askSignsInDoubt(outline.signsInDoubt, kind, cardAccount, parent)) {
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
        named << importText(importtexts::lineNumber).arg(line);
    if (count > lines.size())
        return QStringLiteral(": ") + named.join(QStringLiteral(", "))
               + importText(importtexts::andMore).arg(count - lines.size());
    return QStringLiteral(": ") + listInWords(named);
}

// What the reader left out, a line for each reason. Empty when nothing was left out.
QString leftOutText(const StatementSkips& skips)
{
    if (skips.total() == 0)
        return QString();
    QString text = skips.total() == 1
                       ? importText(importtexts::lineStatementWasNotImported)
                       : importText(importtexts::linesStatementWereNotImported).arg(skips.total());
    const auto reason = [&text](int count, const QString& why) {
        if (count > 0)
            text += QStringLiteral("\n\u2013 ") + why.arg(count);
    };
    reason(skips.noDate, importText(importtexts::withoutDateCouldRead));
    // A statement that writes Buddhist years is told so, with its own year and the one meant.
    if (skips.buddhistYears > 0 && skips.buddhistYears == skips.outlyingDate)
        reason(skips.outlyingDate, importText(importtexts::datedInBuddhistYears)
                                       .arg(QStringLiteral("%1"), QString::number(skips.firstBuddhistYear),
                                            QString::number(skips.firstBuddhistYear - 543)));
    else
        reason(skips.outlyingDate, importText(importtexts::datedBeforeMoreThanYear));
    reason(skips.badAmount, importText(importtexts::whoseAmountCouldNotRead));
    reason(skips.balanceLines, importText(importtexts::statingBalanceOpeningClosingBrought));
    reason(skips.otherDateOrder, importText(importtexts::whoseDateReadsOnlyDay));
    reason(skips.repeatedIds, importText(importtexts::repeatingLineEarlierStatementFile));
    reason(skips.fieldCount, importText(importtexts::moreFewerFieldsThanHeader)
                                 + namedLines(skips.fieldCountLines, skips.fieldCount));
    reason(skips.movesNoMoney, importText(importtexts::onHoldWhichMovesNo));
    return text;
}

QString lineCount(int count)
{
    return count == 1 ? importText(importtexts::oneLine) : importText(importtexts::manyLines).arg(count);
}

// Why a statement whose dates read only the other way round is not imported, and how to
// import it: the order of day and month holds for the whole file, so a file that needs the
// other order books nothing rather than some lines in the wrong months.
QString dateOrderText(const StatementSkips& skips, bool dayFirst)
{
    if (skips.askedDateOrderOnly > 0) {
        const int dayFirstOnly = dayFirst ? skips.askedDateOrderOnly : skips.otherDateOrder;
        const int monthFirstOnly = dayFirst ? skips.otherDateOrder : skips.askedDateOrderOnly;
        return importText(importtexts::datesWrittenBothWays).arg(dayFirstOnly).arg(monthFirstOnly);
    }
    if (!dayFirst)
        return importText(importtexts::datesWrittenDayFirst).arg(lineCount(skips.otherDateOrder));
    return importText(importtexts::datesWrittenMonthFirst).arg(lineCount(skips.otherDateOrder));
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
        return importText(importtexts::laterMonthFirst).arg(lineCount(skips.askedOrderLater));
    return importText(importtexts::laterDayFirst).arg(lineCount(skips.askedOrderLater));
}

// Why a file of several accounts is not imported: they would all land in the one account
// chosen.
QString severalAccountsText(const QStringList& accounts)
{
    QStringList named;
    for (const QString& account : accounts)
        named << (account.isEmpty() ? importText(importtexts::accountWithoutName)
                                    : QLatin1Char('"') + account + QLatin1Char('"'));
    return importText(importtexts::severalAccounts).arg(listInWords(named));
}

// What the import took the cleared mark from, and how to undo it; empty when nothing.
QString unclearedText(const ImportSummary& summary, const QString& account)
{
    if (summary.uncleared == 0)
        return QString();
    const QString from = summary.unclearedFrom.toString(Qt::ISODate);
    const QString to = summary.unclearedTo.toString(Qt::ISODate);
    QString text = summary.uncleared == 1
                       ? importText(importtexts::clearedTransactionDatedFromNot).arg(account, from, to)
                       : importText(importtexts::clearedTransactionsDatedFromNot)
                             .arg(QString::number(summary.uncleared), account, from, to);
    if (summary.checkpointMade)
        text += QLatin1Char(' ') + importText(importtexts::restoreCheckpointFileMenuUndoes);
    return text;
}

// Transactions as a box names them: the first few, and how many more.
QString namedInWords(const QStringList& named)
{
    constexpr qsizetype namedMax = 8;
    QStringList shown = named.mid(0, namedMax);
    if (named.size() > namedMax)
        shown << importText(importtexts::countMore).arg(named.size() - namedMax);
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
        return importText(importtexts::unclearedTransactionFromEarlierStatement)
            .arg(account, namedInWords(summary.openEarlier));
    return importText(importtexts::unclearedTransactionsFromEarlierStatements)
        .arg(QString::number(count), account, namedInWords(summary.openEarlier));
}

// The lines booked beside a transaction they may stand for, each named with it, so that
// the user deletes one where both are one payment; empty when none.
QString mayRepeatText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.mayRepeat.size();
    if (count == 0)
        return QString();
    if (count == 1)
        return importText(importtexts::lineMayRepeatRecord).arg(account, summary.mayRepeat.first());
    return importText(importtexts::linesMayRepeatRecords)
        .arg(QString::number(count), account, namedInWords(summary.mayRepeat));
}

// The lines of new bank ids booked beside a transaction of a line alike; empty when none.
QString newIdBesideText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.newIdBeside.size();
    if (count == 0)
        return QString();
    if (count == 1)
        return importText(importtexts::lineNewIdBeside).arg(account, summary.newIdBeside.first());
    return importText(importtexts::linesNewIdBeside)
        .arg(QString::number(count), account, namedInWords(summary.newIdBeside));
}

// The lines left out as booked before whose transactions are gone: never left out without a
// word. Empty when none.
QString leftOutBookedText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.leftOutBooked.size();
    if (count == 0)
        return QString();
    if (count == 1)
        return importText(importtexts::lineBookedBeforeGone).arg(account, summary.leftOutBooked.first());
    return importText(importtexts::linesBookedBeforeGone)
        .arg(QString::number(count), account, namedInWords(summary.leftOutBooked));
}

// The lines left out as repeats of lines booked with the other sign: the same line read the
// other way round, or a refund of it; empty when none.
QString otherSignText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.leftOutOtherSign.size();
    if (count == 0)
        return QString();
    if (count == 1)
        return importText(importtexts::lineOtherSignRepeat).arg(account, summary.leftOutOtherSign.first());
    return importText(importtexts::linesOtherSignRepeat)
        .arg(QString::number(count), account, namedInWords(summary.leftOutOtherSign));
}

// The lines of the statement's first day taken for lines alike that earlier imports booked on
// that day, the last they reached: any may be a second purchase; empty when none.
QString lastDayText(const ImportSummary& summary, const QString& account)
{
    const qsizetype count = summary.leftOutLastDay.size();
    if (count == 0)
        return QString();
    const QString day = summary.firstDay.toString(Qt::ISODate);
    if (count == 1)
        return importText(importtexts::lineTakenOnLastDay).arg(account, day, summary.leftOutLastDay.first());
    return importText(importtexts::linesTakenOnLastDay)
        .arg(QString::number(count), account, day, namedInWords(summary.leftOutLastDay));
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
        return importText(importtexts::clearedTransactionFirstDayStatement)
            .arg(account, day, namedInWords(summary.keptOnFirstDay));
    return importText(importtexts::clearedTransactionsFirstDayStatement)
        .arg(QString::number(count), account, day, namedInWords(summary.keptOnFirstDay));
}

// Why the statement file stays although the user asked for it to be removed.
enum class KeptBecause { NothingImported, LinesLeftOut, Problem };

QString keptFileText(KeptBecause why)
{
    const QString kept = importText(importtexts::statementFileWasKeptThough);
    switch (why) {
    case KeptBecause::NothingImported:
        return kept + QLatin1Char(' ') + importText(importtexts::becauseNothingWasImported);
    case KeptBecause::LinesLeftOut:
        return kept + QLatin1Char(' ') + importText(importtexts::becauseNotEveryLineWas);
    case KeptBecause::Problem:
        break;
    }
    return kept + QLatin1Char(' ') + importText(importtexts::becauseProblemAbove);
}

// What a reader looks for, for a file in which it found nothing at all to count.
QString nothingFoundText(const QString& kind)
{
    return importText(statementKindOfSuffix(kind)->nothingFound);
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
    QString text =
        importText(importtexts::noValidTransactions).arg(QDir::toNativeSeparators(file.absoluteFilePath()));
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
    VelmoraData& doc = document();

    if (doc.accounts.count(false) == 0) {
        refuse(window, importText(importtexts::noAccounts));
        return;
    }

    QString path = givenPath;
    if (path.isEmpty()) {
        const QString startDir = fileDialogFolder(
            doc.settings.value(SettingsScope::Application, importDirKey, QString()).toString());
        path = QFileDialog::getOpenFileName(window, importText(importtexts::importDataTitle), startDir,
                                            importText(importtexts::importableFilesCsvQifOfx));
        if (path.isEmpty())
            return;
    }
    const QString kind = kindOf(path);
    if (!statementKindOfSuffix(kind)) {
        refuse(window, importText(importtexts::badFileType));
        return;
    }

    // Remembered before anything else is asked, so the folder stays when the user cancels.
    doc.settings.setValue(SettingsScope::Application, importDirKey,
                          QFileInfo(path).absoluteDir().absolutePath());

    const bool modifiedBefore = doc.modified;
    ImportOptions options;
    {
        XImportDialog dialog(window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        options = dialog.options();
    }
    importStatement(path, options, checkpointAfterOptions(doc, modifiedBefore, ready));
}

std::function<bool()> checkpointAfterOptions(VelmoraData& document, bool modifiedBefore,
                                             const std::function<bool()>& ready)
{
    // What the dialog stored are the import's own options: the budget on disk is still the one
    // open, so the checkpoint is a copy of its file (which holds the options as they were,
    // and so does the budget it restores).
    const bool onlyOptions = !modifiedBefore && document.modified;
    return [&document, ready, onlyOptions]() {
        if (!ready)
            return true;
        if (!onlyOptions || !document.modified)
            return ready();
        document.setModified(false);
        const bool ok = ready();
        document.setModified(true);
        return ok;
    };
}

void importStatement(const QString& path, const ImportOptions& options, const std::function<bool()>& ready)
{
    MainWindowFace* window = gMainWindow;
    VelmoraData& doc = document();
    const QString kind = kindOf(path);
    if (!statementKindOfSuffix(kind)) {
        refuse(window, importText(importtexts::badFileType));
        return;
    }
    // From the file's first reading to its last booking the user waits on the import; a
    // question it asks on the way shows the ordinary pointer.
    const WaitCursor cursor;

    XImportList items;
    const bool deleteFile = options.deleteFile;
    const auto kept = [deleteFile](const QString& text, KeptBecause why) {
        return deleteFile ? text + QStringLiteral("\n\n") + keptFileText(why) : text;
    };
    try {
        bool dayFirst = options.dayFirst;
        const QString& account = options.account;
        const qint32 accountId = options.accountId;
        const StatementHistory history = statementHistory(doc, accountId, kind);
        StatementSkips skips;
        StatementOutline outline;
        if (!readInTheOrderShown(items, path, kind, dayFirst, skips, outline, history, account, window))
            return;
        // Everything that would book a line wrongly refuses the file before anything is
        // changed; the file stays, to be imported again as the message says.
        const QString refusal = refusalOf(outline, skips, dayFirst);
        if (!refusal.isEmpty()) {
            refuse(window, kept(refusal, KeptBecause::NothingImported));
            return;
        }
        const QString leftOut = leftOutText(skips);
        if (items.isEmpty()) {
            QMessageBox::information(window, importText(importtexts::importingTitle),
                                     noTransactionsText(path, kind, leftOut, deleteFile), QMessageBox::Ok);
            return;
        }
        if (!settleSignsInDoubt(items, outline, kind, history.cardAccount, window))
            return;
        // The closing balance is held against the lines as they are booked, signs settled.
        if (!outline.balanceFit && outline.closingBalance)
            outline.balanceFit =
                closingBalanceFit(items, *outline.closingBalance, outline.period.start, history);
        // Lines the statement itself signed are on their sides already: swapped again, a
        // card's month of purchases alone would be booked as deposits. Such a statement tells
        // nothing of whether the account's signed statements are swapped.
        ImportOptions booking = options;
        if (outline.signsSettled)
            booking.swapPaymentDeposit = false;
        const bool changedBefore = doc.modified;
        ImportSummary summary = processImport(items, booking, doc, outline.period, history.earlier,
                                              outline.balanceFit, importQuestionsOver(window, ready));
        if (summary.cancelled)
            return;
        showImportDone(window, options, summary);
        if (!outline.signsSettled)
            outline.layout.swapped = summary.swapped;
        // A statement that brought nothing new leaves the budget as it was: learning its
        // layout alone would have Exit ask about a change, and an automatic save push out
        // a backup generation, for no record at all.
        if (changedBefore || doc.modified)
            rememberLayout(doc, accountId, kind, outline.layout);
        const bool everyLine = skips.total() == 0;
        QStringList closing = {unclearedText(summary, account),
                               keptOnFirstDayText(summary, account),
                               openEarlierText(summary, account),
                               mayRepeatText(summary, account),
                               newIdBesideText(summary, account),
                               leftOutBookedText(summary, account),
                               otherSignText(summary, account),
                               lastDayText(summary, account),
                               leftOut};
        if (deleteFile && !everyLine)
            closing << keptFileText(KeptBecause::LinesLeftOut);
        closing.removeAll(QString());
        if (!closing.isEmpty())
            QMessageBox::information(window, importText(importtexts::importingTitle),
                                     closing.join(QStringLiteral("\n\n")), QMessageBox::Ok);
        // A file with lines that did not come in is the only record of them.
        if (deleteFile && everyLine)
            removeStatementFile(path);
    } catch (const OvRefusal& refusal) {
        // A malformed file, or a look-up or booking the store refused: the user is told, and
        // the file stays.
        refuse(window, kept(refusal.text, KeptBecause::Problem));
    } catch (const std::bad_alloc&) {
        // Left to the start-up handler, this would end the program and lose unsaved work.
        refuse(window, importText(importtexts::notEnoughMemory)
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    }
}

ImportQuestions importQuestionsOver(QWidget* parent, const std::function<bool()>& beforeChange)
{
    ImportQuestions ask;
    ask.swap = [parent](const SwapQuestion& swap) {
        QMessageBox question(QMessageBox::Question, importText(importtexts::swapTitle), swap.text,
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        question.button(QMessageBox::Yes)->setText(swap.asWritten);
        question.button(QMessageBox::No)->setText(swap.swap);
        question.setDefaultButton(QMessageBox::Yes);
        question.setEscapeButton(QMessageBox::Cancel);
        switch (question.exec()) {
        case QMessageBox::Yes:
            return SwapAnswer::AsWritten;
        case QMessageBox::No:
            return SwapAnswer::Swap;
        default:
            return SwapAnswer::Cancel;
        }
    };
    ask.bookAgain = [parent](const BookAgainQuestion& lines) {
        QStringList shown = lines.lines.mid(0, 8);
        if (lines.lines.size() > 8)
            shown << importText(importtexts::countMore).arg(lines.lines.size() - 8);
        const QString count = lines.lines.size() == 1
                                  ? importText(importtexts::oneLine)
                                  : importText(importtexts::manyLines).arg(lines.lines.size());
        QMessageBox question(QMessageBox::Question, importText(importtexts::bookAgainTitle),
                             importText(importtexts::bookAgainQuestion)
                                 .arg(count, lines.account, shown.join(QLatin1Char('\n'))),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        question.button(QMessageBox::Yes)->setText(importText(importtexts::bookAgainButton));
        question.button(QMessageBox::No)->setText(importText(importtexts::leaveOutButton));
        // Leaving them out changes nothing: the lines are named, and the statement can be
        // imported again and answered otherwise.
        question.setDefaultButton(QMessageBox::No);
        question.setEscapeButton(QMessageBox::Cancel);
        switch (question.exec()) {
        case QMessageBox::Yes:
            return BookAgainAnswer::BookAgain;
        case QMessageBox::No:
            return BookAgainAnswer::LeaveOut;
        default:
            return BookAgainAnswer::Cancel;
        }
    };
    ask.beforeChange = beforeChange;
    return ask;
}

void showImportDone(MainWindowFace* window, const ImportOptions& options, ImportSummary& summary)
{
    if (MainTabViewFace* tabs = window->tabView())
        tabs->openAccountView(options.accountId, XViewFilterMode::ViewPending);
    if (summary.changes == 0) {
        QMessageBox::information(window, importText(importtexts::importingShortTitle),
                                 importText(importtexts::thereNoNewTransactionsImport), QMessageBox::Ok);
        return;
    }
    // Only a checkpoint that exists may be promised: a failed one leaves none behind.
    summary.checkpointMade = SettingsKeys::value(document().settings, SettingsKeys::ImportCheckpoint).toBool()
                             && !window->checkpointPath().isEmpty();
    if (summary.checkpointMade && MessageBoxDialog::shouldDisplay(checkpointNoticeKey)) {
        MessageBoxDialog notice(checkpointNoticeKey, importText(importtexts::checkpointTitle),
                                importText(importtexts::checkpointYourDataWasCreated) + QStringLiteral("\n\n")
                                    + importText(importtexts::autoImportCheckpointingCanTurned),
                                QDialogButtonBox::Ok, window);
        notice.exec();
    }
}
