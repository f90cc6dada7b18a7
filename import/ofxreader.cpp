#include "import/ofxreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "import/importtexts.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <optional>
#include <utility>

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
    return importText(importtexts::malformedOfx);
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
                throw ovRefused(malformedOfxMessage());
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

XImportList readOfxFile(const QString& path, StatementSkips* skips, StatementOutline* outline,
                        const StatementHistory* history)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readOfxData(bytes, skips, outline, history);
}

namespace {

bool isTagNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.'
           || u == u'_' || u == u'-' || u == u':';
}

bool hasLowerCase(QStringView name)
{
    for (const QChar c : name) {
        if (c >= u'a' && c <= u'z')
            return true;
    }
    return false;
}

// The position behind a CDATA section, comment or processing instruction that starts at
// lt; lt itself when none does, and -1 when it never ends.
qsizetype skipUnparsed(QStringView text, qsizetype lt)
{
    const QStringView rest = text.sliced(lt);
    for (const auto& [open, close] : {std::pair<QStringView, QStringView>(u"<![CDATA[", u"]]>"),
                                      std::pair<QStringView, QStringView>(u"<!--", u"-->"),
                                      std::pair<QStringView, QStringView>(u"<?", u"?>")}) {
        if (rest.startsWith(open)) {
            const qsizetype end = rest.indexOf(close, open.size());
            return end < 0 ? -1 : lt + end + close.size();
        }
    }
    return lt;
}

} // namespace

QString canonicalOfxTags(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    const qsizetype n = text.size();
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0 && lt < n; lt = text.indexOf(u'<', lt + 1)) {
        const qsizetype past = skipUnparsed(text, lt);
        if (past < 0)
            break; // the reader of the block reports a CDATA section that never ends
        if (past != lt) {
            lt = past - 1;
            continue;
        }
        qsizetype i = lt + 1;
        const bool closing = i < n && text.at(i) == u'/';
        if (closing)
            ++i;
        const qsizetype nameAt = i;
        while (i < n && isTagNameChar(text.at(i)))
            ++i;
        if (i == nameAt || i >= n)
            continue;
        // "<NAME>", or a name followed by attributes or "/" up to its ">", before any "<".
        qsizetype gt = i;
        if (text.at(i) != u'>') {
            if (!text.at(i).isSpace() && text.at(i) != u'/')
                continue;
            gt = text.indexOf(u'>', i);
            const qsizetype nextLt = text.indexOf(u'<', i);
            if (gt < 0 || (nextLt >= 0 && nextLt < gt))
                continue;
        }
        QStringView name = QStringView(text).sliced(nameAt, i - nameAt);
        const qsizetype colon = name.lastIndexOf(u':');
        if (colon >= 0)
            name = name.sliced(colon + 1);
        if (gt == i && colon < 0 && !hasLowerCase(name)) {
            lt = gt;
            continue;
        }
        if (out.isEmpty())
            out.reserve(n);
        out += QStringView(text).sliced(copied, lt - copied);
        out += closing ? QStringLiteral("</") : QStringLiteral("<");
        out += name.toString().toUpper();
        out += u'>';
        copied = gt + 1;
        lt = gt;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).sliced(copied);
    return out;
}

QString notOfxMessage(const QString& start)
{
    return importText(importtexts::notOfx).arg(start);
}

QString noOfxStatementMessage(const QString& bankMessage)
{
    if (bankMessage.isEmpty())
        return importText(importtexts::noOfxStatement);
    return importText(importtexts::noOfxStatementWithMessage).arg(bankMessage);
}

QString ofxErrorStatusMessage(const QString& code, const QString& bankMessage)
{
    if (bankMessage.isEmpty())
        return importText(importtexts::ofxErrorStatus).arg(code);
    return importText(importtexts::ofxErrorStatusWithMessage).arg(code, bankMessage);
}

