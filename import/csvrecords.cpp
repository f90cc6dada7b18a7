#include "import/csvrecords.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "import/csvdirection.h"
#include "import/csvreader.h"
#include "import/statementamount.h"
#include "import/statementtext.h"

#include <algorithm>

namespace csv {

bool namesBalance(const QString& text)
{
    static const FoldedWordSearch balanceWords({u"balance", u"forward", u"saldo", u"solde", u"kontostand"});
    if (!balanceWords.foundIn(text))
        return false;
    // The words of the text in capitals, letters only; digits and marks end a word.
    QStringList words;
    QString word;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetter()) {
            word.append(c.toUpper());
            continue;
        }
        if (!word.isEmpty())
            words.append(word);
        word.clear();
    }
    if (!word.isEmpty())
        words.append(word);
    // Words that may follow the phrase before its date ("Balance as at 31/05/2024").
    static const QStringList joining = {QStringLiteral("AS"), QStringLiteral("OF"),  QStringLiteral("AT"),
                                        QStringLiteral("ON"), QStringLiteral("PER"), QStringLiteral("AM"),
                                        QStringLiteral("AU"), QStringLiteral("AL"),  QStringLiteral("B"),
                                        QStringLiteral("F"),  QStringLiteral("C")};
    while (!words.isEmpty() && joining.contains(words.constLast()))
        words.removeLast();
    static const QStringList phrases = {QStringLiteral("OPENING BALANCE"),
                                        QStringLiteral("CLOSING BALANCE"),
                                        QStringLiteral("STARTING BALANCE"),
                                        QStringLiteral("ENDING BALANCE"),
                                        QStringLiteral("BEGINNING BALANCE"),
                                        QStringLiteral("START BALANCE"),
                                        QStringLiteral("END BALANCE"),
                                        QStringLiteral("NEW BALANCE"),
                                        QStringLiteral("PREVIOUS BALANCE"),

                                        QStringLiteral("BALANCE FORWARD"),
                                        QStringLiteral("BALANCE BROUGHT FORWARD"),
                                        QStringLiteral("BALANCE CARRIED FORWARD"),
                                        QStringLiteral("BROUGHT FORWARD"),
                                        QStringLiteral("CARRIED FORWARD"),
                                        QStringLiteral("ANFANGSSALDO"),
                                        QStringLiteral("ENDSALDO"),
                                        QStringLiteral("ALTER KONTOSTAND"),
                                        QStringLiteral("NEUER KONTOSTAND"),

                                        QStringLiteral("SALDO ANTERIOR"),
                                        QStringLiteral("SALDO INICIAL"),
                                        QStringLiteral("SALDO FINAL"),

                                        QStringLiteral("SOLDE INITIAL"),
                                        QStringLiteral("SOLDE FINAL"),
                                        QStringLiteral("SOLDE PRECEDENT"),
                                        QStringLiteral("NOUVEAU SOLDE"),
                                        QStringLiteral("ANCIEN SOLDE"),
                                        QStringLiteral("BEGINSALDO"),
                                        QStringLiteral("EINDSALDO")};
    return !words.isEmpty() && phrases.contains(words.join(QLatin1Char(' ')));
}

