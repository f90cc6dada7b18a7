#include "import/csvdirection.h"

#include "foundation/ovrefusal.h"
#include "import/csvreader.h"
#include "import/importtexts.h"
#include "import/statementamount.h"
#include "import/statementevidence.h"

#include <algorithm>

namespace csv {

int signColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, const QStringList& header,
               qint64 datedLines)
{
    for (int i = 0; i < scores.size(); ++i) {
        if (!taken.at(i) && scores.at(i).typeWords == datedLines)
            return i;
    }
    // Headed as the line's kind and holding nothing but such words, where some lines (a
    // dated opening balance) leave it empty: those lines are told by the balance or named.
    for (int i = 0; i < scores.size(); ++i) {
        if (!taken.at(i) && scores.at(i).header == TypeWord && scores.at(i).directionWords())
            return i;
    }
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        const bool kind = s.header == TypeWord || (s.outWords > 0 && s.typeWords * 2 >= datedLines);
        if (!taken.at(i) && kind && s.outWords > 0 && !s.otherWord.isEmpty()) {
            // Headed as the line's kind, the column signs the lines its words name; the
            // others are told as nothing told them, by the account's earlier answer or asked.
            if (s.header == TypeWord)
                return i;
            throw ovRefused(unknownDirectionMessage(
                importText(importtexts::itsColumn).arg(columnName(header, i)), s.otherWord));
        }
    }
    return -1;
}

