#ifndef LEDGERBUDGET_H
#define LEDGERBUDGET_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include "foundation/ovdate.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "tests/support/testshell.h"

// A small budget inside a test shell, so that gMainWindow reaches a real document:
//
//   Accounts: Checking, Savings, Banks (a group) > Card
//   Envelopes: Food > Groceries > Produce, and Rent
//
// Today is fixed at 15 June 2024 and the application settings start empty. The helpers
// store transactions through the store's commands, as the editor does, and answer the
// xid of the record they made (the multiple's for a multiple).
class LedgerBudget
{
public:
    static QDate today() { return QDate(2024, 6, 15); }

    LedgerBudget()
        : doc(shell.document)
    {
        setOvToday(today());
        doc.settings.appSettings.clear();
        checking = addAccount("Checking", Checking, 0);
        savings = addAccount("Savings", Savings, 0);
        banks = addAccount("Banks", Group, 0);
        card = addAccount("Card", CreditCard, banks);
        food = addEnvelope("Food", 0);
        groceries = addEnvelope("Groceries", food);
        produce = addEnvelope("Produce", groceries);
        rent = addEnvelope("Rent", 0);
    }

    ~LedgerBudget() { setOvToday(QDate()); }

    LedgerBudget(const LedgerBudget&) = delete;
    LedgerBudget& operator=(const LedgerBudget&) = delete;

    qint32 addAccount(const char* name, qint32 type, qint32 parent)
    {
        AccountList& accounts = doc.accounts;
        const qint32 id = accounts.insertAccount(parent, type, accounts.accountById(parent)->childCount());
        accounts.accountById(id)->setName(QString::fromLatin1(name));
        return id;
    }

    qint32 addEnvelope(const char* name, qint32 parent)
    {
        EnvelopeList& envelopes = doc.envelopes;
        const qint32 id = envelopes.insertEnvelope(parent, envelopes.envelopeById(parent)->childCount());
        envelopes.envelopeById(id)->setName(QString::fromLatin1(name));
        return id;
    }

    // Every record of the store, byte for byte.
    QByteArray storeBytes() const
    {
        QByteArray bytes;
        for (qint32 xid = 0; xid < doc.manager.slotCount(); ++xid)
            bytes.append(reinterpret_cast<const char*>(&doc.manager.data(xid)), sizeof(XData));
        return bytes;
    }

    qint32 store(const XTemplate& t)
    {
        const XTemplateValidity validity = t.validate(doc.accounts, doc.envelopes);
        if (!validity.valid)
            qFatal("test budget: invalid template: %s", qPrintable(validity.messages.join(" ")));
        return doc.manager.createItem(t)->xid();
    }

    qint32 simple(qint32 account, qint32 envelope, const QDate& date, qint64 amount,
                  const QString& pyto = QString(), const QString& code = QString(),
                  const QString& memo = QString())
    {
        XTemplate t;
        t.type = Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = date;
        t.amount = amount;
        t.pyto = pyto;
        t.code = code;
        t.memo = memo;
        return store(t);
    }

    // A transfer from one account to another (envelopes -1) or from one envelope to
    // another (accounts -1); the first side pays the amount.
    qint32 transfer(qint32 fromAccount, qint32 toAccount, qint32 fromEnvelope, qint32 toEnvelope,
                    const QDate& date, qint64 amount, const QString& pyto = QString())
    {
        XTemplate t;
        t.type = Xfer;
        t.account = fromAccount;
        t.account2 = toAccount;
        t.envelope = fromEnvelope;
        t.envelope2 = toEnvelope;
        t.date = date;
        t.date2 = date;
        t.amount = -amount;
        t.pyto = pyto;
        t.pyto2 = pyto;
        return store(t);
    }

    // An account multiple: its lines are envelope shares (type 5) or, with an account,
    // transfers to that account (type 6).
    struct Line
    {
        qint32 type;
        qint32 node;
        qint64 amount;
    };
    qint32 accountMultiple(qint32 account, const QDate& date, const QList<Line>& lines,
                           const QString& pyto = QString())
    {
        XTemplate t;
        t.type = ActMult;
        t.account = account;
        t.date = date;
        t.pyto = pyto;
        for (const Line& l : lines) {
            XTemplate line;
            line.type = l.type;
            if (l.type == ActMultKid)
                line.envelope = l.node;
            else
                line.account = l.node;
            line.amount = l.amount;
            t.amount += l.amount;
            t.actKidList.append(line);
        }
        return store(t);
    }

    // An envelope multiple: the envelope gains the total, each line's envelope gives its
    // share.
    qint32 envelopeMultiple(qint32 envelope, const QDate& date, const QList<QPair<qint32, qint64>>& lines,
                            const QString& pyto = QString())
    {
        XTemplate t;
        t.type = EnvMult;
        t.envelope = envelope;
        t.date = date;
        t.pyto = pyto;
        for (const auto& l : lines) {
            XTemplate line;
            line.type = EnvMultKidXfer;
            line.envelope = l.first;
            line.amount = l.second;
            t.amount += l.second;
            t.envKidList.append(line);
        }
        return store(t);
    }

    XItem* item(qint32 xid) { return doc.manager.item(xid); }
    const XData& data(qint32 xid) { return doc.manager.data(xid); }

    testsupport::TestShell shell;
    VelmoraData& doc;
    qint32 checking = -1;
    qint32 savings = -1;
    qint32 banks = -1;
    qint32 card = -1;
    qint32 food = -1;
    qint32 groceries = -1;
    qint32 produce = -1;
    qint32 rent = -1;
};

// One ledger page over the budget, as a tab holds it: its filter and sort state showing
// every record, its model, refreshed, and its table. The side is a LedgerSide or the number
// it is stored as.
struct Ledger
{
    Ledger(LedgerSide side, qint32 id)
        : config(side, id, XViewFilterMode::ViewAll)
        , model(&config, nullptr)
        , view(&model, nullptr)
    {
        model.refresh(true);
    }
    Ledger(int side, qint32 id)
        : Ledger(LedgerSide(side), id)
    {}

    // The cell of a record's field, or none when the page does not list the record.
    QModelIndex cell(qint32 xid, XDataField field)
    {
        qint64 row = 0;
        if (!model.rows.find(xid, row))
            return QModelIndex();
        return model.index(int(row), XModel::fieldColumn(field));
    }
    qint32 xidAt(int row) const { return model.rows.at(row).xid; }
    int count() const { return int(model.rows.size()); }

    XViewConfig config;
    XModel model;
    XTableView view;
};

// A simple payment of 10.00 to "Grocer" from Checking and Food, dated today, as the editor
// starts from.
inline XTemplate simpleTemplate(const LedgerBudget& b)
{
    XTemplate t;
    t.type = Simple;
    t.account = b.checking;
    t.envelope = b.food;
    t.date = LedgerBudget::today();
    t.pyto = QStringLiteral("Grocer");
    t.amount = -1000;
    return t;
}

// Lets the events a change posted (a ledger's catching up, a deferred delete) run.
inline void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

#endif // LEDGERBUDGET_H