namespace {

bool namesTotal(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (field.contains(QLatin1String("total"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void refuseOtherSeparators(const QString& text)
{
    int semicolons = 0;
    int tabs = 0;
    int lines = 0;
    for (qsizetype at = 0; at < text.size() && lines < 20;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(at, end - at);
        at = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        ++lines;
        const qsizetype commas = line.count(u',');
        semicolons += line.count(u';') >= 2 && line.count(u';') > commas;
        tabs += line.count(u'\t') >= 2 && line.count(u'\t') > commas;
    }
    if (lines > 0 && semicolons * 2 > lines)
        throw ovRefused(otherSeparatorMessage(QStringLiteral("\";\"")));
    if (lines > 0 && tabs * 2 > lines)
        throw ovRefused(otherSeparatorMessage(QStringLiteral("tabs")));
}

void refuseUnknownDateForm(CsvRecordReader& reader, const CsvKeptLines& kept, int column,
                           const QStringList& header)
{
    QString example;
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const QString raw = fieldAt(kept.fields(k, reader), column);
        const QString text = csvText(raw);
        if (!containsDigit(text))
            continue;
        if (hasDateForm(text))
            return;
        // Quoted as the file writes it, commas and all.
        if (example.isEmpty())
            example = cleanCsvField(raw);
    }
    if (!example.isEmpty())
        throw ovRefused(unknownDateFormMessage(columnName(header, column), example));
}

int statusColumn(const QStringList& header)
{
    static const QStringList names = {QStringLiteral("STATUS"), QStringLiteral("STATUT"),
                                      QStringLiteral("ESTADO"), QStringLiteral("TRANSACTION STATUS")};
    for (int column = 0; column < header.size(); ++column) {
        if (names.contains(header.at(column).simplified().toUpper()))
            return column;
    }
    return -1;
}

bool namesPending(const QString& status)
{
    static const QStringList words = {QStringLiteral("PENDING"), QStringLiteral("VORGEMERKT"),
                                      QStringLiteral("EN ATTENTE"), QStringLiteral("PENDIENTE")};
    return words.contains(status.simplified().toUpper());
}

namespace {

// One line's amount as the columns give it: from the amount column, or as money in minus
// money out; none when it cannot be read.
struct LineAmounts
{
    const CsvColumns& columns;
    qint64 line = 0;

    std::optional<qint64> read(const QStringList& fields, int column) const
    {
        const QString text = csvAmountText(fieldAt(fields, column));
        const std::optional<StatementAmount> amount = readStatementAmount(text, true, columns.commaFile);
        if (amount && !isStorableHundredths(amount->hundredths))
            throw ovRefused(amountTooLargeMessage(line, text));
        if (amount)
            refuseUnwrittenAmount(*amount, columns.commaFile, columns.pointsUnclear, line, text,
                                  columns.commasUnclear);
        return amount ? std::optional<qint64>(amount->hundredths) : std::nullopt;
    }

    bool readable(const QStringList& fields, int column) const
    {
        return column >= 0
               && readStatementAmount(csvAmountText(fieldAt(fields, column)), true, columns.commaFile)
                      .has_value();
    }

    std::optional<qint64> amount(const QStringList& fields) const
    {
        const std::optional<qint64> money = written(fields);
        if (!money || columns.fee < 0 || csvAmountText(fieldAt(fields, columns.fee)).isEmpty())
            return money;
        const std::optional<qint64> fee = read(fields, columns.fee);
        if (!fee)
            return std::nullopt;
        // Paid beside a signed amount, a fee is written as money out; any other fee could be
        // added either way, so no line is booked on a guess.
        if (*fee > 0 || (*fee < 0 && columns.unsignedAmounts))
            throw ovRefused(
                feeColumnMessage(columns.feeName, line, csvAmountText(fieldAt(fields, columns.fee))));
        if (!isStorableHundredths(*money + *fee))
            throw ovRefused(amountTooLargeMessage(line, csvAmountText(fieldAt(fields, columns.amount))));
        return *money + *fee;
    }

    std::optional<qint64> written(const QStringList& fields) const
    {
        if (columns.amount >= 0)
            return read(fields, columns.amount);
        if (columns.debit < 0)
            return std::nullopt;
        // One of the two may be empty, not both; each is taken by its magnitude.
        const bool noDebit = csvAmountText(fieldAt(fields, columns.debit)).isEmpty();
        const bool noCredit = csvAmountText(fieldAt(fields, columns.credit)).isEmpty();
        if (noDebit && noCredit)
            return std::nullopt;
        const std::optional<qint64> debit = noDebit ? std::optional<qint64>(0) : read(fields, columns.debit);
        const std::optional<qint64> credit =
            noCredit ? std::optional<qint64>(0) : read(fields, columns.credit);
        if (!debit || !credit)
            return std::nullopt;
        return magnitude(*credit) - magnitude(*debit);
    }
};

// A field as csvText gives it, where clean tells the columns that need no cleaning.
QString textAt(const QStringList& fields, int column, quint64 clean)
{
    if (column >= 0 && column < 64 && (clean >> column & 1) != 0)
        return fields.at(column);
    return csvText(fieldAt(fields, column));
}

// The lines of one statement as written, summed since its start or its last totals row: a
// dated row that names a total and writes their sum is no transaction, but the statement
// adding its lines up.
class LineSum
{
public:
    void restart()
    {
        m_sum = 0;
        m_lines = 0;
        m_whole = true;
    }
    void add(qint64 amount)
    {
        m_whole = m_whole && !__builtin_add_overflow(m_sum, amount, &m_sum);
        ++m_lines;
    }
    // At least two lines, so that a shop of that name whose purchase matches the one line
    // before it is still booked.
    bool isTotal(const QStringList& fields, qint64 amount) const
    {
        return m_whole && m_lines >= 2 && magnitude(amount) == magnitude(m_sum) && namesTotal(fields);
    }

private:
    qint64 m_sum = 0;
    qint64 m_lines = 0;
    bool m_whole = true;
};

// A line that states a balance and nothing else: its whole payee, or its whole memo when it
// has no payee, is a balance phrase, so that no counterparty is named.
bool statesBalance(const XImportItem& item)
{
    return namesBalance(item.pyto.isEmpty() ? item.memo : item.pyto);
}

} // namespace

void buildCsvRecords(CsvRecordReader& reader, CsvKeptLines& kept, const QList<qsizetype>& statementStarts,
                     const CsvColumns& columns, qsizetype width, bool dayFirst, StatementDateCache& dates,
                     StatementSkips* skips, XImportList& items, StatementOutline* outline,
                     const StatementHistory* history)
{
    StatementRecordFilter filter(skips);
    items.reserve(kept.size());
    // Only a file that may need its signs settled keeps what they are settled from.
    const bool settle = columns.balance >= 0 || columns.unsignedAmounts;
    QList<CsvSignLine> signs;
    StatementRepeats repeats;
    LineSum sum;
    int statement = 0;
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const CsvRecordReader::Place& place = kept.place(k);
        while (statement < statementStarts.size() && statementStarts.at(statement) <= k) {
            ++statement;
            sum.restart();
        }
        CsvKeptLines::Noted noted;
        QStringList fields = kept.takeFields(k, reader, &noted);
        const QString* read = fields.constData();
        joinSplitAmounts(fields, width, columns.decimalSplits);
        // What the first pass noted is of the fields as read.
        if (fields.constData() != read)
            noted = CsvKeptLines::Noted();
        const quint64 clean = noted.clean;
        const LineAmounts amounts{columns, place.line};
        const QString dateText = textAt(fields, columns.date, clean);
        const StatementDate date = noted.dateColumn == columns.date
                                           && noted.compactDate == columns.compactDates
                                           && !dates.dottedYearFirst()
                                       ? noted.date
                                       : csvDate(dateText, dayFirst, &dates, columns.compactDates);
        if (!date.isDate() && !containsDigit(dateText)) {
            const bool amounted = amounts.readable(fields, columns.amount)
                                  || amounts.readable(fields, columns.debit)
                                  || amounts.readable(fields, columns.credit);
            if (!amounted || !skips)
                continue;
            if (std::any_of(fields.cbegin(), fields.cend(),
                            [](const QString& f) { return namesBalance(csvText(f)); }))
                ++skips->balanceLines;
            else if (!namesTotal(fields))
                ++skips->noDate;
            continue;
        }
        // Where two exports overlap, the later repeats the line as the earlier wrote it.
        if (!statementStarts.isEmpty() && repeats.isRepeat(statement, fields.join(QChar(0x1F)))) {
            if (skips)
                ++skips->repeatedIds;
            continue;
        }
        const std::optional<qint64> amount = amounts.amount(fields);
        // Left out as an undated totals row is, without a word.
        if (amount && sum.isTotal(fields, *amount)) {
            sum.restart();
            continue;
        }
        XImportItem item;
        item.pyto = textAt(fields, columns.payee, clean);
        item.memo = csvMemoText(fieldAt(fields, columns.memo));
        CsvSignLine sign;
        sign.line = place.line;
        sign.date = date.asked;
        if (columns.balance >= 0)
            sign.balance = amounts.read(fields, columns.balance);
        if (statesBalance(item)) {
            if (skips)
                ++skips->balanceLines;
            // Its balance, or without one its amount, is where the balance stood.
            if (!sign.balance)
                sign.balance = amount;
            if (settle && date.asked.isValid())
                signs.append(sign);
            continue;
        }
        if (!filter.keep(date, amount.has_value()))
            continue;
        // A line of 0.00 moves no money: a card's authorisation, a notice.
        if (*amount == 0) {
            if (skips)
                ++skips->movesNoMoney;
            continue;
        }
        item.date = date.asked;
        item.amount = *amount;
        item.balance = sign.balance;
        if (columns.status >= 0)
            item.cleared = !namesPending(textAt(fields, columns.status, clean));
        if (columns.code >= 0)
            item.code = extractCheckNumber(textAt(fields, columns.code, clean));
        // A cheque the payee or memo names, as the other readers read it.
        if (item.code.isEmpty())
            item.code = chequeNumberIn(item.pyto);
        if (item.code.isEmpty())
            item.code = chequeNumberIn(item.memo);
        if (settle) {
            sign.item = items.size();
            if (columns.type >= 0)
                sign.word = csvDirectionWord(textAt(fields, columns.type, clean));
            signs.append(sign);
        }
        // The fields view the statement's text, which the records outlive.
        item.pyto = ownedText(item.pyto);
        item.memo = ownedText(item.memo);
        sum.add(item.amount);
        items.append(item);
    }
    if (settle)
        settleSigns(items, signs,
                    CsvSigning{columns.unsignedAmounts, columns.balanceOwed, skips, outline, history});
}

} // namespace csv
