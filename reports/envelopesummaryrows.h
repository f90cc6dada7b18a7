#ifndef ENVELOPESUMMARYROWS_H
#define ENVELOPESUMMARYROWS_H

#include <QList>

#include "reports/reporttable.h"

class VelmoraData;

// The envelope summary's rows: for each chosen envelope that exists, in tree order, its name
// and its balance with all its sub-envelopes', under the header "Envelope", "Balance".
ReportTable envelopeSummaryRows(const VelmoraData& doc, const QList<qint32>& envelopeIds);

#endif // ENVELOPESUMMARYROWS_H
