#include "import/csvreader.h"

#include "foundation/ovdate.h"
#include "import/statementamount.h"
#include "import/statementdate.h"

#include <QList>
#include <QStringList>
#include <QVarLengthArray>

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

// csvAmountScore of a trimmed field whose header word is known.
int amountScore(QStringView field, HeaderWord word, int position)
{
    if (word == AmountWord)
        return 100010 - position;
    QVarLengthArray<char16_t, 32> kept;
    for (const QChar c : field) {
        if (c != u'$' && c != u',')
            kept.append(c.unicode());
    }
    QStringView v(kept.constData(), kept.size());
    // A negative may also be in parentheses or have its "-" behind.
    if (v.size() >= 2 && v.front() == u'(' && v.back() == u')')
        v = v.sliced(1, v.size() - 2);
    else if (v.size() >= 2 && v.back() == u'-' && v.front() != u'+' && v.front() != u'-')
        v.chop(1);
    else if (!v.isEmpty() && (v.front() == u'+' || v.front() == u'-'))
        v = v.sliced(1);
    // Now "digits", "digits." or "digits.digits".
    qsizetype i = 0;
    while (i < v.size() && v.at(i) >= u'0' && v.at(i) <= u'9')
        ++i;
    if (i == 0)
        return 0;
    if (i == v.size())
        return 20 - position;
    if (v.at(i) != u'.')
        return 0;
    const qsizetype point = i++;
    while (i < v.size() && v.at(i) >= u'0' && v.at(i) <= u'9')
        ++i;
    if (i != v.size())
        return 0;
    return v.size() - point - 1 == 2 ? 40 - position : 20 - position;
}

// One line split into fields: a double quotation mark flips the inside-quotes switch
// (off at the start of each line); a comma inside quotes goes when a digit stands before
// it and becomes a space otherwise; every "~" goes; then the line is split at commas.
QStringList splitCsvLine(QStringView line)
{
    QStringList fields;
    if (!line.contains(u'"') && !line.contains(u'~')) {
        // The common line: nothing to rewrite.
        qsizetype from = 0;
        for (;;) {
            const qsizetype comma = line.indexOf(u',', from);
            if (comma < 0) {
                fields.append(line.sliced(from).toString());
                return fields;
            }
            fields.append(line.sliced(from, comma - from).toString());
            from = comma + 1;
        }
    }
    QString field;
    field.reserve(line.size());
    bool quoted = false;
    QChar before;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            field.append(c);
        } else if (c == u',') {
            if (quoted) {
                if (!before.isDigit())
                    field.append(QLatin1Char(' '));
            } else {
                fields.append(field);
                field.clear();
            }
        } else if (c != u'~') {
            field.append(c);
        }
        before = c;
    }
    fields.append(field);
    return fields;
}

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

XImportList readCsvFile(const QString& path, bool dayFirst)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readCsvData(bytes, dayFirst);
}

XImportList readCsvData(const QByteArray& bytes, bool dayFirst)
{
    // Decoded first, so that the rewrites below also work on UTF-16 text.
    QString text = decodeStatementText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("$,"), QLatin1String("\n,"));

    StatementDateCache dates;
    QList<ColumnScore> scores;
    QList<QStringList> lines;
    qsizetype width = -1;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        QStringList fields = splitCsvLine(QStringView(text).sliced(from, end - from));
        from = end + 1;
        if (fields.size() < 3)
            continue;
        if (width < 0) {
            width = fields.size();
            scores.resize(width);
        }
        for (qsizetype p = 0; p < fields.size(); ++p) {
            if (fields.at(p).isEmpty())
                continue;
            if (p >= width)
                throw malformedCsvMessage();
            const QString field = cleanCsvField(fields.at(p));
            fields[p] = field;
            const int position = int(p);
            const HeaderWord word = headerWord(field);
            const int dateValue = dateScore(csvDate(field, dayFirst, &dates), word, position);
            const int amountValue = amountScore(field, word, position);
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
        lines.append(fields);
    }
    if (lines.isEmpty())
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
    for (const QStringList& fields : std::as_const(lines)) {
        const QDate date = csvDate(fieldAt(fields, dateColumn), dayFirst, &dates);
        if (!date.isValid())
            continue;
        XImportItem item;
        item.date = date;
        if (amountColumn >= 0) {
            item.amount = parseStatementAmount(fieldAt(fields, amountColumn), false);
        } else if (debitColumn >= 0) {
            item.amount = magnitude(parseStatementAmount(fieldAt(fields, creditColumn), false))
                          - magnitude(parseStatementAmount(fieldAt(fields, debitColumn), false));
        }
        item.pyto = fieldAt(fields, payeeColumn);
        item.memo = fieldAt(fields, memoColumn);
        if (codeColumn >= 0)
            item.code = extractCheckNumber(fieldAt(fields, codeColumn));
        if (item.code.isEmpty() && item.pyto.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            item.code = extractCheckNumber(item.pyto);
        if (item.code.isEmpty() && item.memo.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            item.code = extractCheckNumber(item.memo);
        items.append(item);
    }
    return items;
}
