#include "import/csvdirection.h"

#include "import/statementamount.h"

namespace csv {

int signColumn(const QList<ColumnScore>& scores, const QList<bool>& taken, const QStringList& header,
               qint64 datedLines)
{
    for (int i = 0; i < scores.size(); ++i) {
        if (!taken.at(i) && scores.at(i).typeWords == datedLines)
            return i;
    }
    for (int i = 0; i < scores.size(); ++i) {
        const ColumnScore& s = scores.at(i);
        const bool kind = s.header == TypeWord || (s.outWords > 0 && s.typeWords * 2 >= datedLines);
        if (!taken.at(i) && kind && s.outWords > 0 && !s.otherWord.isEmpty())
            throw unknownDirectionMessage(QStringLiteral("its column %1").arg(columnName(header, i)),
                                          s.otherWord);
    }
    return -1;
}

} // namespace csv
