#include "tests/support/budgetfixture.h"

#include "model/velmoradata.h"

namespace testsupport {

qint32 BudgetFixture::addAccount(VelmoraData& document, const QString& name, qint32 type, qint32 parentId)
{
    AccountNode* parent = document.accounts.accountById(parentId);
    const int row = parent ? parent->childCount() : 0;
    const qint32 id = document.accounts.insertAccount(parentId, type, row);
    document.accounts.accountById(id)->setData(AccountColumn::Name, name);
    return id;
}

qint32 BudgetFixture::addEnvelope(VelmoraData& document, const QString& name, qint32 parentId)
{
    EnvelopeNode* parent = document.envelopes.envelopeById(parentId);
    const int row = parent ? parent->childCount() : 0;
    const qint32 id = document.envelopes.insertEnvelope(parentId, row);
    document.envelopes.envelopeById(id)->setData(EnvelopeColumn::Name, name);
    return id;
}

QString BudgetFixture::writeFile(const QString& path, const QStringList& accountNames)
{
    VelmoraData document;
    for (const QString& name : accountNames)
        addAccount(document, name);
    document.save(path);
    return path;
}

QStringList BudgetFixture::accountNames(const VelmoraData& document)
{
    return document.accounts.names(true, false);
}

} // namespace testsupport
