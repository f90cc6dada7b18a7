#include "import/bookedlines.h"

#include "import/pytosimilarity.h"
#include "model/velmorasettings.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace {

QDate monthOf(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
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
}

BookedLines::Key BookedLines::keyOf(const QDate& date, qint64 amount, QStringView payee)
{
    return Key{date.toJulianDay(), amount, keptPayee(payee)};
}

BookedLines::Key BookedLines::keyOf(const XImportItem& line)
{
    // A payee that a record keeps whole is shared, not copied.
    if (line.pyto.size() < XData::textSize - 1 && !line.pyto.contains(QLatin1Char('\n'))
        && !line.pyto.contains(QChar(u'\0')))
        return Key{line.date.toJulianDay(), line.amount, line.pyto};
    return keyOf(line.date, line.amount, line.pyto);
}

QString BookedLines::monthKey(const QDate& month) const
{
    return QStringLiteral("XImport.Booked.%1.%2").arg(account).arg(month.toString(QStringLiteral("yyyy-MM")));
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
        QStringView rest = entry;
        QStringView parts[4];
        bool whole = true;
        for (QStringView& part : parts) {
            const qsizetype bar = rest.indexOf(QLatin1Char('|'));
            if (bar < 0) {
                whole = false;
                break;
            }
            part = rest.first(bar);
            rest = rest.sliced(bar + 1);
        }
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
    lines.reserve(lines.size() + held.size());
    for (auto now = held.cbegin(); now != held.cend(); ++now) {
        Entry& kept = lines[now.key()];
        if (kept.count >= now->count && kept.pending == now->pending)
            continue;
        kept.count = std::max(kept.count, now->count);
        kept.pending = now->pending;
        monthsChanged.insert(monthOf(QDate::fromJulianDay(now.key().day)));
    }
}

void BookedLines::store(VelmoraSettings& settings) const
{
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
