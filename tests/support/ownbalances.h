#ifndef OWNBALANCES_H
#define OWNBALANCES_H

#include <QMap>
#include <QString>
#include <QStringList>

#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/velmoradata.h"

namespace testsupport {

// Every account's and envelope's own balance and cleared balance (its subtree's left out),
// as "name balance cleared".
inline QStringList ownBalances(VelmoraData& d)
{
    QStringList all;
    QMap<qint32, QString> names;
    d.accounts.fillNameMap(names);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const AccountNode* node = d.accounts.accountById(it.key());
        all << QString("%1 %2 %3").arg(it.value()).arg(node->ownBalance).arg(node->ownClearedBalance);
    }
    d.envelopes.fillNameMap(names);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const EnvelopeNode* node = d.envelopes.envelopeById(it.key());
        all << QString("%1 %2 %3").arg(it.value()).arg(node->ownBalance).arg(node->ownClearedBalance);
    }
    return all;
}

} // namespace testsupport

#endif // OWNBALANCES_H
