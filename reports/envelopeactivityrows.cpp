/*
 * Builds the envelope activity report: each chosen envelope that exists becomes a row, in tree
 * order. A map sends each envelope to every row whose subtree holds it. One pass of EnvActFilter
 * over the document's records then sums each record into those rows as start balance, allocation,
 * expense or transfer. The averaging factor is then set from the options, the shown columns are
 * put in code order, and envActValue turns each row into the table's cells.
 */
#include "reports/envelopeactivityrows.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

#include "foundation/ovmoney.h"
#include "model/envelopelist.h"
#include "model/velmoradata.h"

namespace {

// The report's words are the dialog's, translated in its context.
QString tr(const char* text)
{
    return QCoreApplication::translate("EnvelopeActivityDialog", text);
}

QString headerText(qint32 column)
{
    switch (column) {
    case EnvActAlloc:
        return tr("Alloc");
    case EnvActExpense:
        return tr("Expense");
    case EnvActXferIn:
        return tr("X-In");
    case EnvActXferOut:
        return tr("X-Out");
    case EnvActAllIn:
        return tr("All-In");
    case EnvActAllOut:
        return tr("All-Out");
    case EnvActStart:
        return tr("Start");
    case EnvActEnd:
        return tr("End");
    default:
        return tr("Envelope");
    }
}

// The multiplier of the flow columns: the range's days per averaging period. Without both
// ends the range has no length to average over, and the sums stay whole.
double averageFactorOf(const EnvelopeActivityOptions& options)
{
    const bool averaged = options.from.isValid() && options.to.isValid();
    const double days = averaged ? double(options.from.daysTo(options.to) + 1) : 0;
    static const double daysPerPeriod[] = {0, 1, 7, 30, 91, 365};
    if (options.average == 0)
        return 1;
    if (options.average < 0 || options.average > 5)
        return options.keptFactor;
    // For a 31-day range averaged by Month the factor is 30 / 31, about 0.968; choice 0 gives 1
    // even without dates.
    return averaged ? daysPerPeriod[options.average] / days : 1;
}

ReportTable tableOf(const EnvelopeList& envelopes, const EnvelopeActivityReport& report)
{
    ReportTable table;
    for (qint32 column : report.columns) {
        table.headers.append(headerText(column));
        // On paper the balances show negatives in parentheses; the flows read as plain
        // amounts.
        table.printFormats.append(column == EnvActStart || column == EnvActEnd ? (Separators | Parentheses)
                                                                               : Separators);
    }
    for (const EnvActRow& row : report.rows) {
        QList<ReportCell> cells{ReportCell::ofText(envelopes.envelopeById(row.envelopeId)->name)};
        // Column 0 is always the name, so the amounts start at index 1.
        for (int i = 1; i < report.columns.size(); ++i)
            cells.append(ReportCell::ofMoney(envActValue(row, report.columns.at(i), report.averageFactor)));
        table.rows.append(cells);
    }
    return table;
}

} // namespace

bool EnvActFilter::test(const XData& record)
{
    if (record.isFree() || record.envelope == -1)
        return false;
    const auto covering = rowsOfEnvelope->constFind(record.envelope);
    if (covering == rowsOfEnvelope->constEnd())
        return false;
    for (int index : *covering) {
        EnvActRow& row = (*rows)[index];
        // A record before From adds to Start; with a null From none does.
        if (from.isValid() && record.date < from) {
            row.start += record.amount;
        } else if (to.isValid() && !(record.date > to)) {
            const bool transfer =
                record.type == Xfer || record.type == EnvMult || record.type == EnvMultKidXfer;
            if (transfer) {
                // Amounts are split by sign and kept positive: a non-transfer of -2500 adds 2500
                // to expense, and a zero amount lands on the out side, adding nothing.
                if (record.amount > 0)
                    row.xferIn += record.amount;
                else
                    row.xferOut -= record.amount;
            } else {
                if (record.amount > 0)
                    row.alloc += record.amount;
                else
                    row.expense -= record.amount;
            }
        }
    }
    return false;
}

