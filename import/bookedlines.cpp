#include "import/bookedlines.h"

#include "import/pytosimilarity.h"
#include "model/velmorasettings.h"

#include <QByteArray>

#include <algorithm>
#include <limits>
#include <map>

namespace {

QDate monthOf(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

// The amount as a line is known by: a line read the other way round is the same line.
qint64 unsignedAmount(qint64 amount)
{
    return amount < 0 && amount != std::numeric_limits<qint64>::min() ? -amount : amount;
}

// Splits off the parts before the last one, each ended by "|"; false when there are fewer.
template <int N>
bool splitParts(QStringView entry, QStringView (&parts)[N], QStringView& rest)
{
    rest = entry;
    for (QStringView& part : parts) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return false;
        part = rest.first(bar);
        rest = rest.sliced(bar + 1);
    }
    return true;
}

// Appends "a|b|" and so on without a text per number.
void appendNumber(QString& text, qint64 number)
{
    text += QString::number(number);
    text += QLatin1Char('|');
}

// The texts of the changed months, each of every entry of that month in the order of the
// hash: `dayOf` gives an entry's day, `append` writes it after its day.
template <typename Hash, typename DayOf, typename Append>
std::map<QDate, QString> monthTexts(const QSet<QDate>& changed, const Hash& entries, DayOf dayOf,
                                    Append append)
{
    std::map<QDate, QString> months;
    for (const QDate& month : changed)
        months[month];
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        const QDate date = QDate::fromJulianDay(dayOf(entry));
        const auto month = months.find(monthOf(date));
        if (month == months.end())
            continue;
        QString& text = month->second;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        appendNumber(text, date.day());
        append(text, entry);
    }
    return months;
}

} // namespace

BookedLines::BookedLines(const VelmoraSettings& settings, qint32 accountId, const QDate& first,
                         const QDate& last, const XImportList& items)
    : account(accountId)
{
    if (first.isValid() && last.isValid() && first <= last) {
        // A statement's days are a few months at most; the run is held to a few years so that
        // a stray date never reads the budget's whole history.
        int months = 0;
        for (QDate month = monthOf(first); month <= last && months < 60; month = month.addMonths(1), ++months)
            load(settings, month);
    }
    for (const XImportItem& item : items) {
        if (item.date.isValid())
            load(settings, monthOf(item.date));
    }
    for (const QDate& month : std::as_const(monthsRead))
        loadIds(settings, month);
}

quint64 BookedLines::payeeDigest(QStringView payee)
{
    // FNV-1a over the units kept: the same in every run and on every machine.
    quint64 digest = 14695981039346656037ULL;
    for (const QChar c : keptText(payee)) {
        const char16_t unit = c.unicode() == u'\n' ? u' ' : c.unicode();
        digest = (digest ^ (unit & 0xFF)) * 1099511628211ULL;
        digest = (digest ^ (unit >> 8)) * 1099511628211ULL;
    }
    return digest;
}

BookedLines::Key BookedLines::keyOf(const QDate& date, qint64 amount, QStringView payee)
{
    return Key{date.toJulianDay(), unsignedAmount(amount), payeeDigest(payee)};
}

BookedLines::Key BookedLines::keyOf(const XImportItem& line)
{
    return keyOf(line.date, line.amount, line.pyto);
}

QString BookedLines::monthKey(const QDate& month) const
{
    return QStringLiteral("XImport.Lines.%1.%2").arg(account).arg(month.toString(QStringLiteral("yyyy-MM")));
}

QString BookedLines::oldMonthKey(const QDate& month) const
{
    return QStringLiteral("XImport.Booked.%1.%2").arg(account).arg(month.toString(QStringLiteral("yyyy-MM")));
}

QString BookedLines::idsKey(const QDate& month) const
{
    return QStringLiteral("XImport.BookedIds.%1.%2")
        .arg(account)
        .arg(month.toString(QStringLiteral("yyyy-MM")));
}

// A month is kept as one text, a line for each bank line: "day|amount|count|p|digest", p
// "1" for a line marked pending, the digest in hexadecimal. Budgets of earlier versions keep
// the payee's text in place of its digest, under the older key. Parts that do not read are
// passed over.
void BookedLines::load(const VelmoraSettings& settings, const QDate& month)
{
    if (!month.isValid() || monthsRead.contains(month))
        return;
    monthsRead.insert(month);
    for (const bool oldForm : {true, false}) {
        const QString text =
            settings.value(SettingsScope::File, oldForm ? oldMonthKey(month) : monthKey(month), QString())
                .toString();
        if (oldForm && !text.isEmpty())
            monthsInOldForm.insert(month);
        for (const QStringView entry : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QStringView parts[4];
            QStringView rest;
            const bool whole = splitParts(entry, parts, rest);
            bool dayRead = false;
            bool amountRead = false;
            bool countRead = false;
            bool digestRead = oldForm;
            const int day = parts[0].toInt(&dayRead);
            const qint64 amount = parts[1].toLongLong(&amountRead);
            const int count = parts[2].toInt(&countRead);
            const quint64 digest = oldForm ? payeeDigest(rest) : rest.toULongLong(&digestRead, 16);
            const QDate date(month.year(), month.month(), dayRead ? day : 0);
            if (!whole || !amountRead || !countRead || !digestRead || count <= 0 || !date.isValid())
                continue;
            Entry& kept = lines[Key{date.toJulianDay(), unsignedAmount(amount), digest}];
            kept.count = std::max(kept.count, count);
            kept.pending = parts[3] == QLatin1String("1");
        }
    }
}

