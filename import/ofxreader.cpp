#include "import/ofxreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <QList>

#include <algorithm>

namespace {

const QLatin1String kOpenTag("<STMTTRN>");
const QLatin1String kCloseTag("</STMTTRN>");
const QLatin1String kCdataStart("<![CDATA[");
const QLatin1String kCdataEnd("]]>");

void appendWithoutLineBreaks(QString& out, QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out.append(text.sliced(run, i - run));
            run = i + 1;
        }
    }
    out.append(text.sliced(run));
}

bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString malformedOfxMessage()
{
    return QStringLiteral("Malformed OFX File.");
}

namespace {

// The value that starts at position i of the block, just behind its tag.
QString valueAt(QStringView block, qsizetype i)
{
    QString value;
    while (i < block.size()) {
        const QStringView rest = block.sliced(i);
        if (rest.startsWith(kCdataStart)) {
            const qsizetype end = rest.indexOf(kCdataEnd, kCdataStart.size());
            if (end < 0)
                throw malformedOfxMessage();
            appendWithoutLineBreaks(value, rest.sliced(kCdataStart.size(), end - kCdataStart.size()));
            i += end + kCdataEnd.size();
            continue;
        }
        qsizetype lt = rest.indexOf(u'<');
        if (lt < 0)
            lt = rest.size();
        const QStringView segment = rest.first(lt);
        i += lt;
        const bool more = block.sliced(i).startsWith(kCdataStart);
        if (value.isEmpty() && !more && !segment.contains(u'\r') && !segment.contains(u'\n')
            && !segment.contains(u'&'))
            return segment.toString(); // the common value: nothing to take out or decode
        // Cut first, then decode, so that "&lt;" in a value stays in it.
        QString plain;
        appendWithoutLineBreaks(plain, segment);
        value += decodeEntities(plain);
        if (!more)
            break;
    }
    return value;
}

// The six tags that a record reads, and where each first occurs in its block.
enum OfxTag { TypeTag, CheckTag, MemoTag, AmountTag, NameTag, PostedTag, TagCount };

const QLatin1String kTags[TagCount] = {QLatin1String("<TRNTYPE>"), QLatin1String("<CHECKNUM>"),
                                       QLatin1String("<MEMO>"),    QLatin1String("<TRNAMT>"),
                                       QLatin1String("<NAME>"),    QLatin1String("<DTPOSTED>")};

// The values of the six tags in one pass over the block, and where each value begins (-1
// for a missing tag): every "<" is looked at once, which finds the first occurrence of
// each tag as six searches from the start would.
void readTags(QStringView block, QString (&values)[TagCount], qsizetype (&at)[TagCount])
{
    for (qsizetype& a : at)
        a = -1;
    int missing = TagCount;
    for (qsizetype lt = block.indexOf(u'<'); lt >= 0 && missing > 0; lt = block.indexOf(u'<', lt + 1)) {
        const QStringView rest = block.sliced(lt);
        for (int t = 0; t < TagCount; ++t) {
            if (at[t] < 0 && rest.startsWith(kTags[t])) {
                at[t] = lt + kTags[t].size();
                --missing;
                break;
            }
        }
    }
    for (int t = 0; t < TagCount; ++t)
        values[t] = at[t] < 0 ? QString() : valueAt(block, at[t]);
}

// The number of the line the position lies on; CR LF, CR and LF each end a line.
qint64 lineNumberAt(QStringView text, qsizetype position)
{
    qint64 line = 1;
    for (qsizetype i = 0; i < position; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n')))
            ++line;
    }
    return line;
}

// The statements of a file, one for each <STMTRS>, <CCSTMTRS> or <INVSTMTRS>, with the
// account each is of: its ACCTID, and its ACCTTYPE in parentheses where it gives one, as
// written before its list of transactions (a transfer's BANKACCTTO inside a transaction
// names another account).
struct OfxStatement
{
    qsizetype at = 0;
    QString account;
    bool holdsTransactions = false;
};

QList<OfxStatement> ofxStatements(QStringView text)
{
    QList<OfxStatement> statements;
    for (const QLatin1String tag :
         {QLatin1String("<STMTRS>"), QLatin1String("<CCSTMTRS>"), QLatin1String("<INVSTMTRS>")}) {
        for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + tag.size()))
            statements.append({at, QString(), false});
    }
    std::sort(statements.begin(), statements.end(),
              [](const OfxStatement& a, const OfxStatement& b) { return a.at < b.at; });
    for (qsizetype i = 0; i < statements.size(); ++i) {
        qsizetype end = i + 1 < statements.size() ? statements.at(i + 1).at : text.size();
        const qsizetype firstBlock = text.indexOf(kOpenTag, statements.at(i).at);
        if (firstBlock >= 0 && firstBlock < end)
            end = firstBlock;
        const QStringView head = text.sliced(statements.at(i).at, end - statements.at(i).at);
        QString account = ofxTagValue(head, u"<ACCTID>").trimmed();
        const QString type = ofxTagValue(head, u"<ACCTTYPE>").trimmed();
        if (!type.isEmpty())
            account += QStringLiteral(" (%1)").arg(type);
        statements[i].account = account;
    }
    return statements;
}

