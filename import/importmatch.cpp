#include "import/importmatch.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "import/bookedlines.h"
#include "import/importpayeeindex.h"
#include "import/importrepeats.h"
#include "import/importtexts.h"
#include "import/scorefunctor.h"
#include "import/xfilterpytomatch.h"
#include "import/ximportfilter.h"
#include "model/balanceroom.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// How far before the earliest imported date the account's records are looked at.
constexpr int matchWindowDays = 30;

// How far apart two neighbouring dates of a statement's lines may lie and still belong to
// one run of its lines.
constexpr int runGapDays = 31;

// A text filter of the options: when the pattern matches, the text becomes its first group.
class TextFilter
{
public:
    explicit TextFilter(const QString& pattern)
    {
        if (!pattern.isEmpty())
            expression.setPattern(pattern);
        active = !pattern.isEmpty() && expression.isValid();
    }

    void apply(QString& text) const
    {
        if (!active)
            return;
        const QRegularExpressionMatch match = expression.match(text);
        if (match.hasMatch())
            text = match.captured(1);
    }

private:
    QRegularExpression expression;
    bool active = false;
};

// What the import will do to the account's and the envelopes' balances, followed record
// by record before anything is changed; the first record that would take a balance beyond
// what the budget may hold refuses the whole statement.
class ImportRoom
{
public:
    explicit ImportRoom(const VelmoraData& document)
        : accounts(document.accounts)
        , envelopes(document.envelopes)
    {}

    void change(const XData& before, const XData& after)
    {
        accounts.book(before, -1);
        envelopes.book(before, -1);
        add(after);
    }

    // A new record: a change from nothing.
    void add(const XData& record)
    {
        accounts.book(record, 1);
        envelopes.book(record, 1);
    }

    void refuseBeyond(const XImportItem& item)
    {
        QString what = accounts.beyond();
        if (what.isEmpty())
            what = envelopes.beyond();
        if (!what.isEmpty())
            throw ovRefused(
                importText(importtexts::balanceTooLarge).arg(namedRecord(item), what, boundText()));
        accounts.commit();
        envelopes.commit();
    }

private:
    AccountList::Room accounts;
    EnvelopeList::Room envelopes;
};

// The days a statement accounts for. The lines' dates, in order, are cut into runs
// wherever two neighbours lie more than runGapDays apart, and the run with the most lines
// (the later of equal runs) stands for the statement, so that a chargeback dated years back
// or a line far ahead does not stretch the days. They run from the run's first date to its
// last; a period (DTSTART to DTEND) starts them at its own start, yet no earlier than
// runGapDays before the run, so that a period reaching back over years is not believed, and
// ends them at its end when that comes before the run's last date.
struct StatementDays
{
    // Every day the statement covers, its first day included: an earlier record of these
    // days that no line repeats may pair with a line the bank moved or wrote anew.
    StatementPeriod matching;
    // The days whose cleared records lose their mark when no line pairs them: the same
    // without the statement's own first day (the first line's, or DTSTART's), which may
    // hold lines of the statement before.
    StatementPeriod unclearing;
    // That first day is left out of the un-clearing days.
    bool firstDayLeftOut = false;
};

StatementDays statementDays(const XImportList& items, const StatementPeriod& period)
{
    // How many lines fall on each day, the days in order: a long statement has far fewer
    // days than lines.
    QHash<QDate, qint64> linesOn;
    for (const XImportItem& item : items)
        ++linesOn[item.date];
    if (linesOn.isEmpty())
        return StatementDays();
    std::vector<std::pair<QDate, qint64>> dayLines;
    dayLines.reserve(size_t(linesOn.size()));
    for (auto day = linesOn.cbegin(); day != linesOn.cend(); ++day)
        dayLines.emplace_back(day.key(), day.value());
    std::sort(dayLines.begin(), dayLines.end(),
              [](const std::pair<QDate, qint64>& a, const std::pair<QDate, qint64>& b) {
                  return a.first < b.first;
              });
    size_t bestStart = 0;
    size_t bestEnd = 0;
    qint64 bestLines = 0;
    size_t start = 0;
    qint64 lines = 0;
    for (size_t i = 0; i < dayLines.size(); ++i) {
        lines += dayLines[i].second;
        if (i + 1 < dayLines.size() && dayLines[i].first.daysTo(dayLines[i + 1].first) <= runGapDays)
            continue;
        if (lines >= bestLines) {
            bestStart = start;
            bestEnd = i;
            bestLines = lines;
        }
        start = i + 1;
        lines = 0;
    }
    const QDate first = dayLines[bestStart].first;
    const QDate last = dayLines[bestEnd].first;
    StatementDays days;
    days.matching = {first, last};
    days.firstDayLeftOut = true;
    if (period.start.isValid() && period.end.isValid() && period.start <= period.end) {
        days.matching.start = std::max(period.start, first.addDays(-runGapDays));
        days.matching.end = std::min(period.end, last);
        // A start held to the lines is no day of the statement's own beginning.
        days.firstDayLeftOut = days.matching.start == period.start;
    }
    if (days.matching.start > days.matching.end)
        return StatementDays();
    days.unclearing = days.matching;
    if (days.firstDayLeftOut)
        days.unclearing.start = days.unclearing.start.addDays(1);
    if (days.unclearing.start > days.unclearing.end)
        days.unclearing = StatementPeriod();
    return days;
}

} // namespace