// A month's ids are kept as one text, a line for each: "day|amount|digest|id", the id
// percent-encoded so that it holds no "|" nor line break.
void BookedLines::loadIds(const VelmoraSettings& settings, const QDate& month)
{
    const QString text = settings.value(SettingsScope::File, idsKey(month), QString()).toString();
    for (const QStringView entry : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringView parts[3];
        QStringView rest;
        if (!splitParts(entry, parts, rest))
            continue;
        bool dayRead = false;
        bool amountRead = false;
        bool digestRead = false;
        const int day = parts[0].toInt(&dayRead);
        const qint64 amount = parts[1].toLongLong(&amountRead);
        const quint64 digest = parts[2].toULongLong(&digestRead, 16);
        const QDate date(month.year(), month.month(), dayRead ? day : 0);
        const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.toUtf8()));
        if (!amountRead || !digestRead || !date.isValid() || id.isEmpty() || ids.contains(id))
            continue;
        noteId(id, Key{date.toJulianDay(), unsignedAmount(amount), digest});
    }
}

void BookedLines::noteId(const QString& id, const Key& key)
{
    ids.insert(id, key);
    ++idsOf[key];
}

bool BookedLines::knowsId(const XImportItem& line) const
{
    if (line.bankId.isEmpty())
        return false;
    const auto found = ids.constFind(line.bankId);
    return found != ids.cend() && found->amount == unsignedAmount(line.amount);
}

bool BookedLines::isNewById(const XImportItem& line) const
{
    if (line.bankId.isEmpty() || ids.isEmpty() || ids.contains(line.bankId))
        return false;
    const Key key = keyOf(line);
    return lines.value(key).count <= idsOf.value(key);
}

int BookedLines::count(const QDate& date, qint64 amount, QStringView payee) const
{
    return lines.value(keyOf(date, amount, payee)).count;
}

bool BookedLines::pending(const QDate& date, qint64 amount, QStringView payee) const
{
    const auto found = lines.constFind(keyOf(date, amount, payee));
    return found != lines.cend() && found->pending;
}

void BookedLines::note(const XImportList& items)
{
    QHash<Key, Entry> held;
    held.reserve(items.size());
    bool anyId = false;
    for (const XImportItem& item : items) {
        if (!item.date.isValid())
            continue;
        Entry& entry = held[keyOf(item)];
        ++entry.count;
        // Lines alike of one day are pending only while none of them is posted.
        entry.pending = entry.count == 1 ? !item.cleared : entry.pending && !item.cleared;
        if (!item.bankId.isEmpty() && !ids.contains(item.bankId)) {
            noteId(item.bankId, keyOf(item));
            idMonthsChanged.insert(monthOf(item.date));
            anyId = true;
        }
    }
    anyId = anyId || !idsOf.isEmpty();
    lines.reserve(lines.size() + held.size());
    for (auto now = held.cbegin(); now != held.cend(); ++now) {
        Entry& kept = lines[now.key()];
        // Lines alike that came with ids of their own are as many as their ids, also where
        // no one statement held them all.
        const int count = anyId ? std::max(now->count, idsOf.value(now.key())) : now->count;
        if (kept.count >= count && kept.pending == now->pending)
            continue;
        kept.count = std::max(kept.count, count);
        kept.pending = now->pending;
        monthsChanged.insert(monthOf(QDate::fromJulianDay(now.key().day)));
    }
}

void BookedLines::store(VelmoraSettings& settings) const
{
    storeIds(settings);
    if (monthsChanged.isEmpty())
        return;
    // Each changed month written whole, into one text each.
    const auto months = monthTexts(
        monthsChanged, lines, [](auto line) { return line.key().day; },
        [](QString& text, auto line) {
            appendNumber(text, line.key().amount);
            appendNumber(text, line->count);
            text += QLatin1Char(line->pending ? '1' : '0');
            text += QLatin1Char('|');
            text += QString::number(line.key().payee, 16);
        });
    for (const auto& [month, text] : months) {
        settings.setValue(SettingsScope::File, monthKey(month), text);
        // Read in and written anew in this form, the older text holds nothing more.
        if (monthsInOldForm.contains(month))
            settings.setValue(SettingsScope::File, oldMonthKey(month), QString());
    }
}

void BookedLines::storeIds(VelmoraSettings& settings) const
{
    if (idMonthsChanged.isEmpty())
        return;
    const auto months = monthTexts(
        idMonthsChanged, ids, [](auto id) { return id.value().day; },
        [](QString& text, auto id) {
            appendNumber(text, id.value().amount);
            text += QString::number(id.value().payee, 16);
            text += QLatin1Char('|');
            text += QString::fromLatin1(id.key().toUtf8().toPercentEncoding());
        });
    for (const auto& [month, text] : months)
        settings.setValue(SettingsScope::File, idsKey(month), text);
}
