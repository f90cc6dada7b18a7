#include "import/csvreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <QList>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

enum Role { DateRole, AmountRole, CodeRole, PayeeRole, MemoRole, RoleCount };

// What the header line names a column.
// NoteWord names a column of remarks: never the code, but the memo only by what it holds, as
// banks also head an empty column "Notes" beside one that holds the texts.
enum HeaderWord {
    NoWord,
    DateWord,
    AmountWord,
    PayeeWord,
    MemoWord,
    NoteWord,
    DebitWord,
    CreditWord,
    BalanceWord,
    CheckWord, // a check or cheque number
    IdWord,    // a reference, a transaction id, a card or account number: never code nor payee
    TypeWord   // the kind of a line, or its direction ("Type", "Debit/Credit", "Af Bij")
};

// The totals of one column, what its header names it, and what its fields on the dated
// lines look like. The totals are 64-bit, so that no file, however long, can overflow them.
struct ColumnScore
{
    std::array<qint64, RoleCount> total{};
    HeaderWord header = NoWord;
    qint64 twoDecimalAmounts = 0; // numbers with two decimals
    qint64 negativeAmounts = 0;   // numbers below 0
    qint64 texts = 0;             // fields without a digit
    qint64 typeWords = 0;         // fields that are a word for money out or in
    qint64 outWords = 0;          // fields that are a word for money out
    QString otherWord;            // the first field that is no word for money out or in
    // Whether every dated line holds the same value here (a card or account number): the
    // first value, how many dated lines hold one, and whether another differs from it.
    QString firstValue;
    qint64 filled = 0;
    bool varies = false;
    StatementDecimalMarks marks;

    bool constant(qint64 datedLines) const { return datedLines >= 2 && filled == datedLines && !varies; }
    // Nothing but words for money out or in.
    bool directionWords() const { return typeWords > 0 && typeWords == texts && texts == filled; }
};

// The header word of a field: its words in upper case (runs of letters) decide, so that
// "Paid out", "Debit Amount" and "Running Balance" count as well as "DEBIT" and "BALANCE".
// A balance is named first, then money out or in (not both), then the amount.
HeaderWord headerWord(const QString& field)
{
    // Far longer than any header; a text of the statement.
    if (field.size() > 40)
        return NoWord;
    QString words(QLatin1Char(' '));
    for (const QChar c : field) {
        if (c.isLetter())
            words.append(c.toUpper());
        else if (!words.endsWith(QLatin1Char(' ')))
            words.append(QLatin1Char(' '));
    }
    if (!words.endsWith(QLatin1Char(' ')))
        words.append(QLatin1Char(' '));
    const auto any = [&words](std::initializer_list<const char*> list) {
        return std::any_of(list.begin(), list.end(),
                           [&words](const char* w) { return words.contains(QLatin1String(w)); });
    };
    if (any({" BALANCE ", " SALDO "}))
        return BalanceWord;
    const bool debit = any({" DEBIT ", " DEBITS ", " WITHDRAWAL ", " WITHDRAWALS ", " PAYMENT ", " PAYMENTS ",
                            " PAID OUT ", " MONEY OUT "});
    const bool credit = any({" CREDIT ", " CREDITS ", " DEPOSIT ", " DEPOSITS ", " PAID IN ", " MONEY IN "});
    if (debit != credit)
        return debit ? DebitWord : CreditWord;
    if (any({" AMOUNT "}))
        return AmountWord;
    if (debit || words == QLatin1String(" AF BIJ ") || words == QLatin1String(" DR CR ")
        || words == QLatin1String(" D C "))
        return TypeWord;
    if (words == QLatin1String(" DATE ") || words == QLatin1String(" POST "))
        return DateWord;
    if (any({" CARD ", " ACCOUNT ", " ACCT ", " REFERENCE ", " REF ", " ID ", " FITID ", " IBAN ",
             " SORT CODE ", " TRANSACTION NUMBER ", " TRANSACTION NO "}))
        return IdWord;
    if (words == QLatin1String(" PAYABLE TO ") || any({" DESCRIPTION ", " PAYEE "}))
        return PayeeWord;
    if (any({" MEMO ", " MEMOS "}))
        return MemoWord;
    if (any({" NOTE ", " NOTES "}))
        return NoteWord;
    if (any({" CHECK ", " CHEQUE ", " CHQ ", " CHECKNUM ", " CHEQUENUM "})
        || words == QLatin1String(" NUMBER ") || words == QLatin1String(" NO ")
        || words == QLatin1String(" NUM ") || words == QLatin1String(" NR "))
        return CheckWord;
    if (any({" TYPE "}))
        return TypeWord;
    return NoWord;
}

