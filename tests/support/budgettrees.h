#ifndef BUDGETTREES_H
#define BUDGETTREES_H

#include <QString>

#include "model/accountlist.h"
#include "model/envelopelist.h"

namespace testsupport {

// The account and envelope trees the tests build, without a window: each new account or
// envelope is named and appended as the last child of its parent. BudgetFixture builds a
// budget's trees through these; the model's tests, which have no window, use them directly.
inline qint32 appendAccount(AccountList& accounts, const QString& name, qint32 type = Checking,
                            qint32 parentId = 0)
{
    const qint32 id = accounts.insertAccount(parentId, type, accounts.accountById(parentId)->childCount());
    accounts.accountById(id)->setData(AccountColumn::Name, name);
    return id;
}

// An envelope with the properties given, its name among them.
inline qint32 appendEnvelope(EnvelopeList& envelopes, const EnvelopeProperties& properties,
                             qint32 parentId = 0)
{
    const qint32 id = envelopes.insertEnvelope(parentId, envelopes.envelopeById(parentId)->childCount());
    envelopes.envelopeById(id)->setProperties(properties);
    return id;
}

inline qint32 appendEnvelope(EnvelopeList& envelopes, const QString& name, qint32 parentId = 0)
{
    EnvelopeProperties properties;
    properties.name = name;
    return appendEnvelope(envelopes, properties, parentId);
}

} // namespace testsupport

#endif // BUDGETTREES_H
