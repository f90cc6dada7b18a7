#ifndef LEDGERBUDGET_H
#define LEDGERBUDGET_H

#include <QAbstractButton>
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

#include "foundation/ovdate.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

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
        return testsupport::BudgetFixture::addAccount(doc, QString::fromLatin1(name), type, parent);
    }

    qint32 addEnvelope(const char* name, qint32 parent)
    {
        return testsupport::BudgetFixture::addEnvelope(doc, QString::fromLatin1(name), parent);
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

// The titles and texts of the message boxes answerBoxes answered, in turn.
struct Boxes
{
    QStringList titles;
    QStringList texts;
};

// Answers the coming message boxes in turn with the given buttons and records each; a box
// beyond the answers is recorded and cancelled (or closed by its escape button). With few
// tries the answerer gives up soon, so that one waiting for a box that must not come does
// not outlive the test.
inline void answerBoxes(const std::shared_ptr<Boxes>& seen, QList<QMessageBox::StandardButton> answers,
                        int tries = 1000)
{
    testsupport::whenModal<QMessageBox>(
        [seen, answers](QMessageBox* box) {
            seen->titles << box->windowTitle();
            seen->texts << box->text();
            QList<QMessageBox::StandardButton> rest = answers;
            const QMessageBox::StandardButton answer =
                rest.isEmpty() ? QMessageBox::Cancel : rest.takeFirst();
            // Past the last answer only a short-lived guard waits for a box too many.
            answerBoxes(seen, rest, rest.isEmpty() ? 5 : 1000);
            QAbstractButton* button = box->button(answer);
            if (!button)
                button = box->escapeButton();
            if (!button)
                button = box->buttons().first();
            button->click();
        },
        tries);
}

// The transaction editor's automatic fill set to the option, its dialog not shown.
inline void setAutoFill(LedgerBudget& b, int option)
{
    b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.display"), false);
    b.doc.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.option"), option);
}

// Lets the events a change posted (a ledger's catching up, a deferred delete) run.
inline void drainEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

#endif // LEDGERBUDGET_H
