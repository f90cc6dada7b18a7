#include "import/ofxreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <QList>
#include <QSet>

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

// The tags that a record reads, and where each first occurs in its block.
enum OfxTag { TypeTag, CheckTag, MemoTag, AmountTag, NameTag, PostedTag, IdTag, TagCount };

const QLatin1String kTags[TagCount] = {QLatin1String("<TRNTYPE>"), QLatin1String("<CHECKNUM>"),
                                       QLatin1String("<MEMO>"),    QLatin1String("<TRNAMT>"),
                                       QLatin1String("<NAME>"),    QLatin1String("<DTPOSTED>"),
                                       QLatin1String("<FITID>")};

// The values of the tags in one pass over the block, and where each value begins (-1
// for a missing tag): every "<" is looked at once, which finds the first occurrence of
// each tag as a search for each from the start would.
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

// What the text between the transaction blocks tells: where each statement (STMTRS,
// CCSTMTRS, INVSTMTRS) opens and which account it is of, by its ACCTID and its ACCTTYPE in
// parentheses where it gives one, and the period each list of transactions says it covers.
// Both stand before the first block they belong to; inside a block, a transfer's
// BANKACCTTO names another account. Only the gaps are searched, so the file is still read
// once.
class OfxGaps
{
public:
    // The text from the end of one block (or the start of the file) to the next block (or
    // the end of the file).
    void read(QStringView gap)
    {
        // Between two blocks of one list there is mostly no tag at all.
        if (!gap.contains(u'<'))
            return;
        for (const QLatin1String tag :
             {QLatin1String("<STMTRS>"), QLatin1String("<CCSTMTRS>"), QLatin1String("<INVSTMTRS>")}) {
            for (qsizetype at = gap.indexOf(tag); at >= 0; at = gap.indexOf(tag, at + tag.size()))
                m_opens.append(at);
        }
        std::sort(m_opens.begin(), m_opens.end());
        for (qsizetype i = 0; i < m_opens.size(); ++i) {
            const qsizetype end = i + 1 < m_opens.size() ? m_opens.at(i + 1) : gap.size();
            const QStringView head = gap.sliced(m_opens.at(i), end - m_opens.at(i));
            m_account = ofxTagValue(head, u"<ACCTID>").trimmed();
            const QString type = ofxTagValue(head, u"<ACCTTYPE>").trimmed();
            if (!type.isEmpty())
                m_account += QStringLiteral(" (%1)").arg(type);
        }
        m_opens.clear();
        const QLatin1String listTag("<BANKTRANLIST>");
        for (qsizetype at = gap.indexOf(listTag); at >= 0; at = gap.indexOf(listTag, at + listTag.size())) {
            const qsizetype close = gap.indexOf(QLatin1String("</BANKTRANLIST>"), at);
            const QStringView head = gap.sliced(at, (close < 0 ? gap.size() : close) - at);
            const QDate start = parseOfxDate(ofxTagValue(head, u"<DTSTART>"));
            const QDate last = parseOfxDate(ofxTagValue(head, u"<DTEND>"));
            m_periodGiven = m_periodGiven && start.isValid() && last.isValid() && start <= last;
            if (m_period.start.isNull() || start < m_period.start)
                m_period.start = start;
            if (m_period.end.isNull() || last > m_period.end)
                m_period.end = last;
        }
    }

    // A block of transactions follows the gap read last.
    void noteBlock()
    {
        if (!m_accounts.contains(m_account))
            m_accounts.append(m_account);
    }

    // The accounts that hold blocks, and the period from the earliest DTSTART to the latest
    // DTEND; none when a list does not give both, readable and in order.
    void fill(StatementOutline* outline) const
    {
        outline->accounts = m_accounts;
        outline->period = m_periodGiven && m_period.start.isValid() ? m_period : StatementPeriod();
    }

private:
    QList<qsizetype> m_opens;
    QString m_account; // empty for blocks outside any statement
    QStringList m_accounts;
    StatementPeriod m_period;
    bool m_periodGiven = true;
};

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