QList<qint32> envelopeIdsInTreeOrder(const EnvelopeList& envelopes)
{
    QList<qint32> ids;
    const int count = envelopes.count();
    for (int i = 0; i < count; ++i)
        ids.append(envelopes.envelopeAt(i)->id);
    return ids;
}

QList<qint32> planEnvelopeIds(const EnvelopeList& envelopes)
{
    QList<qint32> ids;
    const int count = envelopes.count();
    for (int i = 0; i < count; ++i) {
        const EnvelopeNode* node = envelopes.envelopeAt(i);
        if (node->inPlan)
            ids.append(node->id);
    }
    return ids;
}

QList<qint32> inTreeOrder(const EnvelopeList& envelopes, const QList<qint32>& ids)
{
    const QSet<qint32> wanted(ids.begin(), ids.end());
    QList<qint32> ordered;
    // Going through the full tree order drops ids that name no envelope, and any repeats.
    for (qint32 id : envelopeIdsInTreeOrder(envelopes))
        if (wanted.contains(id))
            ordered.append(id);
    return ordered;
}

qint64 envActValue(const EnvActRow& row, qint32 column, double averageFactor)
{
    const auto scaled = [averageFactor](qint64 v) {
        // The flow in hundredths is turned to whole units, scaled and made money again: 10000 at a
        // factor of 30 / 31 is 96.774 units, shown as 9677 once rounded to the hundredth.
        return toMoney(double(v) * averageFactor / 100.0).raw();
    };
    switch (column) {
    case EnvActAlloc:
        return scaled(row.alloc);
    case EnvActExpense:
        return scaled(row.expense);
    case EnvActXferIn:
        return scaled(row.xferIn);
    case EnvActXferOut:
        return scaled(row.xferOut);
    case EnvActAllIn:
        return scaled(row.alloc + row.xferIn);
    case EnvActAllOut:
        return scaled(row.expense + row.xferOut);
    // Start and End are balances, so averaging leaves them unscaled; End is Start plus what came
    // in less what went out.
    case EnvActStart:
        return row.start;
    case EnvActEnd:
        return row.start + row.alloc - row.expense + row.xferIn - row.xferOut;
    default:
        return 0;
    }
}

EnvelopeActivityReport envelopeActivityRows(const VelmoraData& doc, const EnvelopeActivityOptions& options)
{
    EnvelopeActivityReport report;
    const EnvelopeList& envelopes = doc.envelopes;

    // Which rows each envelope counts for: its own and those of every selected ancestor.
    const QList<qint32> order = envelopeIdsInTreeOrder(envelopes);
    const QList<qint32> ids = inTreeOrder(envelopes, options.envelopeIds);
    QHash<qint32, QList<int>> rowsOfEnvelope;
    for (int r = 0; r < ids.size(); ++r) {
        EnvActRow row;
        row.envelopeId = ids.at(r);
        report.rows.append(row);
        const EnvelopeNode* node = envelopes.envelopeById(row.envelopeId);
        // Each row costs one pass over every envelope; an envelope inside two chosen subtrees, as
        // a child chosen with its parent, counts in both rows.
        for (qint32 id : order)
            if (node->contains(id))
                rowsOfEnvelope[id].append(r);
    }
    // The filter keeps pointers to the rows and the map, which live until sum returns.
    EnvActFilter filter(options.from, options.to, &report.rows, &rowsOfEnvelope);
    doc.manager.sum(filter);

    report.averageFactor = averageFactorOf(options);
    report.columns = {EnvActEnvelope};
    // Columns follow their codes whatever the options' order: asking for End and Alloc gives
    // Envelope, Alloc, End.
    for (qint32 column = EnvActAlloc; column <= EnvActEnd; ++column)
        if (options.columns.contains(column))
            report.columns.append(column);
    report.table = tableOf(envelopes, report);
    return report;
}
