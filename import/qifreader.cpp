#include "import/qifreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <algorithm>

namespace {

// The lines of the text, one at a time; a line feed ends a line and a carriage return
// before it is dropped. Past the end every line is the null text.
class LineSource
{
public:
    explicit LineSource(const QString& text)
        : m_text(text)
    {}

    bool atEnd() const { return m_position > m_text.size(); }

    QString next()
    {
        if (atEnd())
            return QString();
        ++m_lineNumber;
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_position);
        if (end < 0)
            end = m_text.size();
        qsizetype stop = end;
        if (stop > m_position && m_text.at(stop - 1) == u'\r')
            --stop;
        const QString line = m_text.mid(m_position, stop - m_position);
        m_position = end + 1;
        return line;
    }

    // The next line that is not blank; the null text at the end.
    QString nextNonBlank()
    {
        while (!atEnd()) {
            QString line = next();
            if (!isBlank(line))
                return line;
        }
        return QString();
    }

    static bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

    // The number of the line next returned last.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    const QString& m_text;
    qsizetype m_position = 0;
    qint64 m_lineNumber = 0;
};

// A code that reads as a 64-bit whole number other than 0 is written again in decimal.
QString normalizedCode(const QString& code)
{
    bool ok = false;
    const qlonglong number = code.toLongLong(&ok, 10);
    return ok && number != 0 ? QString::number(number) : code;
}

// parseQifDate both ways round, through a cache when one is given.
StatementDate qifDate(const QString& text, bool dayFirst, StatementDateCache* cache)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    const qsizetype apostrophe = compact.lastIndexOf(QLatin1Char('\''));
    if (apostrophe >= 0) {
        // Quicken writes the years from 2000 on behind an apostrophe: M/D'YY. A year-first
        // date (YYYY'MM'DD) keeps its four digits.
        qsizetype firstSeparator = 0;
        while (firstSeparator < compact.size() && compact.at(firstSeparator).isDigit())
            ++firstSeparator;
        const bool yearFirst = firstSeparator == 4;
        const qsizetype yearDigits = compact.size() - apostrophe - 1;
        compact.replace(QLatin1Char('\''), QLatin1Char('/'));
        if (!yearFirst && yearDigits == 2 && isNumericDateText(compact))
            compact.insert(apostrophe + 1, QLatin1String("20"));
    }
    if (isNumericDateText(compact))
        return readNumericDate(compact, dayFirst, cache);
    const auto named = [](const QString& t) { return StatementDate::either(parseDate(t)); };
    return cache ? cache->date(text.trimmed(), named) : named(text.trimmed());
}

// The number of a T line: its letter and a "Dr" or "Cr" mark behind the number dropped.
QStringView qifNumber(QStringView line)
{
    QStringView number = line.trimmed();
    if (number.startsWith(u'T'))
        number = number.sliced(1);
    number = number.trimmed();
    if (number.endsWith(u"dr", Qt::CaseInsensitive) || number.endsWith(u"cr", Qt::CaseInsensitive))
        number.chop(2);
    return number;
}

// The amount of a T line, as parseQifAmount reads it: a "Dr" behind the number, in any
// case, makes it a payment.
std::optional<StatementAmount> qifAmount(const QString& line, bool commaFile)
{
    std::optional<StatementAmount> read = readStatementAmount(qifNumber(line), true, commaFile);
    if (read && read->hundredths > 0 && QStringView(line).trimmed().endsWith(u"dr", Qt::CaseInsensitive))
        read->hundredths = -read->hundredths;
    return read;
}

// The record Quicken writes first to set an account's balance: the payee "Opening Balance"
// and, as its category, an account in brackets (the account itself).
bool isOpeningBalance(const QString& payee, const QString& category)
{
    return payee.compare(QLatin1String("Opening Balance"), Qt::CaseInsensitive) == 0
           && category.startsWith(QLatin1Char('[')) && category.endsWith(QLatin1Char(']'));
}

