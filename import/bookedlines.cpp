#include "import/bookedlines.h"

#include "import/pytosimilarity.h"
#include "model/velmorasettings.h"

#include <QStringList>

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

// A payee as the kept text holds it: the record's width, no line breaks (they part entries).
QString keptPayee(QStringView payee)
{
    QString text = keptText(payee).toString();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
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

BookedLines::Key BookedLines::keyOf(const QDate& date, qint64 amount, QStringView payee)
{
    return Key{date.toJulianDay(), unsignedAmount(amount), keptPayee(payee)};
}

BookedLines::Key BookedLines::keyOf(const XImportItem& line)
{
    // A payee that a record keeps whole is shared, not copied.
    if (line.pyto.size() < XData::textSize - 1 && !line.pyto.contains(QLatin1Char('\n'))
        && !line.pyto.contains(QChar(u'\0')))
        return Key{line.date.toJulianDay(), unsignedAmount(line.amount), line.pyto};
    return keyOf(line.date, line.amount, line.pyto);
}

QString BookedLines::monthKey(const QDate& month) const
{
    return QStringLiteral("XImport.Booked.%1.%2").arg(account).arg(month.toString(QStringLiteral("yyyy-MM")));
}

QString BookedLines::idsKey(const QDate& month) const
{
    return QStringLiteral("XImport.BookedIds.%1.%2")
        .arg(account)
        .arg(month.toString(QStringLiteral("yyyy-MM")));
}

// A month's ids are kept as one text, a line for each: "day|amount|id|payee", the id
// percent-encoded so that it holds no "|" nor line break.
void BookedLines::loadIds(const VelmoraSettings& settings, const QDate& month)
{
    const QString text = settings.value(SettingsScope::File, idsKey(month), QString()).toString();
    for (const QStringView entry : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringView parts[3];
        QStringView payee;
        if (!splitParts(entry, parts, payee))
            continue;
        bool dayRead = false;
        bool amountRead = false;
        const int day = parts[0].toInt(&dayRead);
        const qint64 amount = parts[1].toLongLong(&amountRead);
        const QDate date(month.year(), month.month(), dayRead ? day : 0);
        const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2].toUtf8()));
        if (!amountRead || !date.isValid() || id.isEmpty() || ids.contains(id))
            continue;
        noteId(id, keyOf(date, amount, payee));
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
    // An id known under another amount is no id the bank keeps for one line.
    if (line.bankId.isEmpty() || ids.isEmpty() || ids.contains(line.bankId))
        return false;
    const Key key = keyOf(line);
    return lines.value(key).count <= idsOf.value(key);
}

// A month is kept as one text, a line for each bank line: "day|amount|count|p|payee", p "1"
// for a line marked pending. Parts that do not read are passed over.
void BookedLines::load(const VelmoraSettings& settings, const QDate& month)
{
    if (!month.isValid() || monthsRead.contains(month))
        return;
    monthsRead.insert(month);
    const QString text = settings.value(SettingsScope::File, monthKey(month), QString()).toString();
    for (const QStringView entry : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringView parts[4];
        QStringView rest;
        const bool whole = splitParts(entry, parts, rest);
        bool dayRead = false;
        bool amountRead = false;
        bool countRead = false;
        const int day = parts[0].toInt(&dayRead);
        const qint64 amount = parts[1].toLongLong(&amountRead);
        const int count = parts[2].toInt(&countRead);
        const QDate date(month.year(), month.month(), dayRead ? day : 0);
        if (!whole || !amountRead || !countRead || count <= 0 || !date.isValid())
            continue;
        Entry& kept = lines[keyOf(date, amount, rest)];
        kept.count = std::max(kept.count, count);
        kept.pending = parts[3] == QLatin1String("1");
    }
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
    for (const XImportItem& item : items) {
        if (!item.date.isValid())
            continue;
        Entry& entry = held[keyOf(item)];
        ++entry.count;
        // Lines alike of one day are pending only while none of them is posted.
        entry.pending = entry.count == 1 ? !item.cleared : entry.pending && !item.cleared;
    }
    for (const XImportItem& item : items) {
        if (!item.date.isValid() || item.bankId.isEmpty() || ids.contains(item.bankId))
            continue;
        noteId(item.bankId, keyOf(item));
        idMonthsChanged.insert(monthOf(item.date));
    }
    lines.reserve(lines.size() + held.size());
    for (auto now = held.cbegin(); now != held.cend(); ++now) {
        Entry& kept = lines[now.key()];
        // Lines alike that came with ids of their own are as many as their ids, also where
        // no one statement held them all.
        const int count = std::max(now->count, idsOf.value(now.key()));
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
    // Each changed month written whole.
    std::map<QDate, QStringList> months;
    for (const QDate& month : monthsChanged)
        months[month];
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        const QDate date = QDate::fromJulianDay(line.key().day);
        const auto month = months.find(monthOf(date));
        if (month == months.end())
            continue;
        // Joined, not through arg(): a payee may hold "%1".
        month->second << QString::number(date.day()) + QLatin1Char('|') + QString::number(line.key().amount)
                             + QLatin1Char('|') + QString::number(line->count) + QLatin1Char('|')
                             + QLatin1Char(line->pending ? '1' : '0') + QLatin1Char('|') + line.key().payee;
    }
    for (auto& [month, entries] : months) {
        settings.setValue(SettingsScope::File, monthKey(month), entries.join(QLatin1Char('\n')));
    }
}

void BookedLines::storeIds(VelmoraSettings& settings) const
{
    if (idMonthsChanged.isEmpty())
        return;
    std::map<QDate, QStringList> months;
    for (const QDate& month : idMonthsChanged)
        months[month];
    for (auto id = ids.cbegin(); id != ids.cend(); ++id) {
        const QDate date = QDate::fromJulianDay(id.value().day);
        const auto month = months.find(monthOf(date));
        if (month == months.end())
            continue;
        month->second << QString::number(date.day()) + QLatin1Char('|') + QString::number(id.value().amount)
                             + QLatin1Char('|') + QString::fromLatin1(id.key().toUtf8().toPercentEncoding())
                             + QLatin1Char('|') + id.value().payee;
    }
    for (auto& [month, entries] : months)
        settings.setValue(SettingsScope::File, idsKey(month), entries.join(QLatin1Char('\n')));
}