// "d MMM yyyy" or "dd MMM yyyy" in shape: one or two digits, a space, letters, a space and
// four digits.
bool looksLikeNamedMonthDate(const QString& field)
{
    const qsizetype n = field.size();
    qsizetype i = 0;
    while (i < n && i < 2 && field.at(i).isDigit())
        ++i;
    if (i == 0 || i >= n || field.at(i) != u' ')
        return false;
    ++i;
    const qsizetype lettersAt = i;
    while (i < n && field.at(i).isLetter())
        ++i;
    if (i == lettersAt || i >= n || field.at(i) != u' ')
        return false;
    ++i;
    if (n - i != 4)
        return false;
    for (; i < n; ++i) {
        if (!field.at(i).isDigit())
            return false;
    }
    return true;
}

// parseCsvDate both ways round, through a cache when one is given.
StatementDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache)
{
    if (isNumericDateText(field))
        return readNumericDate(field, dayFirst, cache);
    if (!looksLikeNamedMonthDate(field))
        return StatementDate();
    const auto named = [](const QString& text) { return StatementDate::either(parseDate(text)); };
    return cache ? cache->date(field, named) : named(field);
}

// csvDateScore of a field whose date, either way round, is known.
int dateScore(const StatementDate& date, HeaderWord word, int position)
{
    if (date.isDate())
        return 20 - position;
    if (word == DateWord)
        return 100010 - position;
    return 0;
}

// csvAmountScore of a trimmed amount text whose header word is known: only numbers count,
// no text with letters (a currency's code included) or spaces, and none that begins with
// its point (".5"). The number read is given back.
int amountScore(QStringView field, HeaderWord word, int position,
                std::optional<StatementAmount>* read = nullptr)
{
    if (word == AmountWord)
        return 100010 - position;
    QChar first;
    for (const QChar c : field) {
        if (c.isLetter() || c.isSpace())
            return 0;
        if (first.isNull() && c != u'(' && c != u'+' && c != u'-' && c.category() != QChar::Symbol_Currency)
            first = c;
    }
    if (!first.isDigit())
        return 0;
    const std::optional<StatementAmount> amount = readStatementAmount(field, true);
    if (read)
        *read = amount;
    if (!amount)
        return 0;
    return amount->decimals == 2 ? 40 - position : 20 - position;
}

// The records of a comma-separated text, one at a time, with quoted fields as RFC 4180
// has them: a field that begins with a double quotation mark (after spaces) runs to the
// next one that is not doubled, over commas and line breaks, and a doubled one stands for
// one; a quotation mark elsewhere is a character. Outside quotes a comma ends a field, a
// line break (CR LF, CR or LF) ends the record, and so does a "$" before a comma (the comma
// then begins the next record). The fields come as written, without their quotes: every
// comma in them was inside quotes. A quoted field never closed throws "Malformed CSV File.".
class CsvRecordReader
{
public:
    explicit CsvRecordReader(const QString& text)
        : m_text(text)
    {}

    bool atEnd() const { return m_position > m_text.size(); }

    // Where the next record begins, in the text and as a line number of the file.
    struct Place
    {
        qsizetype position = 0;
        qint64 line = 1;
    };
    Place place() const { return {m_position, m_line}; }
    // Reads on from a place that place() gave.
    void seek(const Place& place)
    {
        m_position = place.position;
        m_line = place.line;
    }

    // The next record.
    QStringList next()
    {
        QStringList fields;
        fields.reserve(m_width);
        QString field;
        const qsizetype n = m_text.size();
        qsizetype run = m_position; // the start of the characters not yet in the field
        while (m_position < n) {
            const QChar c = m_text.at(m_position);
            if (c == u'"' && isBlank(QStringView(m_text).sliced(run, m_position - run)) && isBlank(field)) {
                field.clear();
                readQuoted(field);
                run = m_position;
                continue;
            }
            const bool dollarComma = c == u'$' && m_position + 1 < n && m_text.at(m_position + 1) == u',';
            if (c != u',' && c != u'\n' && c != u'\r' && !dollarComma) {
                ++m_position;
                continue;
            }
            field += QStringView(m_text).sliced(run, m_position - run);
            fields.append(field);
            field.clear();
            if (c == u',') {
                run = ++m_position;
                continue;
            }
            if (dollarComma) {
                ++m_position;
            } else {
                m_position += c == u'\r' && m_position + 1 < n && m_text.at(m_position + 1) == u'\n' ? 2 : 1;
                ++m_line;
            }
            return fields;
        }
        field += QStringView(m_text).sliced(run, n - run);
        fields.append(field);
        m_position = n + 1;
        return fields;
    }

