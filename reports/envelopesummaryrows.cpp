/*
 * Builds the envelope summary's two-column table from the document for the chosen envelope ids.
 */
#include "reports/envelopesummaryrows.h"

#include <QCoreApplication>

#include "model/envelopelist.h"
#include "model/velmoradata.h"
#include "reports/envelopeactivityrows.h"

ReportTable envelopeSummaryRows(const VelmoraData& doc, const QList<qint32>& envelopeIds)
{
    ReportTable table;
    table.headers = {QCoreApplication::translate("EnvelopeSummaryDialog", "Envelope"),
                     QCoreApplication::translate("EnvelopeSummaryDialog", "Balance")};
    const EnvelopeList& envelopes = doc.envelopes;
    // inTreeOrder sets the row order by the envelope tree, not by the order of the ids passed in.
    for (qint32 id : inTreeOrder(envelopes, envelopeIds)) {
        const EnvelopeNode* node = envelopes.envelopeById(id);
        table.rows.append({ReportCell::ofText(node->name), ReportCell::ofMoney(node->balance())});
    }
    return table;
}
