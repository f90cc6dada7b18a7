#ifndef ENVELOPEACTIVITYROWS_H
#define ENVELOPEACTIVITYROWS_H

#include <QDate>
#include <QHash>
#include <QList>

#include "model/xfilter.h"
#include "reports/reporttable.h"

class EnvelopeList;
class VelmoraData;

// The columns of the envelope activity report, by code.
enum EnvActColumn : qint32 {
    EnvActEnvelope = 1,
    EnvActAlloc = 2,
    EnvActExpense = 3,
    EnvActXferIn = 4,
    EnvActXferOut = 5,
    EnvActAllIn = 6,
    EnvActAllOut = 7,
    EnvActStart = 8,
    EnvActEnd = 9
};

// One selected envelope of the report: what came in and went out of its subtree during the
// range, split by kind, and what it held before the range. Amounts in hundredths.
struct EnvActRow
{
    qint32 envelopeId = -1;
    qint64 alloc = 0;
    qint64 expense = 0;
    qint64 xferIn = 0;
    qint64 xferOut = 0;
    qint64 start = 0;
};

// Adds each record to the rows whose subtree holds its envelope; answers false for every
// record. The rows covering an envelope are looked up once per record, not searched.
class EnvActFilter : public XFilter
{
public:
    EnvActFilter(const QDate& from, const QDate& to, QList<EnvActRow>* rows,
                 const QHash<qint32, QList<int>>* rowsOfEnvelope)
        : from(from)
        , to(to)
        , rows(rows)
        , rowsOfEnvelope(rowsOfEnvelope)
    {}
    bool test(const XData& record) override;

private:
    QDate from;
    QDate to;
    QList<EnvActRow>* rows;
    const QHash<qint32, QList<int>>* rowsOfEnvelope;
};

// What the envelope activity report is asked: the envelopes chosen (in any order), the
// range (a null end: none on that side), the averaging period by the index of its choice
// (0 none, then Day, Week, Month, Quarter, Year) and the amount columns shown.
struct EnvelopeActivityOptions
{
    QList<qint32> envelopeIds;
    QDate from;
    QDate to;
    int average = 0;
    // The factor an averaging choice outside the six keeps: the one of the run before.
    double keptFactor = 0;
    // The codes of the amount columns shown (EnvActAlloc to EnvActEnd); shown in code order
    // after the envelope's name, whatever their order here.
    QList<qint32> columns;
};

// The report's figures: the factor the six flow columns are multiplied by, the columns in
// output order, one row for each chosen envelope in tree order, and the table the dialog
// shows, prints, copies and exports (its title is the dialog's).
struct EnvelopeActivityReport
{
    double averageFactor = 0;
    QList<qint32> columns;
    QList<EnvActRow> rows;
    ReportTable table;
};

EnvelopeActivityReport envelopeActivityRows(const VelmoraData& doc, const EnvelopeActivityOptions& options);

// The value a row shows in a column, in hundredths (the name column has none): a flow times
// the factor, rounded to the hundredth; Start and End as they are.
qint64 envActValue(const EnvActRow& row, qint32 column, double averageFactor);

// Every envelope, and the envelopes in the allocation plan, in tree order (the root first).
QList<qint32> envelopeIdsInTreeOrder(const EnvelopeList& envelopes);
QList<qint32> planEnvelopeIds(const EnvelopeList& envelopes);
// The envelopes of ids that exist, each once, in tree order.
QList<qint32> inTreeOrder(const EnvelopeList& envelopes, const QList<qint32>& ids);

#endif // ENVELOPEACTIVITYROWS_H