QList<ImportCandidate> matchPairs(const XManager& manager, const XIndex& existing, const XImportList& items,
                                  const ImportScore& score)
{
    // The imported positions of each amount, in list order.
    QHash<qint64, std::vector<qint64>> byAmount;
    byAmount.reserve(items.size());
    for (qint64 i = 0; i < items.size(); ++i)
        byAmount[items[i].amount].push_back(i);

    QList<ImportCandidate> candidates;
    for (qint64 e = 0; e < existing.size(); ++e) {
        const auto same = byAmount.constFind(manager.data(existing[e].xid).amount);
        if (same == byAmount.cend())
            continue;
        for (const qint64 i : *same) {
            const int fit = score(existing[e], items[i]);
            // A day limit beyond the date step's reach gives scores below 0: no pair either.
            if (fit > 0)
                candidates.append({e, i, fit});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ImportCandidate& a, const ImportCandidate& b) { return a.score > b.score; });
    return candidates;
}

QList<ImportCandidate> assignMatches(const XManager& manager, const XIndex& existing,
                                     const XImportList& items, const ImportScore& score)
{
    std::vector<bool> existingTaken(size_t(existing.size()), false);
    std::vector<bool> importedTaken(size_t(items.size()), false);
    QList<ImportCandidate> chosen;
    for (const ImportCandidate& candidate : matchPairs(manager, existing, items, score)) {
        if (existingTaken[size_t(candidate.existing)] || importedTaken[size_t(candidate.imported)])
            continue;
        existingTaken[size_t(candidate.existing)] = true;
        importedTaken[size_t(candidate.imported)] = true;
        chosen.append(candidate);
    }
    return chosen;
}

qint32 guessEnvelope(const XManager& manager, const XImportItem& item, qint32 accountId, const QDate& cutoff,
                     int threshold, qint32 defaultEnvelope)
{
    XFilterPytoMatch filter(item.pyto, accountId, cutoff, threshold);
    const XIndex found = manager.query(XTotalKind::NoTotal, filter,
                                       XSortSpec(XDataField::Date, Qt::DescendingOrder), XNameMaps());
    if (found.isEmpty())
        return defaultEnvelope;
    const qint32 envelope = manager.data(found.first().xid).envelope;
    if (envelope == -1)
        return defaultEnvelope;
    for (const XIndexItem& row : found) {
        if (manager.data(row.xid).envelope != envelope)
            return defaultEnvelope;
    }
    return envelope;
}