    // How many fields to make room for in each record.
    void expectWidth(qsizetype width) { m_width = width; }

private:
    static bool isBlank(QStringView text)
    {
        for (const QChar c : text) {
            if (c != u' ' && c != u'\t')
                return false;
        }
        return true;
    }

    // From an opening quotation mark to just behind its closing one; the text between,
    // with doubled marks made single, is appended to the field.
    void readQuoted(QString& field)
    {
        ++m_position;
        const qint64 opened = m_line;
        for (;;) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_position);
            if (close < 0)
                throw unclosedQuoteMessage(opened);
            const QStringView part = QStringView(m_text).sliced(m_position, close - m_position);
            countLines(part);
            field += part;
            m_position = close + 1;
            if (m_position < m_text.size() && m_text.at(m_position) == u'"') {
                field += QLatin1Char('"');
                ++m_position;
                continue;
            }
            return;
        }
    }

    void countLines(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'\n'
                || (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n')))
                ++m_line;
        }
    }

    const QString& m_text;
    qsizetype m_position = 0;
    qint64 m_line = 1;
    qsizetype m_width = 4;
};

// Cleaning of a non-empty field: no double quotation marks, trimmed, no "--", runs of
// spaces made one, entities decoded.
QString cleanCsvField(const QString& raw)
{
    QString field = raw;
    if (field.contains(QLatin1Char('"')))
        field.remove(QLatin1Char('"'));
    field = std::move(field).trimmed();
    if (field.contains(QLatin1String("--")))
        field.remove(QLatin1String("--"));
    if (field.contains(QLatin1String("  "))) {
        QString collapsed;
        collapsed.reserve(field.size());
        for (const QChar c : std::as_const(field)) {
            if (c == u' ' && collapsed.endsWith(QLatin1Char(' ')))
                continue;
            collapsed.append(c);
        }
        field = collapsed;
    }
    return decodeEntities(field);
}

// A field as text: a comma goes when a digit stands before it and becomes a space
// otherwise, line breaks become spaces and every "~" goes; then it is cleaned.
QString csvText(const QString& raw)
{
    const auto rewritten = [](QChar c) { return c == u',' || c == u'\n' || c == u'\r' || c == u'~'; };
    if (std::none_of(raw.begin(), raw.end(), rewritten))
        return cleanCsvField(raw);
    QString text;
    text.reserve(raw.size());
    QChar before;
    for (const QChar c : raw) {
        if (c == u',') {
            if (!before.isDigit())
                text.append(QLatin1Char(' '));
        } else if (c == u'\n' || c == u'\r') {
            text.append(QLatin1Char(' '));
        } else if (c != u'~') {
            text.append(c);
        }
        before = c;
    }
    return cleanCsvField(text);
}

// A field as an amount: its commas kept for the decimal comma, quotation marks and "~"
// gone, trimmed.
QString csvAmountText(const QString& raw)
{
    if (!raw.contains(QLatin1Char('"')) && !raw.contains(QLatin1Char('~')))
        return raw.trimmed();
    QString text = raw;
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('~'));
    return std::move(text).trimmed();
}

// The column with the highest total for the role among those still free, the leftmost on
// ties; -1 when that total is not above 0.
int bestColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, Role role)
{
    int best = -1;
    for (int i = 0; i < scores.size(); ++i) {
        if (taken.at(i))
            continue;
        if (best < 0 || scores.at(i).total[role] > scores.at(best).total[role])
            best = i;
    }
    if (best >= 0 && scores.at(best).total[role] <= 0)
        return -1;
    return best;
}

int takeBest(const QList<ColumnScore>& scores, QList<bool>& taken, Role role)
{
    const int column = bestColumn(scores, taken, role);
    if (column >= 0)
        taken[column] = true;
    return column;
}

// The columns that give each role, -1 for none. Money comes from one amount column, or from
// a column of money out and one of money in; a column of debit and credit words may give
// the amounts their sign.
struct CsvColumns
{
    int date = -1;
    int amount = -1;
    int debit = -1;
    int credit = -1;
    int type = -1;
    int payee = -1;
    int code = -1;
    int memo = -1;
    bool commaFile = false;
};

// A column as the refusal names it: its header, quoted, or its number from 1.
QString columnName(const QStringList& header, int column)
{
    const QString text = header.value(column);
    return text.isEmpty() ? QString::number(column + 1) : QLatin1Char('"') + text + QLatin1Char('"');
}