// The days the file's lists of transactions say they cover, from the earliest DTSTART to
// the latest DTEND; none when a list does not give both, readable and in order.
StatementPeriod ofxPeriod(QStringView text)
{
    const QLatin1String listTag("<BANKTRANLIST>");
    StatementPeriod period;
    for (qsizetype at = text.indexOf(listTag); at >= 0; at = text.indexOf(listTag, at + listTag.size())) {
        qsizetype end = text.indexOf(kOpenTag, at);
        const qsizetype close = text.indexOf(QLatin1String("</BANKTRANLIST>"), at);
        if (end < 0 || (close >= 0 && close < end))
            end = close < 0 ? text.size() : close;
        const QStringView head = text.sliced(at, end - at);
        const QDate start = parseOfxDate(ofxTagValue(head, u"<DTSTART>"));
        const QDate last = parseOfxDate(ofxTagValue(head, u"<DTEND>"));
        if (!start.isValid() || !last.isValid() || last < start)
            return StatementPeriod();
        if (period.start.isNull() || start < period.start)
            period.start = start;
        if (period.end.isNull() || last > period.end)
            period.end = last;
    }
    return period;
}

// Whether the TRNAMT values write the decimal comma (statementamount.h).
bool ofxCommaFile(QStringView text)
{
    const QLatin1String tag = kTags[AmountTag];
    StatementDecimalMarks marks;
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + tag.size())) {
        const qsizetype from = at + tag.size();
        qsizetype lt = text.indexOf(u'<', from);
        if (lt < 0)
            lt = text.size();
        if (const std::optional<StatementAmount> amount =
                readStatementAmount(text.sliced(from, lt - from).trimmed(), true))
            marks.note(*amount);
    }
    return marks.commaFile();
}

} // namespace

QString ofxTagValue(QStringView block, QStringView tag)
{
    const qsizetype at = block.indexOf(tag);
    if (at < 0)
        return QString();
    return valueAt(block, at + tag.size());
}

QDate parseOfxDate(const QString& value)
{
    const QString v = value.trimmed();
    // YYYYMMDD, the form of every OFX date, is read directly; parseDate reads no text
    // that starts with eight digits, so this gives what parseDate of MM/DD/YYYY gives.
    if (v.size() >= 8 && isAsciiDigits(QStringView(v).first(8))) {
        int year = QStringView(v).first(4).toInt();
        if (year > 0 && year < 10)
            year += 2000;
        const int month = QStringView(v).sliced(4, 2).toInt();
        const int day = QStringView(v).sliced(6, 2).toInt();
        if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31)
            return QDate();
        return QDate(year, month, day);
    }
    const QDate date = parseDate(v);
    if (date.isValid() || v.size() < 8)
        return date;
    return parseDate(QStringLiteral("%1/%2/%3").arg(v.mid(4, 2), v.mid(6, 2), v.left(4)));
}