namespace {

// How many lines a question names before it counts the rest.
constexpr int namedLinesMax = 8;

QStringList namedLines(const XImportList& items)
{
    QStringList named;
    for (const XImportItem& item : items) {
        if (named.size() == namedLinesMax) {
            named << importText(importtexts::andMoreAfter).arg(items.size() - namedLinesMax);
            break;
        }
        named << namedRecord(item);
    }
    return named;
}

// The question, its answer to book the lines as written and its answer to swap them, put
// to the caller; Cancel when nobody answers.
SwapAnswer askSwap(const QString& why, const QString& asWritten, const QString& swap,
                   const ImportQuestions& ask)
{
    if (!ask.swap)
        return SwapAnswer::Cancel;
    return ask.swap(SwapQuestion{why, asWritten, swap});
}

// "Swap Payment and Deposit" is for a bank that writes payments and deposits the other way
// round. Left ticked from a month that needed it, it would turn a card's month of purchases
// into deposits. The statement's own balances, where they fit one reading and not the
// other, and the account's earlier imports of the same kind of statement decide: where they
// point to the swap, the lines are swapped; where they point to the lines as written, or
// disagree, the user is asked, with the lines named. Without either a statement of nothing
// but payments, which would become one of deposits alone, is asked about with its lines
// named, and any other is swapped as the option says. The payees the account booked before
// never decide: one refund of a known shop would turn the whole month.
SwapAnswer decideSwap(const XImportList& items, const StatementLayout& earlier,
                      const std::optional<BalanceFit>& balance, const QString& account,
                      const ImportQuestions& ask)
{
    // The first reading books the lines as written, the second swaps them.
    ReadingEvidence evidence;
    if (balance)
        evidence.balance(balance->asWritten, balance->swapped);
    if (earlier.swapped)
        evidence.earlier(!*earlier.swapped);
    const ReadingEvidence::Verdict verdict = evidence.verdict();
    if (verdict == ReadingEvidence::Second)
        return SwapAnswer::Swap;
    const QString lines =
        QStringLiteral("\n") + namedLines(items).join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    const QString question = importText(importtexts::swapQuestion);
    if (evidence.disagrees())
        return askSwap(importText(importtexts::swapEvidenceDisagrees).arg(account) + lines + question,
                       importText(importtexts::bookAsWritten), importText(importtexts::swapButton), ask);
    if (earlier.swapped == false)
        return askSwap(importText(importtexts::swapEarlierAsWritten).arg(account) + lines + question,
                       importText(importtexts::bookAsWritten), importText(importtexts::swapButton), ask);
    if (verdict == ReadingEvidence::First)
        return askSwap(importText(importtexts::swapBalanceAsWritten) + lines + question,
                       importText(importtexts::bookAsWritten), importText(importtexts::swapButton), ask);
    const bool onlyPayments =
        std::all_of(items.cbegin(), items.cend(), [](const XImportItem& item) { return item.amount <= 0; })
        && std::any_of(items.cbegin(), items.cend(), [](const XImportItem& item) { return item.amount < 0; });
    if (!onlyPayments)
        return SwapAnswer::Swap;
    return askSwap(importText(importtexts::swapOnlyPayments) + lines
                       + importText(importtexts::swapOnlyPaymentsQuestion),
                   importText(importtexts::bookAsPayments), importText(importtexts::swapIntoDeposits), ask);
}

// The statement's records as the matching takes them: dated, and with the signs the user
// asked for. False when the user cancelled the import.
bool prepareRecords(XImportList& items, const ImportOptions& options, const StatementLayout& earlier,
                    const std::optional<BalanceFit>& balance, const ImportQuestions& ask,
                    ImportSummary& summary)
{
    // A record without a date would count as older than every date and pull the whole
    // history of the account into the matching.
    items.removeIf([](const XImportItem& item) { return !item.date.isValid(); });
    // A bank id that several lines of the statement share (0 on every line, the date) tells
    // no line from another: those lines are known as lines without one.
    QHash<QString, qint64> linesOfId;
    for (const XImportItem& item : std::as_const(items)) {
        if (!item.bankId.isEmpty())
            ++linesOfId[item.bankId];
    }
    for (XImportItem& item : items) {
        if (!item.bankId.isEmpty() && linesOfId.value(item.bankId) > 1)
            item.bankId.clear();
    }

    summary.swapped = false;
    if (!options.swapPaymentDeposit)
        return true;
    const SwapAnswer answer = decideSwap(items, earlier, balance, options.account, ask);
    if (answer == SwapAnswer::Swap) {
        summary.swapped = true;
        for (XImportItem& item : items)
            item.amount = negatedHundredths(item.amount);
    }
    return answer != SwapAnswer::Cancel;
}

// The earliest date of the records, and today when none is earlier.
QDate earliestDate(const XImportList& items, const QDate& today)
{
    QDate first = today;
    for (const XImportItem& item : items)
        first = std::min(first, item.date);
    return first;
}

// The latest date of the records, and first when none is later.
QDate latestDate(const XImportList& items, const QDate& first)
{
    QDate last = first;
    for (const XImportItem& item : items)
        last = std::max(last, item.date);
    return last;
}

// What Smart Import found: the account's recent records, the position among them of each
// statement record's partner (-1 for none), and the cleared records that lose their mark.
struct ImportPairing
{
    XIndex existing;
    std::vector<qint64> partnerOf;
    std::vector<qint32> unclearing;
    // The lines earlier imports booked, as settleRepeats found them.
    BookedRepeats repeats;
};

// A line that the bank moved by a few days or wrote anew since an earlier import booked it
// is still that line: a record of the statement's days (its first day included) that an
// import booked or paired, and that no line of the statement repeats, may pair with a line
// of its amount within the day limit that pairs with nothing else. Before those days a
// booked record stands for its own line alone, so that the next statement's daily coffee is
// booked.
void pairMovedLines(ImportPairing& pairing, std::vector<bool>& paired, const XManager& manager,
                    const XImportList& items, const ScoreFunctor& score, const StatementPeriod& days,
                    const std::vector<bool>& newById)
{
    const XIndex& existing = pairing.existing;
    XIndex booked;
    std::vector<qint64> bookedAt;
    for (qint64 e = 0; e < existing.size(); ++e) {
        const QDate bankDate = manager.data(existing[e].xid).bankDate;
        if (!paired[size_t(e)] && bankDate.isValid() && bankDate >= days.start && bankDate <= days.end) {
            booked.append(existing[e]);
            bookedAt.push_back(e);
        }
    }
    if (booked.isEmpty())
        return;
    XImportList open;
    std::vector<qint64> openAt;
    for (qint64 i = 0; i < items.size(); ++i) {
        if (pairing.partnerOf[size_t(i)] < 0 && !newById[size_t(i)]) {
            open.append(items[i]);
            openAt.push_back(i);
        }
    }
    const ImportScore moved = [&score](const XIndexItem& record, const XImportItem& line) {
        return score.movedLineScore(record, line);
    };
    for (const ImportCandidate& pair : assignMatches(manager, booked, open, moved)) {
        pairing.partnerOf[size_t(openAt[size_t(pair.imported)])] = bookedAt[size_t(pair.existing)];
        paired[size_t(bookedAt[size_t(pair.existing)])] = true;
    }
}

// The date a statement line of the record would carry: its bank date once an import has
// stamped it, else its own.
QDate statementDate(const XData& record)
{
    return record.bankDate.isValid() ? record.bankDate : record.date;
}

// The records of the statement's days that no line pairs. The cleared ones over the days to
// unclear lose their mark (when asked for); those of the statement's first day keep it, as
// the statement may hold only the later part of that day, and are named, so that the user
// deals with a line the bank dropped. The uncleared ones booked or paired from a line the
// bank marked pending are named too, up to the statement's last day, also before its first:
// a hold the bank dropped is in no later download. A record that lost its mark to an
// earlier import was named then, and is not named again as one to delete.
void findUnpaired(ImportPairing& pairing, ImportSummary& summary, const XManager& manager,
                  const std::vector<bool>& paired, const StatementDays& days, bool unclear,
                  const BookedLines& booked)
{
    const XIndex& existing = pairing.existing;
    const auto within = [](const QDate& date, const StatementPeriod& period) {
        return period.start.isValid() && date >= period.start && date <= period.end;
    };
    for (qint64 e = 0; e < existing.size(); ++e) {
        if (paired[size_t(e)])
            continue;
        const XData& record = manager.data(existing[e].xid);
        // Only what this statement covers: a transaction after its last day belongs to a
        // later statement.
        const QDate date = statementDate(record);
        if (record.actCleared == NotCleared) {
            if (record.bankDate.isValid() && date <= days.matching.end
                && booked.pending(record.bankDate, record.amount, recordText(record.bankPyto)))
                summary.openEarlier << namedEarlier(record);
        } else if (unclear && within(date, days.unclearing)) {
            pairing.unclearing.push_back(existing[e].xid);
        } else if (unclear && days.firstDayLeftOut && date == days.matching.start) {
            summary.keptOnFirstDay << namedEarlier(record);
        }
    }
    summary.firstDay = days.matching.start;
    if (unclear && days.unclearing.start.isValid()) {
        summary.uncleared = qint64(pairing.unclearing.size());
        summary.unclearedFrom = days.unclearing.start;
        summary.unclearedTo = days.unclearing.end;
    }
}

// The pairs of score 100, as assignMatches would choose them first: record by record, oldest
// first, each taking the first line left that it fits surely. False, with nothing paired,
// when no record can fit a line so. A record an import stamped
// fits only its own bank line (the same amount, bank date and payee), found by one look, so
// that a statement of many lines alike is paired in a time and memory that follow its
// length, not the square of it; a line of a new bank id fits none of them. A record the user
// entered fits surely only by its check number.
bool pairSureRepeats(ImportPairing& pairing, std::vector<bool>& paired, const XManager& manager,
                     const XImportList& items, const ImportOptions& options, const std::vector<bool>& newById)
{
    // The texts are the records' own arrays and the lines' payees, as kept: nothing is copied,
    // and nothing changes them while the pairs are found.
    struct LineKey
    {
        qint64 day;
        qint64 amount;
        QStringView payee;
        bool operator==(const LineKey& o) const
        {
            return day == o.day && amount == o.amount && payee == o.payee;
        }
    };
    struct LineKeyHash
    {
        size_t operator()(const LineKey& k) const { return qHashMulti(0, k.day, k.amount, k.payee); }
    };
    struct Group
    {
        std::vector<qint64> lines;
        size_t next = 0;
    };
    const XIndex& existing = pairing.existing;
    std::unordered_map<LineKey, Group, LineKeyHash> byLine;
    bool anyCheck = false;
    for (qint64 e = 0; e < existing.size(); ++e) {
        const XData& record = manager.data(existing[e].xid);
        if (record.bankDate.isValid())
            byLine[LineKey{record.bankDate.toJulianDay(), record.amount, recordText(record.bankPyto)}];
        else
            anyCheck = anyCheck
                       || (options.uniqueChecks
                           && ScoreFunctor::checkNumber(recordText(record.code), options.maxCheck) > 0);
    }
    if (byLine.empty() && !anyCheck)
        return false;
    QHash<qint64, std::vector<qint64>> checkLines;
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& line = items[i];
        if (!byLine.empty() && !newById[size_t(i)]) {
            const auto group =
                byLine.find(LineKey{line.date.toJulianDay(), line.amount, keptText(line.pyto)});
            if (group != byLine.end())
                group->second.lines.push_back(i);
        }
        if (anyCheck && ScoreFunctor::checkNumber(line.code, options.maxCheck) > 0)
            checkLines[line.amount].push_back(i);
    }
    const ScoreFunctor score(manager, options.uniqueChecks, options.dayLimit, options.maxCheck);
    for (qint64 e = 0; e < existing.size(); ++e) {
        const XData& record = manager.data(existing[e].xid);
        qint64 taken = -1;
        if (record.bankDate.isValid()) {
            Group& group =
                byLine
                    .find(LineKey{record.bankDate.toJulianDay(), record.amount, recordText(record.bankPyto)})
                    ->second;
            while (group.next < group.lines.size()
                   && pairing.partnerOf[size_t(group.lines[group.next])] != -1)
                ++group.next;
            if (group.next < group.lines.size())
                taken = group.lines[group.next];
        } else if (anyCheck && options.uniqueChecks
                   && ScoreFunctor::checkNumber(recordText(record.code), options.maxCheck) > 0) {
            const auto lines = checkLines.constFind(record.amount);
            if (lines == checkLines.cend())
                continue;
            for (const qint64 i : *lines) {
                if (pairing.partnerOf[size_t(i)] == -1 && score(existing[e], items[i]) == 100) {
                    taken = i;
                    break;
                }
            }
        }
        if (taken >= 0) {
            pairing.partnerOf[size_t(taken)] = e;
            paired[size_t(e)] = true;
        }
    }
    return true;
}

