#ifndef XIMPORTITEM_H
#define XIMPORTITEM_H

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

// One record read from a bank statement by readCsvFile, readOfxFile or readQifFile, for
// the matching. A new record has a null date, empty texts, amount 0 and is cleared.
struct XImportItem
{
    QDate date;          // the posting date; null when the reader found none
    QString code;        // the check number or other code; empty when none
    QString memo;        // the memo text; empty when none
    QString pyto;        // the payee text; empty when none
    qint64 amount = 0;   // hundredths; negative for a payment, positive for a deposit
    bool cleared = true; // the bank reports the record as cleared (always true)
};
Q_DECLARE_TYPEINFO(XImportItem, Q_RELOCATABLE_TYPE);

// The records of one statement, in the order of the file.
typedef QList<XImportItem> XImportList;

#endif // XIMPORTITEM_H