// For amounts written without any sign: the column of nothing but words for money out or in
// that gives them their sign; -1 for none. A column that looks like one (headed as the
// line's kind, or at least half of its lines such words, one of them money out) but holds
// another word refuses the file, since its lines could not be told out from in.
int signColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, const QStringList& header,
               qint64 datedLines)
{
    for (int i = 0; i < scores.size(); ++i) {
        if (!taken.at(i) && scores.at(i).typeWords == datedLines)
            return i;
    }
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        const bool kind = s.header == TypeWord || (s.outWords > 0 && s.typeWords * 2 >= datedLines);
        if (!taken.at(i) && kind && s.outWords > 0 && !s.otherWord.isEmpty())
            throw unknownDirectionMessage(QStringLiteral("its column %1").arg(columnName(header, i)),
                                          s.otherWord);
    }
    return -1;
}

// The roles in the order date, amount, payee, code, memo; a column serves one role. A
// balance serves none. Without a column that the header names the amount, and without a
// pair that it names money out and in, several columns of amounts are refused, not
// guessed at. datedLines: the lines that hold a date.
CsvColumns chooseColumns(const QList<ColumnScore>& scores, const QStringList& header, qint64 datedLines)
{
    CsvColumns c;
    QList<bool> taken(scores.size(), false);
    c.date = takeBest(scores, taken, DateRole);
    bool amountNamed = false;
    for (int i = 0; i < scores.size(); ++i) {
        if (taken.at(i))
            continue;
        taken[i] = scores.at(i).header == BalanceWord;
        amountNamed = amountNamed || (!taken.at(i) && scores.at(i).header == AmountWord);
    }
    if (!amountNamed) {
        // Columns of money out and in hold numbers or nothing: "Payment type" holds words.
        for (int i = 0; i < scores.size(); ++i) {
            if (taken.at(i) || scores.at(i).texts > 0)
                continue;
            if (c.debit < 0 && scores.at(i).header == DebitWord)
                c.debit = i;
            else if (c.credit < 0 && scores.at(i).header == CreditWord)
                c.credit = i;
        }
        if (c.debit < 0 || c.credit < 0)
            c.debit = c.credit = -1;
    }
    if (c.debit >= 0) {
        taken[c.debit] = true;
        taken[c.credit] = true;
        StatementDecimalMarks marks = scores.at(c.debit).marks;
        marks.add(scores.at(c.credit).marks);
        c.commaFile = marks.commaFile();
    } else {
        if (!amountNamed) {
            QStringList candidates;
            for (int i = 0; i < scores.size(); ++i) {
                const ColumnScore& s = scores.at(i);
                if (!taken.at(i) && s.twoDecimalAmounts > 0 && s.twoDecimalAmounts > s.texts)
                    candidates << columnName(header, i);
            }
            if (candidates.size() > 1)
                throw unclearAmountColumnMessage(candidates);
        }
        c.amount = takeBest(scores, taken, AmountRole);
        if (c.amount >= 0)
            c.commaFile = scores.at(c.amount).marks.commaFile();
    }
    if (c.amount >= 0 && scores.at(c.amount).negativeAmounts == 0 && datedLines > 0)
        c.type = signColumn(scores, taken, header, datedLines);
    if (c.type >= 0)
        taken[c.type] = true;
    // A card or account number, a reference, the line's kind and a value the same on every
    // line tell nothing of the payee; a column headed as the payee keeps it all the same.
    QList<bool> notPayee = taken;
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        notPayee[i] = notPayee.at(i) || s.header == IdWord || s.header == TypeWord || s.header == CheckWord
                      || (s.header != PayeeWord && (s.directionWords() || s.constant(datedLines)));
    }
    c.payee = bestColumn(scores, notPayee, PayeeRole);
    if (c.payee >= 0)
        taken[c.payee] = true;
    // With a header, only a column headed as a check number gives it; without one, any
    // short column but one of direction words or of a value the same on every line.
    QList<bool> notCode = taken;
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        notCode[i] = notCode.at(i) || s.constant(datedLines) || s.directionWords()
                     || (header.isEmpty() ? s.header != NoWord : s.header != CheckWord);
    }
    c.code = bestColumn(scores, notCode, CodeRole);
    if (c.code >= 0)
        taken[c.code] = true;
    // The line's kind is no remark either.
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        taken[i] = taken.at(i) || s.header == TypeWord || (s.header != MemoWord && s.directionWords());
    }
    c.memo = takeBest(scores, taken, MemoRole);
    return c;
}

QString fieldAt(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

qint64 magnitude(qint64 amount)
{
    return amount < 0 ? -amount : amount;
}

bool containsDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

} // namespace

QString malformedCsvMessage()
{
    return QStringLiteral("Malformed CSV File.");
}

QString unclearAmountColumnMessage(const QStringList& columns)
{
    return QStringLiteral(
               "The statement cannot be imported: Velmora cannot tell which of its columns %1 holds the "
               "amount. Head that column \"Amount\", or the columns of money paid out and in \"Debit\" and "
               "\"Credit\", and import the statement again.")
        .arg(listInWords(columns));
}

