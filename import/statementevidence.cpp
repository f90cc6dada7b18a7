/*
 * Converts what imports learned of a statement's layout to and from the "name=digit" text kept in
 * the budget, and merges a later import's findings over an earlier one's. It also words the lines
 * that two readings book differently for a question. Unknown parts are neither written nor read
 * back, so an unknown never overwrites a known one.
 */
#include "import/statementevidence.h"

#include "import/importtexts.h"
#include "import/statementtext.h"

namespace {

// How many lines in doubt a question names before it counts the rest.
constexpr int namedInDoubtMax = 5;

// True only for a part written exactly "name=1"; any other single character after "=" gives false,
// and no part of that shape gives none.
std::optional<bool> part(const QStringList& parts, QLatin1String name)
{
    for (const QString& p : parts) {
        if (p.startsWith(name) && p.size() == name.size() + 2 && p.at(name.size()) == u'=')
            return p.at(name.size() + 1) == u'1';
    }
    return std::nullopt;
}

} // namespace

void StatementLayout::update(const StatementLayout& later)
{
    if (later.signedAmounts)
        signedAmounts = later.signedAmounts;
    if (later.swapped)
        swapped = later.swapped;
    if (later.dayFirst)
        dayFirst = later.dayFirst;
    if (later.dayFirstTicked)
        dayFirstTicked = later.dayFirstTicked;
}

QString StatementLayout::toText() const
{
    QStringList parts;
    const auto add = [&parts](const char* name, const std::optional<bool>& value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(*value ? 1 : 0);
    };
    // The fixed order makes equal layouts give equal text, which rememberLayout compares.
    add("signed", signedAmounts);
    add("swapped", swapped);
    add("dayFirst", dayFirst);
    add("ticked", dayFirstTicked);
    return parts.join(QLatin1Char(';'));
}

StatementLayout StatementLayout::fromText(QStringView text)
{
    const QStringList parts = text.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    StatementLayout layout;
    layout.signedAmounts = part(parts, QLatin1String("signed"));
    layout.swapped = part(parts, QLatin1String("swapped"));
    layout.dayFirst = part(parts, QLatin1String("dayFirst"));
    layout.dayFirstTicked = part(parts, QLatin1String("ticked"));
    return layout;
}

QString statementMoneyText(qint64 hundredths)
{
    const qint64 m = hundredths < 0 ? -hundredths : hundredths;
    // Example: -2900 and 2900 both give "29.00", and 5 gives "0.05".
    return QStringLiteral("%1.%2").arg(m / 100).arg(m % 100, 2, 10, QLatin1Char('0'));
}

void StatementLinesInDoubt::note(qsizetype item, qint64 line, const QDate& date, const QString& payee,
                                 qint64 hundredths)
{
    items.append(item);
    if (count++ < namedInDoubtMax)
        named << importText(importtexts::lineInDoubt)
                     .arg(line)
                     .arg(date.toString(Qt::ISODate), payee, statementMoneyText(hundredths));
}

QString StatementLinesInDoubt::inWords() const
{
    // Example: seven noted lines leave five named, joined by commas, then the more text with 2;
    // five or fewer go through listInWords.
    return count > named.size()
               ? named.join(QStringLiteral(", ")) + importText(importtexts::andMore).arg(count - named.size())
               : listInWords(named);
}