// Pairs the records with the account's transactions and finds those of the statement's
// days that no record pairs.
void pairWithAccount(ImportPairing& pairing, ImportSummary& summary, const XManager& manager,
                     const XImportList& items, const ImportOptions& options, const StatementPeriod& period,
                     const QDate& first, const BookedLines& booked)
{
    const StatementDays days = statementDays(items, period);
    QDate from = first.addDays(-matchWindowDays);
    if (days.matching.start.isValid())
        from = std::min(from, days.matching.start);
    pairing.existing = importableRecords(manager, options.accountId, from);
    manager.sortIndex(pairing.existing, XTotalKind::NoTotal, XSortSpec(XDataField::Date, Qt::AscendingOrder),
                      XNameMaps());
    const qint64 maxCheck = options.maxCheck;
    const ScoreFunctor score(manager, options.uniqueChecks, options.dayLimit, maxCheck);

    const XIndex& existing = pairing.existing;
    // A line of a new bank id is a new line: it pairs with no record an import stamped, only
    // with one the user entered.
    std::vector<bool> newById(size_t(items.size()), false);
    bool anyNewById = false;
    for (qint64 i = 0; i < items.size(); ++i) {
        newById[size_t(i)] = booked.isNewById(items[i]);
        anyNewById = anyNewById || newById[size_t(i)];
    }
    std::vector<bool> paired(size_t(existing.size()), false);
    if (!pairSureRepeats(pairing, paired, manager, items, options, newById)) {
        // No record fits any line surely: every pair is scored.
        for (const ImportCandidate& pair : assignMatches(manager, existing, items, score)) {
            pairing.partnerOf[size_t(pair.imported)] = pair.existing;
            paired[size_t(pair.existing)] = true;
        }
    } else {
        // The rest as assignMatches chooses them, among the records and lines left.
        XIndex restRecords;
        std::vector<qint64> restAt;
        for (qint64 e = 0; e < existing.size(); ++e) {
            if (!paired[size_t(e)] && !manager.data(existing[e].xid).bankDate.isValid()) {
                restRecords.append(existing[e]);
                restAt.push_back(e);
            }
        }
        XImportList restLines;
        std::vector<qint64> lineAt;
        for (qint64 i = 0; i < items.size(); ++i) {
            if (pairing.partnerOf[size_t(i)] == -1) {
                restLines.append(items[i]);
                lineAt.push_back(i);
            }
        }
        for (const ImportCandidate& pair : assignMatches(manager, restRecords, restLines, score)) {
            pairing.partnerOf[size_t(lineAt[size_t(pair.imported)])] = restAt[size_t(pair.existing)];
            paired[size_t(restAt[size_t(pair.existing)])] = true;
        }
    }
    if (days.matching.start.isValid())
        pairMovedLines(pairing, paired, manager, items, score, days.matching, newById);
    pairPostedHolds(manager, existing, paired, items, pairing.partnerOf, booked);
    settleRepeats(manager, existing, paired, items, pairing.partnerOf, booked, maxCheck, options.dayLimit,
                  pairing.repeats);
    nameLikelyRepeats(manager, existing, paired, items, pairing.partnerOf, booked, maxCheck, options.dayLimit,
                      summary.mayRepeat);
    if (anyNewById)
        nameNewIdsBeside(manager, existing, items, pairing.partnerOf, booked, summary.newIdBeside);
    nameLastDayRepeats(manager, options.accountId, existing, items, pairing.partnerOf, pairing.repeats,
                       booked, days.matching.start, summary.leftOutLastDay);
    if (days.matching.start.isValid())
        findUnpaired(pairing, summary, manager, paired, days, options.unclear, booked);
}

