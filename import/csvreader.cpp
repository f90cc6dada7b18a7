#include "import/csvreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/statementamount.h"
#include "import/statementdate.h"

#include <QList>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

enum Role { DateRole, AmountRole, CodeRole, PayeeRole, MemoRole, RoleCount };

// The totals of one column, and the header words seen in it. The totals are 64-bit, so
// that no file, however long, can overflow them.
struct ColumnScore
{
    std::array<qint64, RoleCount> total{};
    bool amountWord = false;
    bool debitWord = false;
    bool creditWord = false;
};

bool isWord(const QString& field, const char* word)
{
    return field.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The header words that the scoring and the debit and credit columns look for.
enum HeaderWord { NoWord, DateWord, AmountWord, PayeeWord, MemoWord, DebitWord, CreditWord };

HeaderWord headerWord(const QString& field)
{
    // The words are 4 to 11 letters long; most fields are not, and need no comparison.
    if (field.size() < 4 || field.size() > 11)
        return NoWord;
    static const struct
    {
        const char* text;
        HeaderWord word;
    } words[] = {{"DATE", DateWord},         {"POST", DateWord},         {"AMOUNT", AmountWord},
                 {"PAYABLE TO", PayeeWord},  {"DESCRIPTION", PayeeWord}, {"MEMO", MemoWord},
                 {"DEBIT", DebitWord},       {"DEBITS", DebitWord},      {"WITHDRAWAL", DebitWord},
                 {"WITHDRAWALS", DebitWord}, {"CREDIT", CreditWord},     {"CREDITS", CreditWord},
                 {"DEPOSIT", CreditWord},    {"DEPOSITS", CreditWord}};
    for (const auto& w : words) {
        if (qsizetype(qstrlen(w.text)) == field.size() && isWord(field, w.text))
            return w.word;
    }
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

// parseCsvDate, through a cache when one is given.
QDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache)
{
    if (isNumericDateText(field))
        return parseNumericDate(field, dayFirst, cache);
    if (!looksLikeNamedMonthDate(field))
        return QDate();
    if (!cache)
        return parseDate(field);
    return cache->date(field, [](const QString& text) { return parseDate(text); });
}

// csvDateScore of a field whose date is known.
int dateScore(const QDate& date, HeaderWord word, int position)
{
    if (date.isValid())
        return 20 - position;
    if (word == DateWord)
        return 100010 - position;
    return 0;
}

// csvAmountScore of a trimmed amount text whose header word is known: only numbers count,
// no text with letters (a currency's code included) or spaces, and none that begins with
// its point (".5").
int amountScore(QStringView field, HeaderWord word, int position)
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
        for (;;) {
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_position);
            if (close < 0)
                throw malformedCsvMessage();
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

QDate parseCsvDate(const QString& field, bool dayFirst)
{
    return csvDate(field, dayFirst, nullptr);
}

int csvDateScore(const QString& field, int position, bool dayFirst)
{
    return dateScore(parseCsvDate(field, dayFirst), headerWord(field), position);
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

XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips)
{
    // Decoded first, so that the reading below also works on UTF-16 text.
    const QString text = decodeStatementText(bytes);
    CsvRecordReader reader(text);

    StatementDateCache dates;
    QList<ColumnScore> scores;
    // Where the records of three fields or more begin; they are read again to build the
    // records, which keeps a file of many tiny fields from taking many times its size.
    QList<CsvRecordReader::Place> kept;
    qsizetype width = -1;
    while (!reader.atEnd()) {
        const CsvRecordReader::Place place = reader.place();
        const QStringList fields = reader.next();
        if (fields.size() < 3)
            continue;
        if (width < 0) {
            width = fields.size();
            scores.resize(width);
            reader.expectWidth(width);
        }
        for (qsizetype p = 0; p < fields.size(); ++p) {
            if (fields.at(p).isEmpty())
                continue;
            if (p >= width)
                throw malformedCsvMessage();
            const QString field = csvText(fields.at(p));
            const int position = int(p);
            const HeaderWord word = headerWord(field);
            const int dateValue = dateScore(csvDate(field, dayFirst, &dates), word, position);
            const int amountValue = amountScore(csvAmountText(fields.at(p)), word, position);
            const bool plainText = dateValue == 0 && amountValue == 0;
            ColumnScore& column = scores[p];
            column.total[DateRole] += dateValue;
            column.total[AmountRole] += amountValue;
            if (dateValue == 0 && field.size() < 15)
                column.total[CodeRole] += 20 - position;
            qint64 payee = word == PayeeWord ? 100000 : 0;
            qint64 memo = word == MemoWord ? 100000 : 0;
            if (plainText) {
                payee += field.size();
                memo += field.size();
            }
            if (payee != 0)
                column.total[PayeeRole] += payee + 10 - position;
            if (memo != 0)
                column.total[MemoRole] += memo + 10 - position;
            column.amountWord = column.amountWord || word == AmountWord;
            column.debitWord = column.debitWord || word == DebitWord;
            column.creditWord = column.creditWord || word == CreditWord;
        }
        kept.append(place);
    }
    if (kept.isEmpty())
        return XImportList();

    // Roles in the order date, amount, payee, code, memo; a column serves one role.
    QList<bool> taken(scores.size(), false);
    const int dateColumn = takeBest(scores, taken, DateRole);
    int debitColumn = -1;
    int creditColumn = -1;
    bool amountWord = false;
    for (const ColumnScore& s : std::as_const(scores))
        amountWord = amountWord || s.amountWord;
    if (!amountWord) {
        for (int i = 0; i < scores.size(); ++i) {
            if (taken.at(i))
                continue;
            if (debitColumn < 0 && scores.at(i).debitWord)
                debitColumn = i;
            else if (creditColumn < 0 && scores.at(i).creditWord)
                creditColumn = i;
        }
    }
    int amountColumn = -1;
    if (debitColumn >= 0 && creditColumn >= 0) {
        taken[debitColumn] = true;
        taken[creditColumn] = true;
    } else {
        debitColumn = creditColumn = -1;
        amountColumn = takeBest(scores, taken, AmountRole);
    }
    const int payeeColumn = takeBest(scores, taken, PayeeRole);
    const int codeColumn = takeBest(scores, taken, CodeRole);
    const int memoColumn = takeBest(scores, taken, MemoRole);

    XImportList items;
    if (dateColumn < 0)
        return items;
    StatementRecordFilter filter(skips);
    for (const CsvRecordReader::Place& place : std::as_const(kept)) {
        reader.seek(place);
        const QStringList fields = reader.next();
        const QString dateText = csvText(fieldAt(fields, dateColumn));
        const QDate date = csvDate(dateText, dayFirst, &dates);
        // Headers, totals and notes have no digit where the date stands: no transaction.
        if (!date.isValid() && !containsDigit(dateText))
            continue;
        std::optional<qint64> amount;
        const auto readAmount = [&](int column) -> std::optional<qint64> {
            const QString written = csvAmountText(fieldAt(fields, column));
            const std::optional<StatementAmount> read = readStatementAmount(written, true);
            if (read && !isStorableHundredths(read->hundredths))
                throw amountTooLargeMessage(place.line, written);
            return read ? std::optional<qint64>(read->hundredths) : std::nullopt;
        };
        if (amountColumn >= 0) {
            amount = readAmount(amountColumn);
        } else if (debitColumn >= 0) {
            // One of the two may be empty, not both; each is taken by its magnitude.
            const bool noDebit = csvAmountText(fieldAt(fields, debitColumn)).isEmpty();
            const bool noCredit = csvAmountText(fieldAt(fields, creditColumn)).isEmpty();
            const std::optional<qint64> debit = noDebit ? std::optional<qint64>(0) : readAmount(debitColumn);
            const std::optional<qint64> credit =
                noCredit ? std::optional<qint64>(0) : readAmount(creditColumn);
            if (debit && credit && !(noDebit && noCredit))
                amount = magnitude(*credit) - magnitude(*debit);
        }
        if (!filter.keep(date, amount.has_value()))
            continue;
        XImportItem item;
        item.date = date;
        item.amount = *amount;
        item.pyto = csvText(fieldAt(fields, payeeColumn));
        item.memo = csvText(fieldAt(fields, memoColumn));
        if (codeColumn >= 0)
            item.code = extractCheckNumber(csvText(fieldAt(fields, codeColumn)));
        if (item.code.isEmpty() && item.pyto.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            item.code = extractCheckNumber(item.pyto);
        if (item.code.isEmpty() && item.memo.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            item.code = extractCheckNumber(item.memo);
        items.append(item);
    }
    return items;
}