int csvDirectionWord(const QString& word)
{
    const QStringView w = QStringView(word).trimmed();
    // Every word below is ASCII letters and spaces, and no ASCII unit but a letter compares
    // alike to one however the case is folded: a word with another such unit is none.
    for (const QChar c : w) {
        const char16_t u = c.unicode();
        if (u < 0x80 && u != u' ' && !((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            return 0;
    }
    const auto is = [&w](const char16_t* text) {
        return w.compare(QStringView(text), Qt::CaseInsensitive) == 0;
    };
    if (is(u"PAYMENT") || is(u"PAYMENTS"))
        return 2;
    // A sale is a purchase by card, money out of a bank account and onto a card alike.
    if (is(u"SALE") || is(u"SALES"))
        return -1;
    // A return of goods bought is the money given back for them, onto a card and into a bank
    // account alike.
    if (is(u"RETURN") || is(u"RETURNS"))
        return 1;
    return directionWordSign(w);
}

namespace {

enum class BalanceOrder { None, OldestFirst, NewestFirst };

qint64 absolute(qint64 v)
{
    return v < 0 ? -v : v;
}

// A line whose amount is the balance it stands beside, which does not move: the statement
// restating its balance, not a transaction.
bool restatesBalance(const XImportItem& item, qint64 movement, qint64 balance)
{
    return movement == 0 && item.amount != 0 && absolute(item.amount) == absolute(balance);
}

// Whether a line's balance moved by its amount: the balance before it in time moved by its
// amount, or, for a line that states a balance, not at all.
bool movedBy(const XImportList& items, const CsvSignLine& line, qint64 movement)
{
    if (line.item < 0)
        return movement == 0;
    const XImportItem& item = items.at(line.item);
    return absolute(movement) == absolute(item.amount) || restatesBalance(item, movement, *line.balance);
}

// How the balances move with the lines in that order: how many lines they fit (each line's
// balance the one before it in time moved by its amount) and how many they miss.
struct OrderFit
{
    qint64 fits = 0;
    qint64 misses = 0;
    bool whole() const { return fits > 0 && misses == 0; }
};

OrderFit balanceFit(const XImportList& items, const QList<CsvSignLine>& lines,
                    const QList<qsizetype>& withBalance, bool oldestFirst)
{
    OrderFit fit;
    for (qsizetype k = 0; k < withBalance.size(); ++k) {
        const qsizetype before = oldestFirst ? k - 1 : k + 1;
        if (before < 0 || before >= withBalance.size())
            continue;
        const CsvSignLine& line = lines.at(withBalance.at(k));
        const qint64 movement = *line.balance - *lines.at(withBalance.at(before)).balance;
        ++(movedBy(items, line, movement) ? fit.fits : fit.misses);
    }
    return fit;
}

// The order of the lines the balances show. One that fits every line wins; where none does
// (the export left a line out, or a fee moved the balance too), a balance that misses some
// moves still tells the lines it fits, when only one order fits any.
BalanceOrder balanceOrder(const XImportList& items, const QList<CsvSignLine>& lines,
                          const QList<qsizetype>& withBalance)
{
    if (withBalance.size() < 2)
        return BalanceOrder::None;
    const OrderFit oldest = balanceFit(items, lines, withBalance, true);
    const OrderFit newest = balanceFit(items, lines, withBalance, false);
    if (oldest.whole() != newest.whole())
        return oldest.whole() ? BalanceOrder::OldestFirst : BalanceOrder::NewestFirst;
    if (!oldest.whole()) {
        if ((oldest.fits > 0) != (newest.fits > 0))
            return oldest.fits > 0 ? BalanceOrder::OldestFirst : BalanceOrder::NewestFirst;
        return BalanceOrder::None;
    }
    // Both orders fit (every amount the same): the dates tell which it is, or nothing does.
    const QDate first = lines.at(withBalance.constFirst()).date;
    const QDate last = lines.at(withBalance.constLast()).date;
    if (first < last)
        return BalanceOrder::OldestFirst;
    if (last < first)
        return BalanceOrder::NewestFirst;
    return BalanceOrder::None;
}

// The direction of a line whose balance and type word disagree: none.
constexpr int contradicted = 2;

// Whether every balance the lines state is below zero or zero, and one below: a card's
// balance written as money held, which falls with a charge.
bool heldBelowZero(const QList<CsvSignLine>& lines)
{
    bool below = false;
    for (const CsvSignLine& line : lines) {
        if (line.balance && *line.balance > 0)
            return false;
        below = below || (line.balance && *line.balance < 0);
    }
    return below;
}

// A balance that shows what is owed (a card's) rises with the money paid out. The header
// says so, or the type words beside the balance tell it: every line whose word names its way
// moved the balance the other way. Where no word tells either way, the account's kind does
// (cardOwes): a card's balance is what is owed, any other account's is money held. Lines
// whose words and balance disagree either way are left untold.
void readOwedBalance(QList<int>& moved, const QList<CsvSignLine>& lines, bool owedByHeader, bool cardOwes)
{
    qint64 agree = 0;
    qint64 contrary = 0;
    for (const CsvSignLine& line : lines) {
        if (line.item < 0 || moved.at(line.item) == 0 || (line.word != 1 && line.word != -1))
            continue;
        ++(line.word == moved.at(line.item) ? agree : contrary);
    }
    if (owedByHeader || (contrary > 0 && agree == 0) || (contrary == 0 && agree == 0 && cardOwes)) {
        for (int& m : moved)
            m = -m;
    }
    // A line whose word says the other way from its balance is told by neither.
    for (const CsvSignLine& line : lines) {
        if (line.item >= 0 && (line.word == 1 || line.word == -1) && moved.at(line.item) != 0
            && line.word != moved.at(line.item))
            moved[line.item] = contradicted;
    }
}

// How the running balance fits the lines it moved by, as written and swapped. A line of
// unsigned amounts takes its sign from the balance, so fits it as written.
void noteBalanceFit(const XImportList& items, const QList<int>& moved, const CsvSigning& signing)
{
    if (!signing.outline)
        return;
    qint64 written = 0;
    qint64 swapped = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int m = moved.at(i);
        if (m != 1 && m != -1)
            continue;
        const int held = signing.balanceOwed ? -m : m;
        ++(signing.unsignedAmounts || (items.at(i).amount < 0) == (held < 0) ? written : swapped);
    }
    if (written + swapped > 0)
        signing.outline->balanceFit = BalanceFit{swapped == 0, written == 0};
}

// Whether nothing the file holds tells any line's way: no balance moved by one, no type word.
bool nothingTells(const QList<int>& moved, const QList<CsvSignLine>& lines)
{
    return std::all_of(moved.cbegin(), moved.cend(), [](int m) { return m == 0; })
           && std::none_of(lines.cbegin(), lines.cend(),
                           [](const CsvSignLine& l) { return l.item >= 0 && (l.word == 1 || l.word == -1); });
}

// Whether the balance rises with every line it moved by, and no type word tells a line's
// way: written unsigned, such lines fit a balance held, into which each was paid, and a
// card's balance owed, onto which each was charged, alike, so without the account's kind the
// balance tells no sign.
bool risesWithEveryLine(const QList<int>& moved, const QList<CsvSignLine>& lines)
{
    bool rises = false;
    for (const int m : moved) {
        if (m == -1 || m == contradicted)
            return false;
        rises = rises || m == 1;
    }
    return rises && std::none_of(lines.cbegin(), lines.cend(), [](const CsvSignLine& l) {
               return l.item >= 0 && (l.word == 1 || l.word == -1);
           });
}

// The lines that neither the balance nor their type word tells, in a file that shows its
// amounts carry no sign (or whose balance, untold, tells no sign, or a card's that nothing
// tells): booked as the account's
// earlier answer for such lines said, else paid out and named in doubt for the import to ask,
// or, where it cannot ask, refused.
void settleUntold(XImportList& items, const QList<CsvSignLine>& lines, const QList<int>& moved,
                  const QList<bool>& restated, const CsvSigning& signing, bool untoldBalance)
{
    const bool showsUnsigned =
        untoldBalance
        || std::any_of(moved.cbegin(), moved.cend(), [](int m) { return m < 0 || m == contradicted; })
        || std::any_of(lines.cbegin(), lines.cend(),
                       [](const CsvSignLine& l) { return l.item >= 0 && l.word < 0; });
    if (!showsUnsigned)
        return;
    if (signing.outline)
        signing.outline->signsSettled = true;
    StatementLinesInDoubt untold;
    for (const CsvSignLine& line : lines) {
        if (line.item < 0 || restated.at(line.item))
            continue;
        XImportItem& item = items[line.item];
        const int m = moved.at(line.item);
        const int sign = m == contradicted ? 0
                         : m != 0          ? m
                                           : (line.word == 1 || line.word == -1 ? line.word : 0);
        if (sign == 0 && item.amount != 0)
            untold.note(line.item, line.line, item.date, item.pyto, item.amount);
        else
            item.amount = sign * absolute(item.amount);
    }
    if (untold.isEmpty())
        return;
    // The first reading books the lines as written (paid in), the second as paid out.
    ReadingEvidence evidence;
    if (signing.history)
        evidence.earlier(signing.history->earlier.signedAmounts);
    const ReadingEvidence::Verdict verdict = evidence.verdict();
    if (verdict == ReadingEvidence::First)
        return;
    if (verdict == ReadingEvidence::Undecided && !(signing.outline && signing.history))
        throw ovRefused(unsignedLinesMessage(untold.named, untold.count));
    for (const qsizetype i : untold.items)
        items[i].amount = -absolute(items.at(i).amount);
    if (verdict == ReadingEvidence::Undecided)
        signing.outline->signsInDoubt = untold;
}

// Takes the lines that restate the balance out of the records, and counts them; the lines
// in doubt keep naming their records.
void dropRestated(XImportList& items, const QList<bool>& restated, const CsvSigning& signing)
{
    if (!std::any_of(restated.cbegin(), restated.cend(), [](bool r) { return r; }))
        return;
    QList<qsizetype> place(items.size(), -1);
    XImportList kept;
    kept.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!restated.at(i)) {
            place[i] = kept.size();
            kept.append(items.at(i));
        } else if (signing.skips) {
            ++signing.skips->balanceLines;
        }
    }
    items = kept;
    if (signing.outline) {
        for (qsizetype& item : signing.outline->signsInDoubt.items)
            item = place.at(item);
    }
}

} // namespace