XImportList readOfxFile(const QString& path, StatementSkips* skips, StatementOutline* outline)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readOfxData(bytes, skips, outline);
}

XImportList readOfxData(const QByteArray& bytes, StatementSkips* skips, StatementOutline* outline)
{
    XImportList items;
    if (bytes.isEmpty())
        return items;
    StatementRecordFilter filter(skips);
    // Which kept records are marked DEBIT, and whether any amount of the file is negative.
    QList<bool> debits;
    bool anyNegative = false;
    const QString text = decodeStatementText(bytes);
    const QStringView all(text);
    const bool commaFile = ofxCommaFile(all);
    QList<OfxStatement> statements = ofxStatements(all);
    // The statement the next block belongs to: the last one that opened before it.
    qsizetype statement = -1;
    bool outsideStatements = false;

    // Every search goes on from where the last one ended, so the file is read once.
    qsizetype open = all.indexOf(kOpenTag);
    qsizetype position = 0;
    for (;;) {
        const qsizetype close = all.indexOf(kCloseTag, position);
        if (open < 0) {
            if (close >= 0)
                throw malformedOfxMessage(); // a closing tag without an opening one
            break;
        }
        if (close < 0 || close < open)
            throw malformedOfxMessage(); // never closed, or closed before it opened
        const qsizetype bodyAt = open + kOpenTag.size();
        const qsizetype nextOpen = all.indexOf(kOpenTag, bodyAt);
        if (nextOpen >= 0 && nextOpen < close)
            throw malformedOfxMessage(); // a block opened inside an open block
        const QStringView block = all.sliced(bodyAt, close - bodyAt);

        QString values[TagCount];
        qsizetype at[TagCount];
        readTags(block, values, at);
        position = close + kCloseTag.size();
        open = nextOpen;

        while (statement + 1 < statements.size() && statements.at(statement + 1).at < bodyAt)
            ++statement;
        if (statement < 0)
            outsideStatements = true;
        else
            statements[statement].holdsTransactions = true;

        const QString written = values[AmountTag].trimmed();
        const std::optional<StatementAmount> amount = readStatementAmount(written, true, commaFile);
        if (amount && !isStorableHundredths(amount->hundredths))
            throw amountTooLargeMessage(lineNumberAt(all, bodyAt + at[AmountTag]), written);
        anyNegative = anyNegative || (amount && amount->hundredths < 0);
        XImportItem item;
        item.date = parseOfxDate(values[PostedTag]);
        if (!filter.keep(item.date, amount.has_value()))
            continue;
        item.code = std::move(values[CheckTag]).trimmed();
        item.memo = std::move(values[MemoTag]).trimmed();
        item.amount = amount->hundredths;
        item.pyto = std::move(values[NameTag]).trimmed();
        if (item.pyto.isEmpty()) {
            item.pyto = item.memo;
            item.memo.clear();
        }
        items.append(item);
        debits.append(values[TypeTag].contains(QLatin1String("DEBIT")));
    }
    // Some banks write every amount without its sign and mark payments DEBIT; a file that
    // holds a negative amount writes its signs, and its DEBIT lines are as written.
    if (!anyNegative) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (debits.at(i) && items.at(i).amount > 0)
                items[i].amount = -items.at(i).amount;
        }
    }
    if (outline) {
        outline->accounts.clear();
        if (outsideStatements)
            outline->accounts.append(QString());
        for (const OfxStatement& s : std::as_const(statements)) {
            if (s.holdsTransactions && !outline->accounts.contains(s.account))
                outline->accounts.append(s.account);
        }
        outline->period = ofxPeriod(all);
    }
    return items;
}