// The lines left out only because an earlier import booked them, whose transactions are gone
// from the account: a duplicate the user deleted, or an import the user took back. Where
// they are all the statement repeats of earlier imports (no record of those imports is left
// among its lines), the user is asked whether to book them again; otherwise, or when the
// user leaves them out, they are named in the closing box. False when cancelled.
bool settleGoneLines(const XImportList& items, ImportPairing& pairing, const ImportOptions& options,
                     const ImportQuestions& ask, ImportSummary& summary)
{
    for (const qint64 i : pairing.repeats.otherSign)
        summary.leftOutOtherSign << namedRecord(items[i]);
    const std::vector<qint64>& gone = pairing.repeats.gone;
    if (gone.empty())
        return true;
    QStringList named;
    named.reserve(qsizetype(gone.size()));
    for (const qint64 i : gone)
        named << namedRecord(items[i]);
    if (!pairing.repeats.anyKept) {
        // Without an answerer the lines stay out: that changes the budget least.
        const BookAgainAnswer answer = ask.bookAgain
                                           ? ask.bookAgain(BookAgainQuestion{options.account, named})
                                           : BookAgainAnswer::LeaveOut;
        if (answer == BookAgainAnswer::Cancel)
            return false;
        if (answer == BookAgainAnswer::BookAgain) {
            for (const qint64 i : gone)
                pairing.partnerOf[size_t(i)] = -1;
            return true;
        }
    }
    summary.leftOutBooked = named;
    return true;
}

