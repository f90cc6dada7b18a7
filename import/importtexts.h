/*
 * Keeps the words of the statement import as constant char arrays in the importtexts namespace,
 * and turns an entry into the user's language through importText. QT_TRANSLATE_NOOP only marks
 * each literal for Qt's translation tools under the context "ImportTexts", so each array still
 * holds its source text. Translation happens at run time, when importText hands the same context
 * and array to QCoreApplication::translate. A caller translates an entry first and fills its %1,
 * %2 ... afterwards with QString::arg, as the OFX reader's message builders do. Filled first, the
 * text would no longer match its entry, and no translation would be found. Being inline constexpr,
 * each array has one definition for every source that includes the header.
 */
#ifndef IMPORTTEXTS_H
#define IMPORTTEXTS_H

#include <QCoreApplication>
#include <QString>

// Every refusal, question and notice the statement readers and the import give, word for
// word, each once; %1, %2, ... stand for the parts a text names. The code builds its
// messages from these entries alone, so a change of words is made here and shows in the
// tests, which hold the same texts written out.
namespace importtexts {

// Begins with a space, unlike andMoreAfter, so it can be appended straight after the last name of
// a shortened list. %1 is the count left out, so 4 gives " and 4 more".
inline constexpr char andMore[] = QT_TRANSLATE_NOOP("ImportTexts", " and %1 more");
inline constexpr char lineNumber[] = QT_TRANSLATE_NOOP("ImportTexts", "line %1");
// Singular and plural are separate entries, not one text with a count. The singular writes its "1"
// in its words and takes no argument. The plural takes the count as %1, so 3 gives "3 lines of the
// statement were not imported:". The closing colon leads into the reasons that follow.
inline constexpr char lineStatementWasNotImported[] =
    QT_TRANSLATE_NOOP("ImportTexts", "1 line of the statement was not imported:");
inline constexpr char linesStatementWereNotImported[] =
    QT_TRANSLATE_NOOP("ImportTexts", "%1 lines of the statement were not imported:");
// Each reason from here to onHoldWhichMovesNo begins with %1, the lines it counts, and the rest of
// its text says why those lines were left out.
inline constexpr char withoutDateCouldRead[] =
    QT_TRANSLATE_NOOP("ImportTexts", "%1 without a date that could be read");
inline constexpr char datedBeforeMoreThanYear[] =
    QT_TRANSLATE_NOOP("ImportTexts", "%1 dated before 1950 or more than a year from today");
// %2 is the year as the statement writes it and %3 the Gregorian year it stands for.
inline constexpr char datedInBuddhistYears[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 dated in years of the Buddhist era, such as %2 for %3: Velmora reads a statement's "
                   "years as Gregorian ones. Export the statement with Gregorian years");
inline constexpr char whoseAmountCouldNotRead[] =
    QT_TRANSLATE_NOOP("ImportTexts", "%1 whose amount could not be read");
// A line stating a balance moves no money, so it is counted apart from the transactions, not read
// as one.
inline constexpr char statingBalanceOpeningClosingBrought[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 stating a balance (opening, closing, brought or carried forward), not a transaction");
inline constexpr char whoseDateReadsOnlyDay[] =
    QT_TRANSLATE_NOOP("ImportTexts", "%1 whose date reads only with day and month the other way round");
// A repeat is told by the four things the text names: bank id, date, amount and payee. With the
// account, these are the parts readRecord in the OFX reader joins into the key it checks for
// repeats, so a change to that key should be matched in these words.
inline constexpr char repeatingLineEarlierStatementFile[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 repeating a line of an earlier statement in the file: the same bank id, date, amount "
                   "and payee");
// Such lines are counted out, not guessed at, since a field more or less shifts every column after
// it.
inline constexpr char moreFewerFieldsThanHeader[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 with more or fewer fields than the header names, whose columns cannot be told apart");
// In an OFX file these are the two cases readRecord counts as moving no money: an amount of zero
// hundredths, and a TRNTYPE of HOLD in any case of letters.
inline constexpr char onHoldWhichMovesNo[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 of 0.00 or on hold, which moves no money (such as a card's authorisation)");
// The singular has no placeholder, so a count of one needs oneLine; manyLines reads right for any
// other count, such as "0 lines" or "5 lines".
inline constexpr char oneLine[] = QT_TRANSLATE_NOOP("ImportTexts", "1 line");
inline constexpr char manyLines[] = QT_TRANSLATE_NOOP("ImportTexts", "%1 lines");
// %1 and %2 count the lines that read only day first and only month first. The text speaks of
// dates written both ways, so it fits only when both counts are above zero.
inline constexpr char datesWrittenBothWays[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement are written both ways round, so Velmora cannot tell days "
                   "from months (lines that read only day first: %1; only month first: %2). Nothing was "
                   "imported.");
// datesWrittenDayFirst and datesWrittenMonthFirst mirror each other. Each names the order its
// dates are written in, with a sample date, and %1 counts the lines that the other order could not
// read. The option, ticked or unticked, in the closing sentence is the way to read them.
inline constexpr char datesWrittenDayFirst[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement are written day first (31/01/2024): read month first, %1 "
                   "would have no date. Nothing was imported; import it again with \"Use dd/mm/yyyy Date "
                   "Format\" ticked.");
inline constexpr char datesWrittenMonthFirst[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement are written month first (01/31/2024): read day first, %1 "
                   "would have no date. Nothing was imported; import it again with \"Use dd/mm/yyyy Date "
                   "Format\" unticked.");
// laterMonthFirst and laterDayFirst tell the order by dates after today, not by unreadable ones.
// %1 counts the lines that the wrong order would put in the future, while the right order puts
// none there.
inline constexpr char laterMonthFirst[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Read month first, %1 of this statement would lie after today, and read day first none "
                   "would: its dates are written day first (31/01/2024). Nothing was imported; import it "
                   "again with \"Use dd/mm/yyyy Date Format\" ticked.");
inline constexpr char laterDayFirst[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Read day first, %1 of this statement would lie after today, and read month first none "
                   "would: its dates are written month first (01/31/2024). Nothing was imported; import it "
                   "again with \"Use dd/mm/yyyy Date Format\" unticked.");
// Words for an account whose name is empty. The OFX reader's list of accounts holds an empty name
// for blocks outside any statement, or for a statement whose ACCTID is empty.
inline constexpr char accountWithoutName[] = QT_TRANSLATE_NOOP("ImportTexts", "an account without a name");
// %1 is the list of accounts. The OFX reader names each one by its ACCTID, with its ACCTTYPE in
// parentheses where given, such as "12345678 (CHECKING)".
inline constexpr char severalAccounts[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This statement holds the transactions of several accounts: %1. Nothing was imported: "
                   "Velmora imports one account at a time. Export each account from your bank in a file of "
                   "its own, and import each into its account.");
// In the singular, %1 is the account's name and %2 and %3 the first and last dates. The plural
// puts the count first, so each of these moves up by one, to %2, %3 and %4. The arguments given to
// QString::arg must follow that numbering.
inline constexpr char clearedTransactionDatedFromNot[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 cleared transaction of \"%1\" dated from %2 to %3 is not in the statement and is no "
                   "longer marked cleared.");
inline constexpr char clearedTransactionsDatedFromNot[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 cleared transactions of \"%2\" dated from %3 to %4 are not in the statement and are "
                   "no longer marked cleared.");
inline constexpr char restoreCheckpointFileMenuUndoes[] =
    QT_TRANSLATE_NOOP("ImportTexts", "Restore Checkpoint in the File menu undoes the import.");
// countMore, andMore and andMoreAfter differ only in a leading " and " and space, so a shortened
// list can end with whichever fits its own separator. 7 gives "7 more", " and 7 more" or "and 7
// more".
inline constexpr char countMore[] = QT_TRANSLATE_NOOP("ImportTexts", "%1 more");
inline constexpr char unclearedTransactionFromEarlierStatement[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 uncleared transaction of \"%1\" from an earlier statement is not in this one: %2. If "
                   "the bank booked it with another amount or dropped it, delete it.");
inline constexpr char unclearedTransactionsFromEarlierStatements[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 uncleared transactions of \"%2\" from earlier statements are not in this one: %3. If "
                   "the bank booked them with other amounts or dropped them, delete them.");
// %1 names a statement line and %2 the transaction booked beside it; "beside" is the only word of
// its own.
inline constexpr char lineBesideRecord[] = QT_TRANSLATE_NOOP("ImportTexts", "%1 beside %2");
// As in the other notices of this block, singular and plural differ in more than number. The
// singular says "If", the plural "Where" or "Any", and the plural takes the count as %1, ahead of
// the account and the list.
inline constexpr char lineMayRepeatRecord[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 line of the statement was booked beside a transaction of \"%1\" that it may stand "
                   "for, entered by hand or marked pending by the bank: %2. If both are one payment, delete "
                   "the one you do not keep.");
inline constexpr char linesMayRepeatRecords[] = QT_TRANSLATE_NOOP(
    "ImportTexts",
    "%1 lines of the statement were booked beside transactions of \"%2\" that they may "
    "stand for, entered by hand or marked pending by the bank: %3. Where both are one payment, "
    "delete the one you do not keep.");
// Here the line is booked, beside a transaction that an earlier import booked from a line of the
// same day, amount and payee. The user deletes one of the two when the bank gave the line a new
// id.
inline constexpr char lineNewIdBeside[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 line of the statement was booked under a bank id no earlier import of \"%1\" gave, "
                   "beside a transaction an earlier import booked from a line of the same day, amount and "
                   "payee: %2. If the bank gave the same line a new id, delete the one you do not keep.");
inline constexpr char linesNewIdBeside[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 lines of the statement were booked under bank ids no earlier import of \"%2\" gave, "
                   "beside transactions earlier imports booked from lines of the same day, amount and "
                   "payee: %3. Where the bank gave the same line a new id, delete the one you do not keep.");
// Unlike the notices above it, these lines were not booked: the earlier import's transaction is
// gone, and %2 lists the lines left out. The plural moves the account and the list to %2 and %3.
inline constexpr char lineBookedBeforeGone[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 line of the statement was not booked: an earlier import booked it into \"%1\", and "
                   "its transaction is no longer there: %2. If it was taken out by mistake, enter it again "
                   "by hand.");
inline constexpr char linesBookedBeforeGone[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 lines of the statement were not booked: earlier imports booked them into \"%2\", "
                   "and their transactions are no longer there: %3. Any taken out by mistake can be "
                   "entered again by hand.");
// A line that matches an earlier one with the sign the other way is left out, and the text points
// to entry by hand in case it is a refund.
inline constexpr char lineOtherSignRepeat[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 line of the statement was not booked: it repeats a line an earlier import booked into "
                   "\"%1\" with the other sign: %2. If it is a refund of that line, enter it by hand.");
inline constexpr char linesOtherSignRepeat[] = QT_TRANSLATE_NOOP(
    "ImportTexts",
    "%1 lines of the statement were not booked: they repeat lines earlier imports booked into "
    "\"%2\" with the other sign: %3. Any that is a refund of its line can be entered by hand.");
// %2 comes before %1 in the words. QString::arg fills by number, not by place, so arg(account,
// day, list) still puts the day after "begins on". In the plural, the count takes %1, the account
// %2, the day %3 and the list %4.
inline constexpr char lineTakenOnLastDay[] = QT_TRANSLATE_NOOP(
    "ImportTexts",
    "1 line of the statement was not booked: it begins on %2, the last day earlier imports into "
    "\"%1\" reached, and the line was taken for the line alike they booked that day: %3. If "
    "it is a second purchase, enter it by hand.");
inline constexpr char linesTakenOnLastDay[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 lines of the statement were not booked: it begins on %3, the last day earlier imports "
                   "into \"%2\" reached, and the lines were taken for the lines alike they booked that day: "
                   "%4. Any that is a second purchase can be entered by hand.");
// bookAgainTitle, bookAgainQuestion and the two buttons after them make up one question, and the
// buttons name its two answers.
inline constexpr char bookAgainTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Booked Before");
// %1 is the lines earlier imports booked, %2 the account and %3 their list. The line breaks
// written into the text put the list on lines of its own.
inline constexpr char bookAgainQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Earlier imports booked %1 of this statement into \"%2\", and none of what they booked "
                   "is there any more:\n%3\n\nBook them again if you took those imports back to import "
                   "the statement anew; leave them out if you took them out as repeats of transactions "
                   "the account holds.");
inline constexpr char bookAgainButton[] = QT_TRANSLATE_NOOP("ImportTexts", "Book Again");
inline constexpr char leaveOutButton[] = QT_TRANSLATE_NOOP("ImportTexts", "Leave Out");
// The plural shifts each part by one: %1 the count, %2 the account, %3 the first day and %4 the
// list.
inline constexpr char clearedTransactionFirstDayStatement[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "1 cleared transaction of \"%1\" of %2, the first day of the statement, is not in it: "
                   "%3. It keeps its mark, as the statement may begin after it on that day; if the bank "
                   "dropped it, take its mark away or delete it.");
inline constexpr char clearedTransactionsFirstDayStatement[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "%1 cleared transactions of \"%2\" of %3, the first day of the statement, are not in it: "
                   "%4. They keep their mark, as the statement may begin after them on that day; if the "
                   "bank dropped them, take their mark away or delete them.");
// Ends in a comma, as the first half of a sentence that one of the three "because" entries below
// completes. For example: "The statement file was kept, though ... is ticked, because nothing of
// it was imported."
inline constexpr char statementFileWasKeptThough[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The statement file was kept, though \"Delete File After Import\" is ticked,");
inline constexpr char becauseNothingWasImported[] =
    QT_TRANSLATE_NOOP("ImportTexts", "because nothing of it was imported.");
inline constexpr char becauseNotEveryLineWas[] =
    QT_TRANSLATE_NOOP("ImportTexts", "because not every line of it was imported.");
inline constexpr char becauseProblemAbove[] =
    QT_TRANSLATE_NOOP("ImportTexts", "because of the problem above.");
// There is one text per format, naming what a record of it needs. For OFX that is a <STMTTRN>
// block with DTPOSTED and TRNAMT, the same opening tag and tags the OFX reader uses to find blocks
// and read their values.
inline constexpr char velmoraFoundNoLineDate[] =
    QT_TRANSLATE_NOOP("ImportTexts", "Velmora found no line in it with a date and an amount.");
inline constexpr char velmoraFoundNoRecordDate[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Velmora found no record in it with a date (a D line) and an amount (a T line).");
inline constexpr char velmoraFoundNoTransactionNo[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Velmora found no transaction in it: no <STMTTRN> block with a date (DTPOSTED) and an "
                   "amount (TRNAMT).");
inline constexpr char noValidTransactions[] =
    QT_TRANSLATE_NOOP("ImportTexts", "No valid transactions in File \"%1.\"");
inline constexpr char problemTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Problem Importing File");
inline constexpr char noAccounts[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "You cannot import transactions into a Velmora data file with no Accounts. Open a file "
                   "that contains Accounts, or add at least one Account to this file and import the file "
                   "again.");
inline constexpr char importDataTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Import Data");
// Written in the form of a Qt file dialog filter: a name, then patterns in parentheses. A dialog
// given it matches files by those patterns, so a translation has to keep them as they are.
inline constexpr char importableFilesCsvQifOfx[] =
    QT_TRANSLATE_NOOP("ImportTexts", "Importable Files (*.csv *.qif *.ofx *.qfx)");
inline constexpr char badFileType[] =
    QT_TRANSLATE_NOOP("ImportTexts", "Bad file type. You can only import CSV, QIF, OFX or QFX files.");
inline constexpr char importingTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Importing File");
inline constexpr char notEnoughMemory[] =
    QT_TRANSLATE_NOOP("ImportTexts", "There is not enough memory to import \"%1\".");
// %1 lists the lines whose unsigned amounts nothing settles. The two answers are to book them as
// paid out or as written.
inline constexpr char csvSignsQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The amounts of this statement carry no sign, and neither its balance, nor the kind of "
                   "its lines, nor the account's earlier imports tell whether the money of these lines was "
                   "paid out or paid in: %1.\n\nBook them as paid out, or as the statement writes them, as "
                   "money paid in?");
// The OFX form of the question fits the case settleOfxSigns marks as in doubt. No amount of the
// file is negative, some positive lines have a TRNTYPE of money out, and neither LEDGERBAL against
// the balance before nor the earlier imports decide. %1 lists those lines.
inline constexpr char ofxSignsQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The amounts of this statement are all written without a minus sign, and neither its "
                   "balance nor the account's earlier imports tell whether that is their sign. Their kind "
                   "(TRNTYPE) names these lines money paid out: %1.\n\nBook them as paid out, as their kind "
                   "says, or as the statement writes them, as money paid in?");
inline constexpr char signsTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Signs of the Statement");
inline constexpr char bookAsPaidOut[] = QT_TRANSLATE_NOOP("ImportTexts", "Book as Paid Out");
inline constexpr char bookAsWritten[] = QT_TRANSLATE_NOOP("ImportTexts", "Book as Written");
// Carries a verb, so that %1 of earlierMonthFirstQuestion or earlierDayFirstQuestion reads on, as
// in "2 lines fall on another day read month first".
inline constexpr char oneLineFalls[] = QT_TRANSLATE_NOOP("ImportTexts", "1 line falls");
inline constexpr char manyLinesFall[] = QT_TRANSLATE_NOOP("ImportTexts", "%1 lines fall");
// Fits the case where the option and the account's earlier imports of this kind of statement
// disagree on the order. %1 is the lines whose date would change, and %2 is the account.
inline constexpr char earlierMonthFirstQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement read both ways round: %1 on another day read month first. "
                   "\"Use dd/mm/yyyy Date Format\" is ticked, but the earlier imports of \"%2\" of this "
                   "kind were read month first (01/31/2024).\n\nRead this statement's dates month first, as "
                   "before, or day first (31/01/2024)?");
inline constexpr char earlierDayFirstQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement read both ways round: %1 on another day read day first. "
                   "\"Use dd/mm/yyyy Date Format\" is unticked, but the earlier imports of \"%2\" of this "
                   "kind were read day first (31/01/2024).\n\nRead this statement's dates day first, as "
                   "before, or month first (01/31/2024)?");
inline constexpr char dateOrderTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Date Order of the Statement");
inline constexpr char readMonthFirst[] = QT_TRANSLATE_NOOP("ImportTexts", "Read Month First");
inline constexpr char readDayFirst[] = QT_TRANSLATE_NOOP("ImportTexts", "Read Day First");
// The ticked or unticked option decides which reading is named first, with %1 for it and %2 for
// the other. So untoldDayFirstQuestion and untoldMonthFirstQuestion hold the same question in the
// two orders.
inline constexpr char untoldDayFirstQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement read both ways round, and neither the statement nor the "
                   "account's earlier imports tell which is meant. Read day first, as \"Use dd/mm/yyyy Date "
                   "Format\" is ticked, they are %1; read month first, %2.\n\nRead this statement's dates "
                   "day first (31/01/2024) or month first (01/31/2024)?");