namespace {

// Which way a TRNTYPE moves money: some types name one way, others (POS, ATM, INT, XFER,
// OTHER, ...) either. A card's payment is money in to the card.
enum class OfxWay : qint8 { Out = -1, Either = 0, In = 1 };

OfxWay ofxTypeWay(QStringView type, bool card)
{
    struct Known
    {
        const char16_t* type;
        OfxWay way;
    };
    static const Known known[] = {
        {u"CREDIT", OfxWay::In},       {u"DEP", OfxWay::In},        {u"DIRECTDEP", OfxWay::In},
        {u"DIV", OfxWay::In},          {u"DEBIT", OfxWay::Out},     {u"CHECK", OfxWay::Out},
        {u"FEE", OfxWay::Out},         {u"SRVCHG", OfxWay::Out},    {u"CASH", OfxWay::Out},
        {u"DIRECTDEBIT", OfxWay::Out}, {u"REPEATPMT", OfxWay::Out}, {u"POS", OfxWay::Either},
        {u"ATM", OfxWay::Either},      {u"INT", OfxWay::Either},    {u"XFER", OfxWay::Either},
        {u"HOLD", OfxWay::Either},     {u"OTHER", OfxWay::Either},
    };
    if (type.compare(u"PAYMENT", Qt::CaseInsensitive) == 0)
        return card ? OfxWay::In : OfxWay::Out;
    for (const Known& k : known) {
        if (type.compare(QStringView(k.type), Qt::CaseInsensitive) == 0)
            return k.way;
    }
    // A bank's own word ("Withdrawal", "Refund"); one that tells nothing goes either way.
    return OfxWay(directionWordSign(type));
}

// Where the blocks stand: in which statement of the file, of which kind and account. The
// text between two blocks tells; between the blocks of one list it mostly holds no tag.
struct OfxPlace
{
    int statement = 0; // statements and lists of transactions met so far
    bool card = false;
    QString account; // the statement's own ACCTID

