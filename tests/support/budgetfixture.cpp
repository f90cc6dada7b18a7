/*
 * Builds test budgets in a VelmoraData document. Accounts and envelopes go through the budgettrees
 * appenders, each appended as the last child of its parent. Transactions are filled into an
 * XTemplate and handed to the document's manager, which creates the item and gives its XID. Data
 * files are written and read by a local document of their own, so no window's document is touched.
 */
#include "tests/support/budgetfixture.h"

#include "foundation/ovrefusal.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"
#include "tests/support/budgettrees.h"

namespace testsupport {

qint32 BudgetFixture::addAccount(VelmoraData& document, const QString& name, qint32 type, qint32 parentId)
{
    return appendAccount(document.accounts, name, type, parentId);
}

qint32 BudgetFixture::addEnvelope(VelmoraData& document, const QString& name, qint32 parentId)
{
    return appendEnvelope(document.envelopes, name, parentId);
}

qint32 BudgetFixture::addEnvelope(VelmoraData& document, const EnvelopeProperties& properties,
                                  qint32 parentId)
{
    return appendEnvelope(document.envelopes, properties, parentId);
}

qint32 BudgetFixture::addSimple(VelmoraData& document, qint32 account, qint32 envelope, const QDate& date,
                                qint64 amount, const QString& pyto)
{
    // The simple transaction carries its envelope on the template itself, unlike a split, whose
    // envelopes sit on its child lines.
    XTemplate t;
    t.type = Simple;
    t.account = account;
    t.envelope = envelope;
    t.date = date;
    t.amount = amount;
    t.pyto = pyto;
    return document.manager.createItem(t)->xid();
}

qint32 BudgetFixture::addSplit(VelmoraData& document, qint32 account, const QDate& date, const QString& pyto,
                               const QList<QPair<qint32, qint64>>& lines)
{
    XTemplate t;
    t.type = ActMult;
    t.account = account;
    t.date = date;
    t.pyto = pyto;
    // Each line's amount is also added to the split's own amount; lines of 500 and -200 raise it
    // by 300 over the template's starting amount.
    for (const auto& [envelope, amount] : lines) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = amount;
        line.date = date;
        t.actKidList.append(line);
        t.amount += amount;
    }
    return document.manager.createItem(t)->xid();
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

QStringList BudgetFixture::accountNamesIn(const QString& path)
{
    VelmoraData document;
    // A load that throws OvRefusal becomes a one-entry list, so a test can compare it like any
    // other result instead of failing on the exception.
    try {
        document.load(path);
    } catch (const OvRefusal& refusal) {
        return {QStringLiteral("unreadable: ") + refusal.text};
    }
    return accountNames(document);
}

} // namespace testsupport
