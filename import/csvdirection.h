#ifndef CSVDIRECTION_H
#define CSVDIRECTION_H

#include "import/csvcolumnscan.h"

#include <QList>
#include <QStringList>

// How the CSV reader tells money out from money in where the amounts carry no sign.
namespace csv {

// For amounts written without any sign: the column of nothing but words for money out or in
// that gives them their sign; -1 for none. A column that looks like one (headed as the
// line's kind, or at least half of its lines such words, one of them money out) but holds
// another word refuses the file, since its lines could not be told out from in.
int signColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, const QStringList& header,
               qint64 datedLines);

} // namespace csv

#endif // CSVDIRECTION_H