    void read(QStringView gap)
    {
        if (!gap.contains(u'<'))
            return;
        const qsizetype bank = gap.lastIndexOf(u"<STMTRS>");
        const qsizetype cc = gap.lastIndexOf(u"<CCSTMTRS>");
        if (bank >= 0 || cc >= 0) {
            card = cc > bank;
            account = ofxTagValue(gap.sliced(std::max(bank, cc)), u"<ACCTID>").trimmed();
            ++statement;
        } else if (gap.contains(u"<BANKTRANLIST>") || gap.contains(u"</BANKTRANLIST>")) {
            ++statement;
        }
    }
};

// What the records of the file need beyond their fields to be signed: which way each one's
// TRNTYPE points and where its block begins, the first TRNTYPE that points either way,
// whether any amount of the file (also of a block left out) is negative, and the balance
// the statement closes on (LEDGERBAL), when it states one.
struct OfxSigns
{
    QList<OfxWay> ways;
    QList<qsizetype> at;
    QString eitherType;
    bool anyNegative = false;
    std::optional<qint64> closing;
    QDate periodStart;
};

// The OFX format writes every amount with its sign; some banks leave it out and mark their
// payments by TRNTYPE alone. So a file without any negative amount where a positive line's
// TRNTYPE names money out, such as DEBIT or CHECK, reads two ways: as written, or with
// those lines paid out (a POS or ATM line can be a refund or a deposit, a card's payment is
// money in, so there every line's TRNTYPE must tell its way, or the file is refused). The
// statement's closing balance beside the account's balance before it, and the account's
// earlier imports, tell which; a TRNTYPE alone never does. Where nothing tells, or the
// evidence disagrees, the lines are signed by their types and named in doubt, for the
// import to ask.
void settleOfxSigns(XImportList& items, const OfxSigns& signs, QStringView all,
                    const StatementHistory* history, StatementOutline* outline)
{
    if (signs.anyNegative) {
        if (outline)
            outline->layout.signedAmounts = true;
        return;
    }
    QList<qsizetype> out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).amount > 0 && signs.ways.at(i) == OfxWay::Out)
            out.append(i);
    }
    if (out.isEmpty())
        return;
    ReadingEvidence evidence;
    if (history) {
        evidence.earlier(history->earlier.signedAmounts);
        if (signs.closing && history->balanceBefore) {
            QDate first = signs.periodStart;
            // Sums past the 64-bit range are no balance of any account: no evidence.
            bool overflow = false;
            qint64 written = 0;
            qint64 typed = 0;
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (!signs.periodStart.isValid() && (!first.isValid() || items.at(i).date < first))
                    first = items.at(i).date;
                const qint64 amount = items.at(i).amount;
                overflow = overflow || __builtin_add_overflow(written, amount, &written)
                           || __builtin_add_overflow(
                               typed, signs.ways.at(i) == OfxWay::Out ? -amount : amount, &typed);
            }
            const std::optional<qint64> opening = overflow ? std::nullopt : history->balanceBefore(first);
            qint64 asWritten = 0;
            qint64 byKind = 0;
            if (opening && !__builtin_add_overflow(*opening, written, &asWritten)
                && !__builtin_add_overflow(*opening, typed, &byKind))
                evidence.balance(asWritten == *signs.closing, byKind == *signs.closing);
        }
    }
    const ReadingEvidence::Verdict verdict = evidence.verdict();
    if (verdict == ReadingEvidence::First) {
        if (outline)
            outline->layout.signedAmounts = true;
        return;
    }
    if (!signs.eitherType.isNull())
        throw ovRefused(unknownDirectionMessage(importText(importtexts::itsTrnType), signs.eitherType));
    qsizetype counted = 0;
    qint64 line = 1;
    for (const qsizetype i : out) {
        if (verdict == ReadingEvidence::Undecided && outline) {
            // Counted on from the block before, so that the file is read once.
            line += lineNumberAt(all.sliced(counted, signs.at.at(i) - counted), signs.at.at(i) - counted) - 1;
            counted = signs.at.at(i);
            outline->signsInDoubt.note(i, line, items.at(i).date, items.at(i).pyto, items.at(i).amount);
        }
        items[i].amount = -items.at(i).amount;
    }
    if (outline && verdict == ReadingEvidence::Second)
        outline->layout.signedAmounts = false;
}

// The balance a statement states it closes on: the last LEDGERBAL's BALAMT, read as the
// file's amounts are.
std::optional<qint64> ofxClosingBalance(QStringView all, bool commaFile)
{
    const qsizetype at = all.lastIndexOf(u"<LEDGERBAL>");
    if (at < 0)
        return std::nullopt;
    const std::optional<StatementAmount> amount =
        readStatementAmount(ofxTagValue(all.sliced(at), u"<BALAMT>").trimmed(), true, commaFile);
    if (!amount || !isStorableHundredths(amount->hundredths) || amount->pastTheCent)
        return std::nullopt;
    return amount->hundredths;
}