// The new transaction of a statement record, with the options' filters, swaps and codes.
class NewTransactionMaker
{
public:
    explicit NewTransactionMaker(const ImportOptions& options)
        : accountId(options.accountId)
        , maxCheck(options.maxCheck)
        , payeeFilter(options.payeeFilter)
        , memoFilter(options.memoFilter)
        , swapTexts(options.swapPayeeAndMemo)
        , depositCode(options.depositCode)
        , paymentCode(options.paymentCode)
    {}

    // The transaction in the envelope settled for it, written into a template that holds
    // nothing else (a blank one, or one this maker filled before): the one description
    // that the room check measures and the import books. A template is a QObject with no
    // move, so one is filled again and again rather than one made for each record.
    void fill(XTemplate& t, const XImportItem& item, qint32 envelope) const
    {
        fillBooking(t, item, envelope);
        t.code = item.code;
        if (maxCheck > 0 && t.code.toLongLong() > maxCheck)
            t.code.clear();
        if (t.code.isEmpty())
            t.code = item.amount < 0 ? paymentCode : depositCode;
        t.memo = item.memo;
        t.pyto = item.pyto;
        payeeFilter.apply(t.pyto);
        memoFilter.apply(t.memo);
        if (swapTexts)
            std::swap(t.pyto, t.memo);
    }