namespace {

// Some banks write every amount without its sign and mark payments by their TRNTYPE (DEBIT,
// POS, ATM, CHECK, ...); a file that holds a negative amount writes its signs. Without any,
// a file that marks some line as money out has its payments signed by type, and one of its
// types that tells neither out nor in (XFER, OTHER) refuses the file.
void signByType(XImportList& items, const QStringList& types)
{
    bool anyOut = false;
    QString unknown;
    for (const QString& type : types) {
        const int sign = directionWordSign(type);
        anyOut = anyOut || sign < 0;
        if (sign == 0 && unknown.isEmpty())
            unknown = type.isEmpty() ? QStringLiteral("(nothing)") : type;
    }
    if (!anyOut)
        return;
    if (!unknown.isEmpty())
        throw unknownDirectionMessage(QStringLiteral("its TRNTYPE"), unknown);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (directionWordSign(types.at(i)) < 0)
            items[i].amount = -items.at(i).amount;
    }
}

// The records of every block, with the amounts read as one of a file of decimal commas
// with commaFile. With gaps, what the text between the blocks tells goes there; with
// marks, each amount's decimal mark is counted.
XImportList readOfxBlocks(QStringView all, bool commaFile, StatementSkips* skips, OfxGaps* gaps,
                          StatementDecimalMarks* marks)
{
    XImportList items;
    StatementRecordFilter filter(skips);
    // The TRNTYPE of each kept record, and whether any amount of the file is negative.
    QStringList types;
    bool anyNegative = false;
    // A bank id is booked once, also where the file holds two statements that overlap.
    QSet<QString> ids;
    // Every search goes on from where the last one ended, so the file is read once.
    qsizetype open = all.indexOf(kOpenTag);
    qsizetype position = 0;
    for (;;) {
        const qsizetype close = all.indexOf(kCloseTag, position);
        if (open < 0) {
            if (close >= 0)
                throw malformedOfxMessage(); // a closing tag without an opening one
            if (gaps)
                gaps->read(all.sliced(position));
            break;
        }
        if (close < 0 || close < open)
            throw malformedOfxMessage(); // never closed, or closed before it opened
        const qsizetype bodyAt = open + kOpenTag.size();
        const qsizetype nextOpen = all.indexOf(kOpenTag, bodyAt);
        if (nextOpen >= 0 && nextOpen < close)
            throw malformedOfxMessage(); // a block opened inside an open block
        if (gaps) {
            gaps->read(all.sliced(position, open - position));
            gaps->noteBlock();
        }
        const QStringView block = all.sliced(bodyAt, close - bodyAt);

        QString values[TagCount];
        qsizetype at[TagCount];
        readTags(block, values, at);
        position = close + kCloseTag.size();
        open = nextOpen;

        const QString written = values[AmountTag].trimmed();
        const std::optional<StatementAmount> amount = readStatementAmount(written, true, commaFile);
        if (marks)
            marks->note(amount, written);
        if (amount && !isStorableHundredths(amount->hundredths))
            throw amountTooLargeMessage(lineNumberAt(all, bodyAt + at[AmountTag]), written);
        anyNegative = anyNegative || (amount && amount->hundredths < 0);
        XImportItem item;
        item.date = parseOfxDate(values[PostedTag]);
        const QString id = values[IdTag].trimmed();
        if (!id.isEmpty() && ids.contains(id)) {
            if (skips)
                ++skips->repeatedIds;
            continue;
        }
        if (!filter.keep(item.date, amount.has_value()))
            continue;
        if (!id.isEmpty())
            ids.insert(id);
        item.code = std::move(values[CheckTag]).trimmed();
        item.memo = std::move(values[MemoTag]).trimmed();
        item.amount = amount->hundredths;
        item.pyto = std::move(values[NameTag]).trimmed();
        if (item.pyto.isEmpty()) {
            item.pyto = item.memo;
            item.memo.clear();
        }
        items.append(item);
        types.append(values[TypeTag].trimmed());
    }
    if (!anyNegative)
        signByType(items, types);
    return items;
}

} // namespace

XImportList readOfxData(const QByteArray& bytes, StatementSkips* skips, StatementOutline* outline)
{
    if (bytes.isEmpty())
        return XImportList();
    const QString text = decodeStatementText(bytes);
    OfxGaps gaps;
    const XImportList items =
        readWithDecimalMarks(skips, [&](bool commaFile, StatementSkips* s, StatementDecimalMarks* marks) {
            return readOfxBlocks(text, commaFile, s, marks ? &gaps : nullptr, marks);
        });
    if (outline)
        gaps.fill(outline);
    return items;
}