// The record of one block's tag values, or none when it is left out (counted in skips).
std::optional<XImportItem> readRecord(QString (&values)[TagCount],
                                      const std::optional<StatementAmount>& amount, const OfxPlace& place,
                                      StatementRepeats& repeats, StatementRecordFilter& filter,
                                      StatementSkips* skips)
{
    XImportItem item;
    item.date = parseOfxDate(values[PostedTag]);
    QString name = std::move(values[NameTag]).trimmed();
    // Blocks without a FITID repeat alike: overlapping statements repeat them all. The
    // statements of two accounts repeat nothing of each other.
    const QString key = place.account + QChar(0x1F) + values[IdTag].trimmed() + QChar(0x1F)
                        + QString::number(item.date.toJulianDay()) + QChar(0x1F)
                        + (amount ? QString::number(amount->hundredths) : values[AmountTag].trimmed())
                        + QChar(0x1F) + name;
    if (repeats.isRepeat(place.statement, key)) {
        if (skips)
            ++skips->repeatedIds;
        return std::nullopt;
    }
    if (!filter.keep(item.date, amount.has_value()))
        return std::nullopt;
    // An authorisation of 0.00, a notice, or funds on hold until the line itself is posted.
    if (amount->hundredths == 0 || values[TypeTag].trimmed().compare(u"HOLD", Qt::CaseInsensitive) == 0) {
        if (skips)
            ++skips->movesNoMoney;
        return std::nullopt;
    }
    item.amount = amount->hundredths;
    item.memo = std::move(values[MemoTag]).trimmed();
    // The statement's own account tells nothing about a line.
    if (!place.account.isEmpty()) {
        if (isOwnAccountText(item.memo, place.account))
            item.memo.clear();
        if (isOwnAccountText(name, place.account))
            name.clear();
    }
    item.pyto = std::move(name);
    item.bankId = values[IdTag].trimmed();
    item.code = std::move(values[CheckTag]).trimmed();
    // Banks without cheques write CHECKNUM 0 on every line.
    if (!item.code.isEmpty() && isAsciiDigits(item.code) && item.code.count(u'0') == item.code.size())
        item.code.clear();
    if (item.code.isEmpty())
        item.code = chequeNumberIn(item.pyto);
    if (item.code.isEmpty())
        item.code = chequeNumberIn(item.memo);
    if (item.pyto.isEmpty()) {
        item.pyto = item.memo;
        item.memo.clear();
    }
    return item;
}