inline constexpr char untoldMonthFirstQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement read both ways round, and neither the statement nor the "
                   "account's earlier imports tell which is meant. Read month first, as \"Use dd/mm/yyyy "
                   "Date Format\" is unticked, they are %1; read day first, %2.\n\nRead this statement's "
                   "dates month first (01/31/2024) or day first (31/01/2024)?");
inline constexpr char andMoreAfter[] = QT_TRANSLATE_NOOP("ImportTexts", "and %1 more");
inline constexpr char swapTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Swap Payment and Deposit");
inline constexpr char swapQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Book the lines as the statement writes them, or swap payments and deposits?");
// The swap notices end in a colon, so a list of the lines follows. swapEvidenceDisagrees and
// swapEarlierAsWritten take the account as %1; swapBalanceAsWritten and swapOnlyPayments take no
// argument.
inline constexpr char swapEvidenceDisagrees[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "\"Swap Payment and Deposit\" is ticked, and the statement's own balance and the earlier "
                   "imports of \"%1\" of this kind of statement disagree on whether its payments and "
                   "deposits are swapped:");
inline constexpr char swapButton[] = QT_TRANSLATE_NOOP("ImportTexts", "Swap");
inline constexpr char swapEarlierAsWritten[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "\"Swap Payment and Deposit\" is ticked, but the earlier imports of \"%1\" of this kind "
                   "of statement were booked as they were written, not swapped:");