QDate parseCsvDate(const QString& field, bool dayFirst)
{
    return csvDate(field, dayFirst, nullptr).asked;
}

int csvDateScore(const QString& field, int position, bool dayFirst)
{
    return dateScore(csvDate(field, dayFirst, nullptr), headerWord(field), position);
}

int csvAmountScore(const QString& field, int position)
{
    return amountScore(QStringView(field).trimmed(), headerWord(field), position);
}

QString extractCheckNumber(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('~'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QStringList parts = spaced.split(QLatin1Char(' '));
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (ok && number > 0)
            return QString::number(number);
    }
    return QString();
}

XImportList readCsvFile(const QString& path, bool dayFirst, StatementSkips* skips)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readCsvData(bytes, dayFirst, skips);
}

namespace {

// A number of one to three digits, with a sign, a currency sign or an opening parenthesis
// before it: the first group of an amount whose thousands were written with commas.
bool isLeadingGroup(QStringView field)
{
    field = field.trimmed();
    while (!field.isEmpty()
           && (field.front() == u'-' || field.front() == u'+' || field.front() == u'('
               || field.front().category() == QChar::Symbol_Currency))
        field = field.sliced(1).trimmed();
    return !field.isEmpty() && field.size() <= 3 && isAsciiDigits(field);
}

// Exactly three digits, then perhaps the decimals and a closing parenthesis or a minus: a
// later group of such an amount.
bool isLaterGroup(QStringView field)
{
    field = field.trimmed();
    if (field.size() < 3 || !isAsciiDigits(field.first(3)))
        return false;
    QStringView rest = field.sliced(3);
    if (rest.endsWith(u')') || rest.endsWith(u'-'))
        rest.chop(1);
    if (rest.isEmpty())
        return true;
    return rest.front() == u'.' && rest.size() > 1 && isAsciiDigits(rest.sliced(1));
}

// True when the line has no field with text beyond the width.
bool fitsWidth(const QStringList& fields, qsizetype width)
{
    for (qsizetype p = width; p < fields.size(); ++p) {
        if (!fields.at(p).isEmpty())
            return false;
    }
    return true;
}

// An amount such as -1,200.00 written without quotation marks splits at its commas into
// more fields than the header names. Such groups are joined again, from the left, until
// the line has the width; without such groups, a line fits when only empty fields stand
// beyond its width (a comma at its end). False, and the line as it was, for one that does
// not fit.
bool joinSplitThousands(QStringList& fields, qsizetype width)
{
    if (fields.size() <= width)
        return true;
    QStringList joined = fields;
    for (qsizetype i = 0; i + 1 < joined.size();) {
        if (!isLeadingGroup(joined.at(i)) || !isLaterGroup(joined.at(i + 1))) {
            ++i;
            continue;
        }
        // The groups that follow, up to the last one with the decimals.
        qsizetype last = i + 1;
        while (last + 1 < joined.size() && isLaterGroup(joined.at(last + 1))
               && !joined.at(last).contains(QLatin1Char('.')))
            ++last;
        for (qsizetype k = i + 1; k <= last; ++k)
            joined[i] += QLatin1Char(',') + joined.at(k);
        joined.remove(i + 1, last - i);
        if (joined.size() == width) {
            fields = joined;
            return true;
        }
        ++i;
    }
    return fitsWidth(fields, width);
}

// A text that names a balance the statement states rather than a transaction.
bool namesBalance(const QString& text)
{
    if (!text.contains(QLatin1String("balance"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("forward"), Qt::CaseInsensitive))
        return false;
    for (const char* words :
         {"opening balance", "closing balance", "starting balance", "ending balance", "balance forward",
          "brought forward", "carried forward", "balance b/f", "balance c/f"}) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool namesTotal(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (field.contains(QLatin1String("total"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A header that names both the date and the money: the one a summary above it (the
// account, its balance, the days covered) is read past for.
bool namesDateAndMoney(const QList<HeaderWord>& words)
{
    return words.contains(DateWord)
           && (words.contains(AmountWord) || words.contains(DebitWord) || words.contains(CreditWord));
}

// A date text of a form the reader knows, whether or not it is a date: digits parted by
// "/", "-" or ".", or a day, a month's name and a year.
bool hasDateForm(const QString& text)
{
    if (isNumericDateText(text)) {
        for (const QChar c : text) {
            if (c == u'/' || c == u'-' || c == u'.')
                return true;
        }
        return false;
    }
    return looksLikeNamedMonthDate(text);
}

// Why a file of no dated line gives nothing, when it can be told: columns parted by
// semicolons or tabs, not commas, in most of its first lines.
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
        throw otherSeparatorMessage(QStringLiteral("\";\""));
    if (lines > 0 && tabs * 2 > lines)
        throw otherSeparatorMessage(QStringLiteral("tabs"));
}

// A date column that holds digits but never a date in a form the reader knows refuses the
// file, naming the column and the first such text.
void refuseUnknownDateForm(CsvRecordReader& reader, const QList<CsvRecordReader::Place>& kept, int column,
                           const QStringList& header)
{
    QString example;
    for (const CsvRecordReader::Place& place : kept) {
        reader.seek(place);
        const QString text = csvText(fieldAt(reader.next(), column));
        if (!containsDigit(text))
            continue;
        if (hasDateForm(text))
            return;
        if (example.isEmpty())
            example = text;
    }
    if (!example.isEmpty())
        throw unknownDateFormMessage(columnName(header, column), example);
}

// Whether the text tells of a check: its number is then looked for in it.
// The records of the kept lines, in the columns chosen. Lines whose date field holds no
// digit are no transactions (headers, totals, notes), but one of them that holds an amount
// is a line the bank has not dated yet (pending) and is counted among the left-out lines;
// lines that state a balance are left out and counted as well.
void buildCsvRecords(CsvRecordReader& reader, const QList<CsvRecordReader::Place>& kept,
                     const CsvColumns& columns, qsizetype width, bool dayFirst, StatementDateCache& dates,
                     StatementSkips* skips, XImportList& items)
{
    StatementRecordFilter filter(skips);
    items.reserve(kept.size());
    const auto written = [&](const QStringList& fields, int column) {
        return csvAmountText(fieldAt(fields, column));
    };
    const auto readable = [&](const QStringList& fields, int column) {
        return column >= 0
               && readStatementAmount(written(fields, column), true, columns.commaFile).has_value();
    };
    for (const CsvRecordReader::Place& place : kept) {
        reader.seek(place);
        QStringList fields = reader.next();
        joinSplitThousands(fields, width);
        const QString dateText = csvText(fieldAt(fields, columns.date));
        const StatementDate date = csvDate(dateText, dayFirst, &dates);
        if (!date.isDate() && !containsDigit(dateText)) {
            const bool amounted = readable(fields, columns.amount) || readable(fields, columns.debit)
                                  || readable(fields, columns.credit);
            if (!amounted || !skips)
                continue;
            if (std::any_of(fields.cbegin(), fields.cend(), namesBalance))
                ++skips->balanceLines;
            else if (!namesTotal(fields))
                ++skips->noDate;
            continue;
        }
        std::optional<qint64> amount;
        const auto readAmount = [&](int column) -> std::optional<qint64> {
            const QString text = written(fields, column);
            const std::optional<StatementAmount> read = readStatementAmount(text, true, columns.commaFile);
            if (read && !isStorableHundredths(read->hundredths))
                throw amountTooLargeMessage(place.line, text);
            return read ? std::optional<qint64>(read->hundredths) : std::nullopt;
        };
        if (columns.amount >= 0) {
            amount = readAmount(columns.amount);
            if (amount && columns.type >= 0 && directionWordSign(csvText(fieldAt(fields, columns.type))) < 0)
                amount = -magnitude(*amount);
        } else if (columns.debit >= 0) {
            // One of the two may be empty, not both; each is taken by its magnitude.
            const bool noDebit = written(fields, columns.debit).isEmpty();
            const bool noCredit = written(fields, columns.credit).isEmpty();
            const std::optional<qint64> debit =
                noDebit ? std::optional<qint64>(0) : readAmount(columns.debit);
            const std::optional<qint64> credit =
                noCredit ? std::optional<qint64>(0) : readAmount(columns.credit);
            if (debit && credit && !(noDebit && noCredit))
                amount = magnitude(*credit) - magnitude(*debit);
        }
        XImportItem item;
        item.pyto = csvText(fieldAt(fields, columns.payee));
        item.memo = csvText(fieldAt(fields, columns.memo));
        if (namesBalance(item.pyto) || namesBalance(item.memo)) {
            if (skips)
                ++skips->balanceLines;
            continue;
        }
        if (!filter.keep(date, amount.has_value()))
            continue;
        item.date = date.asked;
        item.amount = *amount;
        if (columns.code >= 0)
            item.code = extractCheckNumber(csvText(fieldAt(fields, columns.code)));
        if (item.code.isEmpty() && mentionsCheck(item.pyto))
            item.code = extractCheckNumber(item.pyto);
        if (item.code.isEmpty() && mentionsCheck(item.memo))
            item.code = extractCheckNumber(item.memo);
        items.append(item);
    }
}

// What the first pass counts of the lines that do not fit the header.
struct FieldCountMisfits
{
    qint64 lines = 0;
    qint64 firstLine = 0;
    qsizetype firstFields = 0;
};

// The first pass over a statement's lines. The header is the last line without a date that
// names a column, before the first line with one, or one that names the date and the money
// below a few dated lines of a summary; lines above it (the account's name, its balance)
// and lines without a date further down (totals, notes) neither name the columns nor score
// as values. Each column is scored for what its fields on the dated lines look like.
struct CsvColumnScan
{
    CsvColumnScan(bool dayFirst, StatementDateCache& dates)
        : dayFirst(dayFirst)
        , dates(dates)
    {}

    // Reads the lines from where the reader stands to its end.
    void readAll(CsvRecordReader& reader)
    {
        while (!reader.atEnd()) {
            const CsvRecordReader::Place place = reader.place();
            QStringList fields = reader.next();
            if (fields.size() < 3)
                continue;
            const bool fits = width < 0 || (joinSplitThousands(fields, width) && fields.size() >= named);
            if (!cleanFields(fields)) {
                if (!takeHeader())
                    kept.append(place);
                continue;
            }
            if (width < 0)
                width = fields.size();
            if (!fits) {
                if (misfits.lines++ == 0) {
                    misfits.firstLine = place.line;
                    misfits.firstFields = fields.size();
                }
                continue;
            }
            kept.append(place);
            reader.expectWidth(width);
            if (datedLines++ == 0) {
                scores.resize(width);
                nameColumns();
            }
            scoreFields(fields);
        }
    }

    // Without a line that reads as dated, the header still tells where the dates stand, so
    // that their lines are told as left out.
    void nameHeaderOnly()
    {
        scores.resize(std::max(width, qsizetype(headerWords.size())));
        nameColumns();
    }

    QList<ColumnScore> scores;
    // Where the records of three fields or more below the header begin; they are read again
    // to build the records, which keeps a file of many tiny fields from taking many times
    // its size.
    QList<CsvRecordReader::Place> kept;
    // The fields of a record: the header's, or without one those of the first dated line.
    qsizetype width = -1;
    QStringList header;
    QList<HeaderWord> headerWords;
    // Fewer fields than up to the header's last named one is a line that lost a field.
    qsizetype named = 0;
    qint64 datedLines = 0;
    FieldCountMisfits misfits;

private:
    // Cleans the line's fields and reads their dates; whether any field is a date.
    bool cleanFields(const QStringList& fields)
    {
        cleaned.resize(fields.size());
        fieldDates.resize(fields.size());
        bool dated = false;
        for (qsizetype p = 0; p < fields.size(); ++p) {
            cleaned[p].clear();
            fieldDates[p] = StatementDate();
            if (fields.at(p).isEmpty())
                continue;
            cleaned[p] = csvText(fields.at(p));
            fieldDates[p] = csvDate(cleaned.at(p), dayFirst, &dates);
            dated = dated || fieldDates.at(p).isDate();
        }
        return dated;
    }

    // Takes the cleaned line without a date as the header when it is one, and starts the
    // count over below it; whether it did.
    bool takeHeader()
    {
        QList<HeaderWord> words(cleaned.size(), NoWord);
        bool names = false;
        for (qsizetype p = 0; p < cleaned.size(); ++p) {
            words[p] = headerWord(cleaned.at(p));
            names = names || words.at(p) != NoWord;
        }
        // A header repeated further down (a page break) never drops the lines above it.
        const bool pastSummary =
            datedLines <= 3 && namesDateAndMoney(words) && !namesDateAndMoney(headerWords);
        if (!names || (datedLines != 0 && !pastSummary))
            return false;
        header = QStringList(cleaned.cbegin(), cleaned.cend());
        headerWords = words;
        width = header.size();
        named = width;
        while (named > 0 && header.at(named - 1).isEmpty())
            --named;
        scores.clear();
        kept.clear();
        datedLines = 0;
        misfits = FieldCountMisfits();
        return true;
    }

    void nameColumns()
    {
        for (qsizetype p = 0; p < std::min(headerWords.size(), qsizetype(scores.size())); ++p) {
            ColumnScore& column = scores[p];
            column.header = headerWords.at(p);
            const int position = int(p);
            if (column.header == DateWord)
                column.total[DateRole] += 100010 - position;
            else if (column.header == AmountWord)
                column.total[AmountRole] += 100010 - position;
            else if (column.header == PayeeWord)
                column.total[PayeeRole] += 100000 + 10 - position;
            else if (column.header == MemoWord)
                column.total[MemoRole] += 100000 + 10 - position;
            else if (column.header == CheckWord)
                column.total[CodeRole] += 100010 - position;
        }
    }

    // Adds a dated line's fields to their columns' scores.
    void scoreFields(const QStringList& fields)
    {
        for (qsizetype p = 0; p < std::min(fields.size(), width); ++p) {
            if (fields.at(p).isEmpty())
                continue;
            const QString& field = cleaned.at(p);
            const int position = int(p);
            const int dateValue = dateScore(fieldDates.at(p), NoWord, position);
            std::optional<StatementAmount> amount;
            const int amountValue = amountScore(csvAmountText(fields.at(p)), NoWord, position, &amount);
            ColumnScore& column = scores[p];
            column.total[DateRole] += dateValue;
            column.total[AmountRole] += amountValue;
            if (dateValue == 0 && field.size() < 15)
                column.total[CodeRole] += 20 - position;
            if (dateValue == 0 && amountValue == 0) {
                column.total[PayeeRole] += field.size() + 10 - position;
                column.total[MemoRole] += field.size() + 10 - position;
            }
            if (column.filled++ == 0)
                column.firstValue = field;
            else if (!column.varies && field != column.firstValue)
                column.varies = true;
            const int direction = dateValue == 0 ? directionWordSign(field) : 0;
            if (direction == 0 && column.otherWord.isEmpty())
                column.otherWord = field;
            if (amount) {
                column.marks.note(*amount);
                column.twoDecimalAmounts += amount->decimals == 2;
                column.negativeAmounts += amount->hundredths < 0;
            } else if (dateValue == 0 && !containsDigit(field)) {
                ++column.texts;
                column.typeWords += direction != 0;
                column.outWords += direction < 0;
            }
        }
    }

    bool dayFirst;
    StatementDateCache& dates;
    QList<QString> cleaned;
    QList<StatementDate> fieldDates;
};

} // namespace

QString unclosedQuoteMessage(qint64 line)
{
    return malformedCsvMessage()
           + QStringLiteral(" The quotation mark that opens a field on line %1 is never closed, so the rest "
                            "of the file cannot be told into its lines. Nothing was imported.")
                 .arg(line);
}

QString fieldCountMessage(qint64 misfits, qint64 lines, qint64 line, qsizetype fields, qsizetype width,
                          bool header)
{
    return malformedCsvMessage()
           + QStringLiteral(" %1 of its %2 lines do not have the %3 fields that %4 (line %5 has %6), so "
                            "their columns cannot be told apart. A field that holds a comma must stand in "
                            "quotation marks: export the statement again and import it again. Nothing was "
                            "imported.")
                 .arg(misfits)
                 .arg(lines)
                 .arg(width)
                 .arg(header ? QStringLiteral("its header names") : QStringLiteral("its first line has"))
                 .arg(line)
                 .arg(fields);
}

QString otherSeparatorMessage(const QString& separator)
{
    return QStringLiteral(
               "The columns of this statement are separated by %1, not by commas, so Velmora cannot "
               "tell them apart. Export the statement from your bank as comma-separated values "
               "(CSV), or save it so with commas between its columns, and import it again.")
        .arg(separator);
}

QString unknownDateFormMessage(const QString& column, const QString& example)
{
    return QStringLiteral(
               "The dates of this statement's column %1 are written in a form Velmora does not read, "
               "such as \"%2\". Export the statement with dates such as 01/31/2024, 31/01/2024, "
               "2024-01-31 or 31 Jan 2024, and import it again.")
        .arg(column, example);
}

XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips)
{
    // Decoded first, so that the reading below also works on UTF-16 text.
    const QString text = decodeStatementText(bytes);
    CsvRecordReader reader(text);

    StatementDateCache dates;
    CsvColumnScan scan(dayFirst, dates);
    scan.readAll(reader);
    if (scan.misfits.lines > scan.datedLines)
        throw fieldCountMessage(scan.misfits.lines, scan.misfits.lines + scan.datedLines,
                                scan.misfits.firstLine, scan.misfits.firstFields, scan.width,
                                !scan.header.isEmpty());
    if (skips)
        skips->fieldCount += int(scan.misfits.lines);
    if (scan.datedLines == 0)
        refuseOtherSeparators(text);
    if (scan.kept.isEmpty())
        return XImportList();
    if (scan.datedLines == 0)
        scan.nameHeaderOnly();

    const CsvColumns columns = chooseColumns(scan.scores, scan.header, scan.datedLines);
    XImportList items;
    if (columns.date < 0)
        return items;
    if (scan.datedLines == 0)
        refuseUnknownDateForm(reader, scan.kept, columns.date, scan.header);
    buildCsvRecords(reader, scan.kept, columns, scan.width, dayFirst, dates, skips, items);
    return items;
}