void settleSigns(XImportList& items, const QList<CsvSignLine>& written, const CsvSigning& signing)
{
    // On a card's account a payment is money paid onto the card; elsewhere its way is told by
    // the balance, or asked.
    QList<CsvSignLine> lines = written;
    if (signing.history && signing.history->cardAccount) {
        for (CsvSignLine& line : lines) {
            if (line.word == 2)
                line.word = 1;
        }
    }
    QList<qsizetype> withBalance;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).balance)
            withBalance.append(i);
    }
    // The direction the balance gives each record: -1, 1, or 0 where it does not tell.
    QList<int> moved(items.size(), 0);
    QList<bool> restated(items.size(), false);
    const BalanceOrder order = balanceOrder(items, lines, withBalance);
    for (qsizetype k = 0; order != BalanceOrder::None && k < withBalance.size(); ++k) {
        const qsizetype before = order == BalanceOrder::OldestFirst ? k - 1 : k + 1;
        const CsvSignLine& line = lines.at(withBalance.at(k));
        if (line.item < 0 || before < 0 || before >= withBalance.size())
            continue;
        const qint64 movement = *line.balance - *lines.at(withBalance.at(before)).balance;
        if (restatesBalance(items.at(line.item), movement, *line.balance))
            restated[line.item] = true;
        else if (movement != 0 && movedBy(items, line, movement))
            moved[line.item] = movement < 0 ? -1 : 1;
    }
    if (signing.unsignedAmounts) {
        // The account's kind reads a balance the header does not name: one held rises with
        // money paid in, a card's owed with a charge. Without the kind, a balance that only
        // rises tells nothing, and a balance is read as held.
        const bool card = signing.history && signing.history->cardAccount;
        const bool untoldBalance =
            !signing.balanceOwed && !signing.history && risesWithEveryLine(moved, lines);
        if (untoldBalance)
            std::fill(moved.begin(), moved.end(), 0);
        readOwedBalance(moved, lines, signing.balanceOwed, card && !heldBelowZero(lines));
        // A card's statement of amounts without a sign that nothing tells is in doubt as a
        // whole: its card writes charges so as often as payments.
        const bool untoldCard = card && nothingTells(moved, lines);
        settleUntold(items, lines, moved, restated, signing, untoldBalance || untoldCard);
    }
    noteBalanceFit(items, moved, signing);
    dropRestated(items, restated, signing);
}

} // namespace csv