    // Of the same, what the trees book: its kind, account, envelope, date, mark and amount.
    void fillBooking(XTemplate& t, const XImportItem& item, qint32 envelope) const
    {
        t.type = Simple;
        t.account = accountId;
        t.envelope = envelope;
        t.date = item.date;
        t.actCleared = item.cleared ? Pending : NotCleared;
        t.amount = item.amount;
    }

private:
    qint32 accountId;
    qint64 maxCheck;
    TextFilter payeeFilter;
    TextFilter memoFilter;
    bool swapTexts;
    QString depositCode;
    QString paymentCode;
};

// The envelope of each record that pairs with nothing (-1 for those that pair). A guess sees
// the records that earlier statement records pair or create, with the bank payee the import
// gives them; those not yet created take numbers past the store's slots.
std::vector<qint32> settleEnvelopes(const XManager& manager, std::optional<ImportPayeeIndex>& payees,
                                    const XImportList& items, const ImportPairing& pairing,
                                    qint32 defaultEnvelope)
{
    const qint32 plannedIds = manager.slotCount();
    std::vector<qint32> envelopeOf(size_t(items.size()), -1);
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& item = items[i];
        if (pairing.partnerOf[size_t(i)] == repeatedLine)
            continue;
        if (pairing.partnerOf[size_t(i)] >= 0) {
            const qint32 xid = pairing.existing[pairing.partnerOf[size_t(i)]].xid;
            const XData& partner = manager.data(xid);
            if (payees && partner.actCleared == NotCleared)
                payees->note(xid, item.pyto, partner.envelope, partner.date);
            continue;
        }
        envelopeOf[size_t(i)] =
            payees ? payees->settle(plannedIds + qint32(i), item.pyto, item.date, defaultEnvelope)
                   : defaultEnvelope;
    }
    return envelopeOf;
}

// A partner that was not cleared takes the bank's mark from a cleared line; from a line the
// bank marks as pending it takes only the bank's date and payee, once, so that it stands
// for that line and is cleared when the bank posts it.
bool marksPartner(const XData& partner, const XImportItem& item)
{
    return partner.actCleared == NotCleared && (item.cleared || !partner.bankDate.isValid());
}

// Measures the whole statement against what the budget may hold, and refuses it at the
// first record that goes beyond.
void refuseBeyondRoom(const VelmoraData& document, const XImportList& items, const ImportPairing& pairing,
                      const std::vector<qint32>& envelopeOf, const NewTransactionMaker& maker)
{
    const XManager& manager = document.manager;
    ImportRoom room(document);
    for (const qint32 xid : pairing.unclearing) {
        XData after = manager.data(xid);
        after.actCleared = NotCleared;
        room.change(manager.data(xid), after);
    }
    XTemplate made;
    std::vector<XData> planned;
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& item = items[i];
        // Refused here with the record named, before the store would refuse it unnamed.
        if (!isStorableHundredths(item.amount))
            throw ovRefused(importText(importtexts::recordTooLarge).arg(namedRecord(item), boundText()));
        if (pairing.partnerOf[size_t(i)] == repeatedLine)
            continue;
        if (pairing.partnerOf[size_t(i)] >= 0) {
            const XData& partner = manager.data(pairing.existing[pairing.partnerOf[size_t(i)]].xid);
            if (partner.actCleared == NotCleared && item.cleared) {
                XData after = partner;
                after.actCleared = Pending;
                room.change(partner, after);
            }
        } else {
            maker.fillBooking(made, item, envelopeOf[size_t(i)]);
            manager.plannedRecordsInto(planned, made, false);
            for (const XData& record : planned)
                room.add(record);
        }
        room.refuseBeyond(item);
    }
}

// How many changes applyImport would make that the user would see: none when every line
// repeats what the account holds and nothing loses its mark.
int plannedChanges(const XManager& manager, const XImportList& items, const ImportPairing& pairing)
{
    qint64 changes = qint64(pairing.unclearing.size());
    for (qint64 i = 0; i < items.size(); ++i) {
        const qint64 partner = pairing.partnerOf[size_t(i)];
        if (partner == repeatedLine)
            continue;
        if (partner < 0 || marksPartner(manager.data(pairing.existing[partner].xid), items[i]))
            ++changes;
    }
    return int(std::min<qint64>(changes, 1 << 30));
}