// The records of every block, with the amounts read as one of a file of decimal commas
// with commaFile. With gaps, what the text between the blocks tells goes there; with
// marks, each amount's decimal mark is counted. read holds the gaps as far as they are read
// (the whole file once the first pass ends); the signs are settled from the history given
// and what is in doubt goes to the outline.
XImportList readOfxBlocks(QStringView all, bool commaFile, StatementSkips* skips, OfxGaps* gaps,
                          StatementDecimalMarks* marks, const OfxGaps& read, const StatementHistory* history,
                          StatementOutline* outline)
{
    XImportList items;
    StatementRecordFilter filter(skips);
    OfxSigns signs;
    OfxPlace place;
    StatementRepeats repeats;
    // Every search goes on from where the last one ended, so the file is read once.
    qsizetype open = all.indexOf(kOpenTag);
    qsizetype position = 0;
    for (;;) {
        const qsizetype close = all.indexOf(kCloseTag, position);
        if (open < 0) {
            if (close >= 0)
                throw ovRefused(malformedOfxMessage()); // a closing tag without an opening one
            if (gaps)
                gaps->read(all.sliced(position));
            break;
        }
        if (close < 0 || close < open)
            throw ovRefused(malformedOfxMessage()); // never closed, or closed before it opened
        const qsizetype bodyAt = open + kOpenTag.size();
        const qsizetype nextOpen = all.indexOf(kOpenTag, bodyAt);
        if (nextOpen >= 0 && nextOpen < close)
            throw ovRefused(malformedOfxMessage()); // a block opened inside an open block
        const QStringView gap = all.sliced(position, open - position);
        place.read(gap);
        if (gaps) {
            gaps->read(gap);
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
        // Counted from the start of the file, so only for the first amount that may be named.
        const bool named =
            amount && (marks ? marks->wantsLine(*amount) : isUnwrittenAmount(*amount, commaFile, false));
        const qint64 amountLine = named ? lineNumberAt(all, bodyAt + at[AmountTag]) : 0;
        if (marks)
            marks->note(amount, written, amountLine);
        if (amount && !isStorableHundredths(amount->hundredths))
            throw ovRefused(amountTooLargeMessage(lineNumberAt(all, bodyAt + at[AmountTag]), written));
        // Read without marks, the file's decimal mark is known: its amounts are judged here.
        if (amount && !marks)
            refuseUnwrittenAmount(*amount, commaFile, false, amountLine, written);
        signs.anyNegative = signs.anyNegative || (amount && amount->hundredths < 0);
        std::optional<XImportItem> item = readRecord(values, amount, place, repeats, filter, skips);
        if (!item)
            continue;
        items.append(std::move(*item));
        signs.at.append(bodyAt);
        const QString type = values[TypeTag].trimmed();
        const OfxWay way = ofxTypeWay(type, place.card);
        signs.ways.append(way);
        if (way == OfxWay::Either && signs.eitherType.isNull())
            signs.eitherType = type.isEmpty() ? importText(importtexts::noTrnType) : type;
    }
    signs.closing = ofxClosingBalance(all, commaFile);
    // The gaps are read whole on the first pass, and stay so for the second.
    StatementOutline period;
    read.fill(&period);
    signs.periodStart = period.period.start;
    settleOfxSigns(items, signs, all, history, outline);
    if (outline)
        outline->closingBalance = signs.closing;
    return items;
}

// The first words of a text, for a message that shows what a file begins with.
QString beginningOf(const QString& text)
{
    QString start = text.simplified().left(40);
    for (QChar& c : start) {
        if (!c.isPrint())
            c = u'?';
    }
    return start;
}

// A file without a single block is refused with the reason when it is no OFX statement or
// holds no statement of an account; one whose statements list no transaction gives none.
void checkWithoutBlocks(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    if (!text.contains(u"<OFX>") && !text.contains(QLatin1String("OFXHEADER")))
        throw ovRefused(notOfxMessage(beginningOf(text)));
    if (!text.contains(u"<STMTRS>") && !text.contains(u"<CCSTMTRS>"))
        throw ovRefused(noOfxStatementMessage(ofxTagValue(text, u"<MESSAGE>").simplified()));
}

// A statement whose status the bank set to SEVERITY ERROR may hold a part of its lines, or
// none: it is refused with the bank's own words. A file of no statement at all is told by
// checkWithoutBlocks, which gives the bank's message too.
void refuseErrorStatus(const QString& text)
{
    if (!text.contains(u"<STMTRS>") && !text.contains(u"<CCSTMTRS>"))
        return;
    const QLatin1String open("<STATUS>");
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + open.size())) {
        qsizetype end = text.indexOf(QLatin1String("</STATUS>"), at);
        if (end < 0)
            end = std::min(text.size(), at + 2000); // SGML leaves the aggregate open
        const QStringView status = QStringView(text).sliced(at, end - at);
        if (ofxTagValue(status, u"<SEVERITY>").trimmed().compare(u"ERROR", Qt::CaseInsensitive) != 0)
            continue;
        throw ovRefused(ofxErrorStatusMessage(ofxTagValue(status, u"<CODE>").trimmed(),
                                              ofxTagValue(status, u"<MESSAGE>").simplified()));
    }
}

} // namespace

XImportList readOfxData(const QByteArray& bytes, StatementSkips* skips, StatementOutline* outline,
                        const StatementHistory* history)
{
    if (bytes.isEmpty())
        return XImportList();
    const QString text = canonicalOfxTags(decodeStatementText(bytes));
    if (text.contains(u"<INVSTMTRS>"))
        throw ovRefused(investmentStatementMessage());
    if (!text.contains(kOpenTag))
        checkWithoutBlocks(text);
    refuseErrorStatus(text);
    OfxGaps gaps;
    StatementOutline signs;
    const XImportList items =
        readWithDecimalMarks(skips, [&](bool commaFile, StatementSkips* s, StatementDecimalMarks* marks) {
            signs = StatementOutline();
            return readOfxBlocks(text, commaFile, s, marks ? &gaps : nullptr, marks, gaps, history, &signs);
        });
    if (outline) {
        gaps.fill(outline);
        outline->layout = signs.layout;
        outline->signsInDoubt = signs.signsInDoubt;
        outline->closingBalance = signs.closingBalance;
    }
    return items;
}