// The kinds of !Type: section that are lists, whose records are no transactions; every
// other section holds transactions (Bank, Cash, CCard, Oth A, Oth L, Invst, ...).
bool isListSection(QStringView type)
{
    for (const char* kind :
         {"Cat", "Class", "Memorized", "Prices", "Security", "Budget", "Invitem", "Template"}) {
        if (type.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A section or account of investments, whose records are trades of shares and funds.
bool isInvestmentType(QStringView type)
{
    return type.compare(u"Invst", Qt::CaseInsensitive) == 0;
}

// A payee or memo that is the account's own name or number tells nothing about the line.
void dropOwnAccount(XImportItem& item, const QString& account, const QString& accountText)
{
    for (const QString* own : {&account, &accountText}) {
        if (own->isEmpty())
            continue;
        if (isOwnAccountText(item.memo, *own))
            item.memo.clear();
        if (isOwnAccountText(item.pyto, *own))
            item.pyto.clear();
    }
}

bool isHeaderLine(const QString& line)
{
    return QStringView(line).trimmed().startsWith(u'!');
}

} // namespace

std::optional<qint64> parseQifAmount(const QString& line, bool commaFile)
{
    const std::optional<StatementAmount> read = qifAmount(line, commaFile);
    return read ? std::optional<qint64>(read->hundredths) : std::nullopt;
}

QDate parseQifDate(const QString& text, bool dayFirst)
{
    return qifDate(text, dayFirst, nullptr).asked;
}

QString qifCheckDigits(const QString& line)
{
    return chequeNumberIn(QStringView(line).sliced(std::min<qsizetype>(1, line.size())));
}

XImportList readQifFile(const QString& path, bool dayFirst, StatementSkips* skips, StatementOutline* outline)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readQifData(bytes, dayFirst, skips, outline);
}

namespace {

// One QIF record as its lines give it, before it is judged a transaction.
struct QifRecord
{
    XImportItem item;
    QString category;
    StatementDate date;
    QString dateText;
    bool seenDate = false;
    bool seenAmount = false;
    std::optional<qint64> amount;
};

// The reader of a whole text, with the amounts read as one of a file of decimal commas with
// commaFile; each amount's decimal mark is counted in marks, when given.
class QifRecords
{
public:
    QifRecords(const QString& text, bool dayFirst, bool commaFile, StatementSkips* skips,
               StatementDecimalMarks* marks)
        : m_lines(text)
        , m_dayFirst(dayFirst)
        , m_commaFile(commaFile)
        , m_skips(skips)
        , m_marks(marks)
        , m_filter(skips)
    {}

    XImportList read()
    {
        QString line = m_lines.nextNonBlank();
        while (!LineSource::isBlank(line)) {
            if (isHeaderLine(line)) {
                line = readHeader(line);
                continue;
            }
            const QifRecord record = readRecord(line);
            take(record);
            if (!isHeaderLine(line))
                line = m_lines.nextNonBlank();
        }
        return m_items;
    }

    // The accounts that have transactions in the file.
    QStringList accounts;

private:
    // A header line and, for an !Account block, the lines of the block; the line after them.
    QString readHeader(QString line)
    {
        const QStringView header = QStringView(line).trimmed();
        if (header.startsWith(u"!Account", Qt::CaseInsensitive))
            return readAccount();
        if (header.startsWith(u"!Option:AutoSwitch", Qt::CaseInsensitive))
            m_accountList = true;
        else if (header.startsWith(u"!Clear:AutoSwitch", Qt::CaseInsensitive))
            m_accountList = false;
        else if (header.startsWith(u"!Type:", Qt::CaseInsensitive)) {
            const QStringView type = header.sliced(6).trimmed();
            if (isInvestmentType(type))
                throw ovRefused(investmentStatementMessage());
            m_transactions = !isListSection(type);
            // Each section is a statement of its own: two exports put in one file.
            ++m_statement;
        }
        return m_lines.nextNonBlank();
    }

    // The account whose transactions follow: the one an !Account block named last. Between
    // !Option:AutoSwitch and !Clear:AutoSwitch an !Account block is a list of accounts, one
    // record each, up to the next header line.
    QString readAccount()
    {
        // The account's transactions follow, after a list section too.
        m_transactions = true;
        ++m_statement;
        QString line = m_lines.next();
        while (!m_lines.atEnd() && !LineSource::isBlank(line) && !isHeaderLine(line)) {
            if (line.startsWith(u'N'))
                m_account = line.mid(1).trimmed();
            else if (line.startsWith(u'D'))
                m_accountText = line.mid(1).trimmed();
            else if (line.startsWith(u'T') && !m_accountList && isInvestmentType(line.mid(1).trimmed()))
                throw ovRefused(investmentStatementMessage());
            const bool recordEnds = line.contains(QLatin1Char('^'));
            line = m_lines.next();
            if (recordEnds && !m_accountList)
                break;
        }
        return LineSource::isBlank(line) ? m_lines.nextNonBlank() : line;
    }

    // The lines of one record from the given one up to its "^", a blank line or a header
    // line; line is left on the line that ended it.
    QifRecord readRecord(QString& line)
    {
        QifRecord r;
        while (!line.contains(QLatin1Char('^'))) {
            line.remove(QLatin1Char('"'));
            const QChar letter = line.isEmpty() ? QChar() : line.at(0);
            const QString rest = line.mid(1).trimmed();
            if (letter == u'D') {
                r.date = qifDate(line.mid(1), m_dayFirst, &m_dates);
                r.dateText = rest;
                r.seenDate = true;
            } else if (letter == u'T') {
                if (!r.seenAmount)
                    r.amount = readAmount(line);
                r.seenAmount = true;
            } else if (letter == u'P' || letter == u'M') {
                if (r.item.code.isEmpty())
                    r.item.code = qifCheckDigits(line);
                (letter == u'P' ? r.item.pyto : r.item.memo) = rest;
            } else if (letter == u'L') {
                r.category = rest;
            } else if (letter == u'N') {
                r.item.code = rest == QLatin1String("N/A") ? QString() : rest;
            }
            line = m_lines.next();
            // A blank line ends the record as "^" would, and so does a header line, which
            // is then read as one.
            if (LineSource::isBlank(line) || isHeaderLine(line))
                break;
        }
        if (r.item.pyto == r.item.memo)
            r.item.memo.clear();
        r.item.code = normalizedCode(r.item.code);
        return r;
    }

    std::optional<qint64> readAmount(const QString& line)
    {
        const std::optional<StatementAmount> read = qifAmount(line, m_commaFile);
        const QString written = line.mid(1);
        if (m_marks)
            m_marks->note(read, written, m_lines.lineNumber());
        if (read && !isStorableHundredths(read->hundredths))
            throw ovRefused(amountTooLargeMessage(m_lines.lineNumber(), written));
        // Read without marks, the file's decimal mark is known: the amount is judged here.
        if (read && !m_marks)
            refuseUnwrittenAmount(*read, m_commaFile, false, m_lines.lineNumber(), written);
        return read ? std::optional<qint64>(read->hundredths) : std::nullopt;
    }

    // A record with neither a D nor a T line is no transaction (an option, a header), and
    // neither is a record of a list.
    void take(QifRecord r)
    {
        if (!m_transactions || (!r.seenDate && !r.seenAmount))
            return;
        if (!accounts.contains(m_account))
            accounts.append(m_account);
        if (isOpeningBalance(r.item.pyto, r.category)) {
            if (m_skips)
                ++m_skips->balanceLines;
            return;
        }
        const QString key = m_account + QChar(0x1F) + r.dateText + QChar(0x1F)
                            + (r.amount ? QString::number(*r.amount) : QString()) + QChar(0x1F) + r.item.pyto
                            + QChar(0x1F) + r.item.memo + QChar(0x1F) + r.item.code;
        if (m_repeats.isRepeat(m_statement, key)) {
            if (m_skips)
                ++m_skips->repeatedIds;
            return;
        }
        if (!m_filter.keep(r.date, r.amount.has_value()))
            return;
        if (*r.amount == 0) {
            // An authorisation or a notice: no money moved.
            if (m_skips)
                ++m_skips->movesNoMoney;
            return;
        }
        dropOwnAccount(r.item, m_account, m_accountText);
        r.item.date = r.date.asked;
        r.item.amount = *r.amount;
        m_items.append(r.item);
    }

    LineSource m_lines;
    const bool m_dayFirst;
    const bool m_commaFile;
    StatementSkips* m_skips;
    StatementDecimalMarks* m_marks;
    StatementDateCache m_dates;
    StatementRecordFilter m_filter;
    StatementRepeats m_repeats;
    XImportList m_items;
    // The account whose transactions follow, empty before any; what its block says of it
    // besides its name (its D line): with the name, the account's own number, which is no
    // memo.
    QString m_account;
    QString m_accountText;
    bool m_accountList = false;
    bool m_transactions = true;
    int m_statement = 0;
};

// The records of the text; the accounts that have transactions go to accountsOut, when
// given.
XImportList readQifRecords(const QString& text, bool dayFirst, bool commaFile, StatementSkips* skips,
                           QStringList* accountsOut, StatementDecimalMarks* marks)
{
    QifRecords records(text, dayFirst, commaFile, skips, marks);
    XImportList items = records.read();
    if (accountsOut)
        *accountsOut = records.accounts;
    return items;
}

} // namespace

XImportList readQifData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips,
                        StatementOutline* outline)
{
    const QString text = decodeStatementText(bytes);
    QStringList accounts;
    const XImportList items =
        readWithDecimalMarks(skips, [&](bool commaFile, StatementSkips* s, StatementDecimalMarks* marks) {
            return readQifRecords(text, dayFirst, commaFile, s, marks ? &accounts : nullptr, marks);
        });
    if (outline)
        outline->accounts = accounts;
    return items;
}