// Un-clears, marks pending and creates what was settled, and gives how many changes the
// user would see.
int applyImport(XManager& manager, const XImportList& items, const ImportPairing& pairing,
                const std::vector<qint32>& envelopeOf, const NewTransactionMaker& maker)
{
    int changes = 0;
    // Each record paired, un-cleared or created is announced on its own, and an open
    // ledger would query the whole store for each; they catch up once when this function
    // returns, also when a message ends it early, before the account's ledger is shown.
    XManager::BulkChange bulk(manager);
    for (const qint32 xid : pairing.unclearing) {
        manager.item(xid)->setField(XDataField::ActClr, qint32(NotCleared));
        ++changes;
    }
    // refuseBeyondRoom measured each line's change against the balances that the changes
    // before it leave, as the store measures each change on its own; only the un-clearing
    // and the first line it measured together. So the store measures those one by one as
    // ever, and from the second line on books what was measured without measuring it again.
    std::optional<XManager::BookingScope> measured;
    XTemplate made;
    for (qint64 i = 0; i < items.size(); ++i) {
        const XImportItem& item = items[i];
        if (i == 1)
            measured.emplace(manager);
        if (pairing.partnerOf[size_t(i)] == repeatedLine)
            continue;
        if (pairing.partnerOf[size_t(i)] >= 0) {
            XItem* partner = manager.item(pairing.existing[pairing.partnerOf[size_t(i)]].xid);
            if (marksPartner(partner->data(), item)) {
                if (item.cleared)
                    partner->setField(XDataField::ActClr, qint32(Pending));
                partner->setBankDate(item.date);
                partner->setBankPyto(item.pyto);
                ++changes;
            }
            partner->markImported();
            continue;
        }
        maker.fill(made, item, envelopeOf[size_t(i)]);
        XItem* created = manager.createItem(made);
        created->markImported();
        created->setBankDate(item.date);
        created->setBankPyto(item.pyto);
        ++changes;
    }
    return changes;
}

} // namespace

ImportSummary processImport(XImportList& items, const ImportOptions& options, VelmoraData& document,
                            const StatementPeriod& period, const StatementLayout& earlier,
                            const std::optional<BalanceFit>& balance, const ImportQuestions& ask)
{
    ImportSummary summary;
    XManager& manager = document.manager;
    const qint32 accountId = options.accountId;
    if (!prepareRecords(items, options, earlier, balance, ask, summary)) {
        summary.cancelled = true;
        return summary;
    }
    const QDate today = ovToday();
    const QDate first = earliestDate(items, today);

    ImportPairing pairing;
    pairing.partnerOf.assign(size_t(items.size()), -1);
    BookedLines booked(document.settings, accountId, first.addDays(-matchWindowDays),
                       latestDate(items, first), items);
    if (options.automatic)
        pairWithAccount(pairing, summary, manager, items, options, period, first, booked);
    if (!settleGoneLines(items, pairing, options, ask, summary)) {
        summary.cancelled = true;
        return summary;
    }

    // Every new transaction, with its guessed envelope, is settled before anything changes.
    const QDate cutoff = today.addDays(-options.envelopeCutoffDays);
    std::optional<ImportPayeeIndex> payees;
    if (options.setEnvelopes) {
        payees.emplace(manager, accountId, cutoff, options.envelopeThreshold);
        payees->reserve(items.size());
    }
    const NewTransactionMaker maker(options);
    const std::vector<qint32> envelopeOf =
        settleEnvelopes(manager, payees, items, pairing, options.envelopeId);

    refuseBeyondRoom(document, items, pairing, envelopeOf, maker);
    // The checkpoint is taken only when the budget is about to change, so that it stays the
    // one from before the last import that changed something, whatever was tried since.
    if (plannedChanges(manager, items, pairing) > 0 && ask.beforeChange && !ask.beforeChange()) {
        summary.cancelled = true;
        return summary;
    }
    summary.changes = applyImport(manager, items, pairing, envelopeOf, maker);
    // The budget learns the statement's lines only when the import changed it, so that an
    // import that finds nothing new leaves it as it was.
    if (summary.changes > 0) {
        booked.note(items);
        booked.store(document.settings);
    }
    return summary;
}