inline constexpr char swapBalanceAsWritten[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "\"Swap Payment and Deposit\" is ticked, but the statement's own balance agrees with its "
                   "lines as they are written, not swapped:");
// Every line here is a payment, so a swap would book each one as a deposit. The question after it
// therefore speaks of payments and deposits only.
inline constexpr char swapOnlyPayments[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "\"Swap Payment and Deposit\" is ticked, but this statement writes every line as a "
                   "payment, so swapped, every line would be booked as a deposit:");
inline constexpr char swapOnlyPaymentsQuestion[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Book the lines as payments, as the statement writes them, or swap them into deposits?");
inline constexpr char bookAsPayments[] = QT_TRANSLATE_NOOP("ImportTexts", "Book as Payments");
inline constexpr char swapIntoDeposits[] = QT_TRANSLATE_NOOP("ImportTexts", "Swap into Deposits");
inline constexpr char importingShortTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Importing");
inline constexpr char thereNoNewTransactionsImport[] =
    QT_TRANSLATE_NOOP("ImportTexts", "There are no new transactions to import.");
inline constexpr char checkpointTitle[] = QT_TRANSLATE_NOOP("ImportTexts", "Import Checkpoint");
inline constexpr char checkpointYourDataWasCreated[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "A checkpoint of your data was created before the import. If things went wrong, you can "
                   "restore the checkpoint under the File menu.");
inline constexpr char autoImportCheckpointingCanTurned[] =
    QT_TRANSLATE_NOOP("ImportTexts", "Auto import checkpointing can be turned off in the settings.");
inline constexpr char malformedCsv[] = QT_TRANSLATE_NOOP("ImportTexts", "Malformed CSV File.");
inline constexpr char unclearAmountColumn[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The statement cannot be imported: Velmora cannot tell which of its columns %1 holds the "
                   "amount. Head that column \"Amount\", or the columns of money paid out and in \"Debit\" "
                   "and \"Credit\", and import the statement again.");
// %1 is the line, %2 the fee as written and %3 the column it stands in. The whole import is
// refused, since a fee beside an amount carries no sign.
inline constexpr char feeColumn[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Line %1 of the statement writes %2 in its column %3 beside the amount, and Velmora "
                   "cannot tell whether that money was paid out or paid in with the line. Nothing was "
                   "imported. Export the statement with each fee in its line's amount, or as a line of its "
                   "own, and import it again.");
inline constexpr char unsignedLines[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The amounts of this statement carry no sign, and for %1 nothing in the file tells "
                   "whether the money was paid out or paid in: %2. Nothing was imported. Export the "
                   "statement with signed amounts, or with columns of money paid out and paid in, and "
                   "import it again.");
// Begins with a space, so it reads as a second sentence when appended straight after a text ending
// in a full stop, such as malformedCsv. fieldCount begins the same way.
inline constexpr char unclosedQuote[] = QT_TRANSLATE_NOOP(
    "ImportTexts", " The quotation mark that opens a field on line %1 is never closed, so the rest of the "
                   "file cannot be told into its lines. Nothing was imported.");
inline constexpr char fieldCount[] = QT_TRANSLATE_NOOP(
    "ImportTexts", " %1 of its %2 lines do not have the %3 fields that %4 (line %5 has %6), so their "
                   "columns cannot be told apart. A field that holds a comma must stand in quotation marks: "
                   "export the statement again and import it again. Nothing was imported.");
// Fitted to follow "the %3 fields that" in fieldCount. Its partner widthOfFirstLine says "has",
// because a first line has fields where a header names them.
inline constexpr char widthOfHeader[] = QT_TRANSLATE_NOOP("ImportTexts", "its header names");
inline constexpr char widthOfFirstLine[] = QT_TRANSLATE_NOOP("ImportTexts", "its first line has");
inline constexpr char otherSeparator[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The columns of this statement are separated by %1, not by commas, so Velmora cannot "
                   "tell them apart. Export the statement from your bank as comma-separated values (CSV), "
                   "or save it so with commas between its columns, and import it again.");
inline constexpr char unknownDateForm[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The dates of this statement's column %1 are written in a form Velmora does not read, "
                   "such as \"%2\". Export the statement with dates such as 01/31/2024, 31/01/2024, "
                   "2024-01-31 or 31 Jan 2024, and import it again.");
inline constexpr char malformedOfx[] = QT_TRANSLATE_NOOP("ImportTexts", "Malformed OFX File.");
// %1 is the file's beginning as the OFX reader's beginningOf gives it: the simplified text cut to
// 40 characters, with each character that is not printable replaced by '?'. The reader refuses
// with it when the text holds neither <OFX> nor OFXHEADER.
inline constexpr char notOfx[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This file holds no OFX statement: Velmora found none of the OFX tags in it. It begins "
                   "with \"%1\". Nothing was imported; download the statement from your bank again as OFX, "
                   "QFX, QIF or CSV.");
// noOfxStatementMessage picks this text when the MESSAGE it found is empty, and
// noOfxStatementWithMessage otherwise, with the message as %1.
inline constexpr char noOfxStatement[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This OFX file holds no statement of an account, only the bank's other messages. Nothing "
                   "was imported; download the statement from your bank again.");
inline constexpr char noOfxStatementWithMessage[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This OFX file holds no statement of an account, only a message of the bank: \"%1\". "
                   "Nothing was imported; download the statement from your bank again.");
// %1 is the CODE of a STATUS whose SEVERITY is ERROR. ofxErrorStatusMessage uses this text when
// the MESSAGE is empty, and otherwise the next one with the message as %2. So code 2000 with no
// message gives "(code 2000) and gave no message".
inline constexpr char ofxErrorStatus[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The bank answered this download with an error (code %1) and gave no message of its own, "
                   "so its lines may be incomplete or wrong. Nothing was imported; download the statement "
                   "from your bank again.");
inline constexpr char ofxErrorStatusWithMessage[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The bank answered this download with an error (code %1): \"%2\". Its lines may be "
                   "incomplete or wrong, so nothing was imported; download the statement from your bank "
                   "again.");
// %1 is the line, %2 the amount as written and %3 the largest amount kept.
inline constexpr char amountTooLarge[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Line %1 of the statement holds the amount %2, beyond the largest amount Velmora can "
                   "keep (%3 either way). Nothing was imported.");
inline constexpr char amountPastTheCent[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "Line %1 of the statement holds the amount %2, with more decimals than the cents Velmora "
                   "keeps: booked, it would be another amount than the bank's. Nothing was imported. Export "
                   "the statement with amounts in cents, or enter this transaction by hand.");
// The three decimal texts name one line as a sample: %1 is its number and %2 its amount.
// unclearDecimalComma fits a file whose decimals are known to follow a comma; the other two fit a
// file where no amount shows the mark.
inline constexpr char unclearDecimalPoint[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The amounts of this statement write a point before three digits, as line %1 does (%2), "
                   "and none of them shows whether the point marks the decimals or the thousands, so "
                   "Velmora cannot tell the amounts. Nothing was imported. Export the statement with two "
                   "decimals in every amount, and import it again.");
inline constexpr char unclearDecimalComma[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This statement writes its decimals after a comma, and line %1 writes a comma before "
                   "three digits (%2), which may mark three decimals or the thousands, so Velmora cannot "
                   "tell the amount. Nothing was imported. Export the statement with two decimals in every "
                   "amount, and import it again.");
inline constexpr char unclearComma[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The amounts of this statement write a comma before three digits, as line %1 does (%2), "
                   "and none of them shows whether the comma marks the decimals or the thousands, so "
                   "Velmora cannot tell the amounts. Nothing was imported. Export the statement with two "
                   "decimals in every amount, and import it again.");
// %1 says where the word stands, itsColumn for a column or itsTrnType, and %2 is the word.
// settleOfxSigns passes the first TRNTYPE that points either way, or noTrnType when it was empty,
// giving "its TRNTYPE holds "POS"".
inline constexpr char unknownDirection[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The statement cannot be imported: its amounts carry no sign, and %1 holds \"%2\", which "
                   "Velmora cannot tell as money paid out or paid in, so it would book some payments as "
                   "deposits. Export the statement with signed amounts, or with columns of money paid out "
                   "and in, and import it again. Nothing was imported.");
inline constexpr char statementNotAFile[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "\"%1\" is not a file but a folder, a device or a pipe, so it cannot be read as a "
                   "statement.");
inline constexpr char statementTooLarge[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "The file \"%1\" is larger than 64 MiB, far more than any bank statement holds, so it "
                   "was not read.");
// readOfxData refuses any text holding <INVSTMTRS> with this refusal, before it looks for
// transaction blocks.
inline constexpr char investmentStatement[] = QT_TRANSLATE_NOOP(
    "ImportTexts", "This statement holds investments (shares, funds, their trades and dividends), not the "
                   "money of a bank or card account, so Velmora cannot import it. Nothing was imported.");
// balanceTooLarge is about a sum: %2 is what the record of %1 would carry past the limit %3.
// recordTooLarge is about a single record beyond the limit %2.
inline constexpr char balanceTooLarge[] = QT_TRANSLATE_NOOP(
    "ImportTexts",
    "The statement cannot be imported: its record of %1 would take %2 beyond %3 either way, the most "
    "Velmora can hold.");
inline constexpr char recordTooLarge[] = QT_TRANSLATE_NOOP(
    "ImportTexts",
    "The statement cannot be imported: its record of %1 is larger than Velmora can hold, at most %2 "
    "either way.");
// Four parts for one line: %1 its number, %2 its date, %3 its payee in quotes and %4 its amount.
// These are the same four things settleOfxSigns notes for each OFX line whose sign is in doubt.
inline constexpr char lineInDoubt[] = QT_TRANSLATE_NOOP("ImportTexts", "line %1 (%2, \"%3\", %4)");
// What unknownDirection names as holding a word of no direction.
inline constexpr char itsColumn[] = QT_TRANSLATE_NOOP("ImportTexts", "its column %1");
// settleOfxSigns fills this into %1 of unknownDirection, with the TRNTYPE value as %2.
inline constexpr char itsTrnType[] = QT_TRANSLATE_NOOP("ImportTexts", "its TRNTYPE");
// Stands in %2 of unknownDirection for an empty TRNTYPE, so the text never shows empty quotation
// marks.
inline constexpr char noTrnType[] = QT_TRANSLATE_NOOP("ImportTexts", "(nothing)");

} // namespace importtexts

// An entry of the table as the user reads it.
inline QString importText(const char* text)
{
    // Looks the text up under the "ImportTexts" context in the installed translators, and gives it
    // back unchanged when none has it. The context must stay the one the table's QT_TRANSLATE_NOOP
    // uses, or every lookup misses and the source words show.
    return QCoreApplication::translate("ImportTexts", text);
}

#endif // IMPORTTEXTS_H
