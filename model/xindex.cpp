/*
 * Scanning backwards, the search finds the last row that holds the xid when it appears more than
 * once.
 */
#include "model/xindex.h"

bool XIndex::find(qint32 xid, qint64& row) const
{
    for (qsizetype i = size() - 1; i >= 0; --i) {
        if (at(i).xid == xid) {
            row = i;
            return true;
        }
    }
    row = 0;
    return false;
}
