#ifndef BUDGETFIXTURE_H
#define BUDGETFIXTURE_H

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "model/accountlist.h"
#include "model/envelopelist.h"

class VelmoraData;

namespace testsupport {

// Builds the small budgets the tests work on: accounts and envelopes by name, appended
// under a parent (through budgettrees.h, which the windowless tests use alone), and data
// files holding named accounts.
class BudgetFixture
{
public:
    static qint32 addAccount(VelmoraData& document, const QString& name, qint32 type = Checking,
                             qint32 parentId = 0);
    static qint32 addEnvelope(VelmoraData& document, const QString& name, qint32 parentId = 0);
    // An envelope with the properties given (limit, watchdog, in the plan, display flags),
    // its name among them.
    static qint32 addEnvelope(VelmoraData& document, const EnvelopeProperties& properties,
                              qint32 parentId = 0);
    // A simple transaction of the account and envelope, answered by its XID.
    static qint32 addSimple(VelmoraData& document, qint32 account, qint32 envelope, const QDate& date,
                            qint64 amount, const QString& pyto);
    // A split of the account, one line per envelope and amount, each line dated as the split,
    // answered by its XID.
    static qint32 addSplit(VelmoraData& document, qint32 account, const QDate& date, const QString& pyto,
                           const QList<QPair<qint32, qint64>>& lines);

    // Writes a data file holding one account per name and answers its path. A document of
    // its own writes it, so no main window is needed or disturbed.
    static QString writeFile(const QString& path, const QStringList& accountNames);

    // The names of the budget's accounts, groups left out, sorted.
    static QStringList accountNames(const VelmoraData& document);
    // The same of the data file at path, read by a document of its own; a file that does
    // not load gives "unreadable: " and the loader's message.
    static QStringList accountNamesIn(const QString& path);
};

} // namespace testsupport

#endif // BUDGETFIXTURE_H
