#ifndef IMPORTMATCH_H
#define IMPORTMATCH_H

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "import/importoptions.h"
#include "import/ximportitem.h"
#include "model/xindex.h"

class VelmoraData;
class XManager;

// One possible pair: a position in the account's records, a position in the imported
// records, and how well they fit.
struct ImportCandidate
{
    qint64 existing = 0;
    qint64 imported = 0;
    qint32 score = 0;
};

// The score of an existing record (a row of the account's records) against an imported one.
using ImportScore = std::function<int(const XIndexItem&, const XImportItem&)>;

// What an import did that the user is to be told: how many cleared transactions lost their
// mark, over which days (null when it looked at none), and whether a checkpoint of the
// budget from before the import exists (the caller's to say, who took it).
struct ImportSummary
{
    qint64 uncleared = 0;
    QDate unclearedFrom;
    QDate unclearedTo;
    bool checkpointMade = false;
    // The user cancelled the import when asked how to sign its lines, or the caller's
    // beforeChange said no: nothing was changed.
    bool cancelled = false;
    // How many changes the user would see: none when every line repeats what the account
    // holds and nothing lost its mark.
    int changes = 0;
    // Whether payments and deposits were swapped, for the account's next import.
    bool swapped = false;
    // The transactions no line pairs that the user is to see, each as "date for \"payee\"
    // (amount)" with the bank's date and payee where an import stamped them: the uncleared
    // ones of the statement's days that an earlier import booked or paired (a line the bank
    // marked pending and posted with another amount, or dropped), and, with un-clearing
    // asked for, the cleared ones of its first day, which keep their mark.
    QStringList openEarlier;
    QStringList keptOnFirstDay;
    // The lines booked beside a transaction they may stand for (one the user entered, or one
    // of a line the bank marked pending), each "line beside transaction".
    QStringList mayRepeat;
    // The lines left out only because an earlier import booked them, whose transactions are
    // no longer in the account, each as "date for \"payee\" (amount)".
    QStringList leftOutBooked;
    // The lines left out as repeats of lines booked before with the other sign.
    QStringList leftOutOtherSign;
    // The lines of the statement's first day left out as lines alike that earlier imports
    // booked on that day, the last they reached: the statement may hold only what came after
    // them that day, so that a line may be a second purchase.
    QStringList leftOutLastDay;
    // The lines of a new bank id booked beside a transaction an import booked from a line
    // of the same day, amount and payee, each "line beside transaction".
    QStringList newIdBeside;
    QDate firstDay;
};

// How a statement that "Swap Payment and Deposit" may turn wrongly is to be booked.
enum class SwapAnswer { Swap, AsWritten, Cancel };

// The question put then: its words, with the lines named, and the words of its answer to
// book the lines as written and of its answer to swap them.
struct SwapQuestion
{
    QString text;
    QString asWritten;
    QString swap;
};

// Whether lines an earlier import booked, whose transactions are gone, are booked again.
enum class BookAgainAnswer { BookAgain, LeaveOut, Cancel };

// The question put then: the account, and the lines, each "date for \"payee\" (amount)".
struct BookAgainQuestion
{
    QString account;
    QStringList lines;
};

// What the booking asks whoever runs it, through no widget: the caller puts the questions
// to the user as it sees fit. A question without its answerer is answered Cancel; an import
// without beforeChange goes on.
struct ImportQuestions
{
    std::function<SwapAnswer(const SwapQuestion&)> swap;
    // Asked when every line the statement repeats of earlier imports has lost its
    // transaction (an import taken back, or redone with other options); without it the
    // lines are left out and named.
    std::function<BookAgainAnswer(const BookAgainQuestion&)> bookAgain;
    // Asked once everything is settled and only when the import is about to change the
    // budget (the caller's checkpoint); false ends the import unchanged, as cancelled.
    std::function<bool()> beforeChange;
};

// Brings the account of the options up to date with the imported records, in the document
// given: pairs them with its transactions (Smart Import), marks confirmed ones pending, takes
// the mark from cleared ones the statement lacks over the days it covers (its period, where
// the statement gives one, held to its lines; not its first day, whose cleared records it
// lacks are named instead), names the uncleared ones of earlier statements it lacks, and
// creates the rest with guessed envelopes. It shows nothing and opens nothing: what the user
// is to be told comes back in the summary, and questions go to the caller. A record an
// import booked or paired stands for that bank line alone: it pairs again only with the
// same line, or over the statement's days with one the bank moved or wrote anew. A line the
// bank marks as pending is booked, or leaves its partner, uncleared. Records without a date
// are left out. earlier: how the account's earlier imports of the same kind of statement
// were read, which decides whether "Swap Payment and Deposit" swaps; without them a
// statement of nothing but payments that would become one of deposits is asked about
// (Cancel changes nothing); balance: how the statement's own balances fit its lines as
// written and swapped, the other evidence for the swap. The whole statement is measured
// against what the budget may hold before anything changes. Messages thrown by the document
// pass through; what was done until then stays.
ImportSummary processImport(XImportList& items, const ImportOptions& options, VelmoraData& document,
                            const StatementPeriod& period = StatementPeriod(),
                            const StatementLayout& earlier = StatementLayout(),
                            const std::optional<BalanceFit>& balance = std::nullopt,
                            const ImportQuestions& ask = ImportQuestions());

// Every pair that scores above 0, best first; equal scores keep the order of the scan, the
// older existing record first, then the earlier imported record. Records of different
// amounts never fit, so only equal amounts are scored.
QList<ImportCandidate> matchPairs(const XManager& manager, const XIndex& existing, const XImportList& items,
                                  const ImportScore& score);

// The pairs chosen from the best down, each existing and each imported record at most once,
// in the order of choosing.
QList<ImportCandidate> assignMatches(const XManager& manager, const XIndex& existing,
                                     const XImportList& items, const ImportScore& score);

// The envelope for a new transaction from the record's payee: the one envelope of every
// record of the account dated on or after the cutoff whose bank payee is more alike than
// the threshold, else the default envelope (also when they differ or have none).
qint32 guessEnvelope(const XManager& manager, const XImportItem& item, qint32 accountId, const QDate& cutoff,
                     int threshold, qint32 defaultEnvelope);

#endif // IMPORTMATCH_H
