/*
 * Builds an XManager, an envelope tree, an account tree and a template list in one object and
 * connects them, so a test can create, change or delete items and tree nodes and then inspect
 * every part. All members are public, and tests reach into each part directly. Between steps,
 * takeLog drains the recorded signal names.
 */
#ifndef XCOMMANDSFIXTURE_H
#define XCOMMANDSFIXTURE_H

#include <QObject>
#include <QStringList>

#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/xdata.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"
#include "model/xtemplatelist.h"
#include "tests/support/budgettrees.h"

// A budget wired as the document wires it: the store's signals reach the envelope tree and
// then the account tree, deleted envelopes and accounts reach the store and then the
// templates. A recorder notes every store signal as "C<xid>", "X<xid>" or "D<xid>".
class XCommandsFixture
{
public:
    XCommandsFixture()
    {
        // The manager asks this check whether an id is an account group. The root counts as one,
        // and an id missing from the tree does not.
        manager.setAccountGroupCheck([this](qint32 id) {
            if (id == accounts.root.id)
                return true;
            const AccountNode* node = accounts.root.find(id);
            return node && node->isGroup();
        });
        // Qt calls the slots connected to one signal in the order the connections were made. So
        // each store signal updates the envelope tree before the account tree, and the recorder
        // lambdas, connected last, see both trees already updated.
        QObject::connect(&manager, SIGNAL(xItemChanged(XItem&, XData)), &envelopes,
                         SLOT(xItemChanged(XItem&, XData)));
        QObject::connect(&manager, SIGNAL(xItemCreated(XItem&)), &envelopes, SLOT(xItemCreated(XItem&)));
        QObject::connect(&manager, SIGNAL(xItemDeleted(XItem&)), &envelopes, SLOT(xItemDeleted(XItem&)));
        // For deletions too, the manager's slot runs before the template list's.
        QObject::connect(&envelopes, SIGNAL(envelopeDeleted(int, int)), &manager,
                         SLOT(envelopeDeleted(int, int)));
        QObject::connect(&envelopes, SIGNAL(envelopeDeleted(int, int)), &templates,
                         SLOT(envelopeDeleted(int, int)));
        QObject::connect(&accounts, SIGNAL(accountDeleted(int)), &manager, SLOT(accountDeleted(int)));
        QObject::connect(&accounts, SIGNAL(accountDeleted(int)), &templates, SLOT(accountDeleted(int)));
        QObject::connect(&manager, SIGNAL(xItemChanged(XItem&, XData)), &accounts,
                         SLOT(xItemChanged(XItem&, XData)));
        QObject::connect(&manager, SIGNAL(xItemCreated(XItem&)), &accounts, SLOT(xItemCreated(XItem&)));
        QObject::connect(&manager, SIGNAL(xItemDeleted(XItem&)), &accounts, SLOT(xItemDeleted(XItem&)));

        QObject::connect(&manager, &XManager::xItemCreated,
                         [this](XItem& item) { log << QString("C%1").arg(item.xid()); });
        QObject::connect(&manager, &XManager::xItemChanged, [this](XItem& item, XData before) {
            log << QString("X%1").arg(item.xid());
            // Each change also keeps the data as it was before the change, in the same order as
            // the X entries in the log.
            befores << before;
        });
        QObject::connect(&manager, &XManager::xItemDeleted,
                         [this](XItem& item) { log << QString("D%1").arg(item.xid()); });
    }

    qint32 addAccount(const QString& name, qint32 type = Checking, qint32 parent = 0)
    {
        return testsupport::appendAccount(accounts, name, type, parent);
    }

    qint32 addEnvelope(const QString& name, qint32 parent = 0)
    {
        return testsupport::appendEnvelope(envelopes, name, parent);
    }

    qint64 accountBalance(qint32 id) const { return accounts.root.find(id)->balance(); }
    qint64 envelopeBalance(qint32 id) const { return envelopes.root.find(id)->balance(); }
    // True when the two roots hold the same total, as they should when every item reaches both
    // trees.
    bool rootsEqual() const { return accounts.root.balance() == envelopes.root.balance(); }

    // The signals since the last call, and the "before" records of the changes among them.
    QStringList takeLog()
    {
        QStringList taken = log;
        log.clear();
        befores.clear();
        return taken;
    }

    XManager manager;
    EnvelopeList envelopes;
    AccountList accounts;
    XTemplateList templates;
    QStringList log;
    QList<XData> befores;
};

#endif // XCOMMANDSFIXTURE_H
