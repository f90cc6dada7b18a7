#ifndef ZEROOUTHELPERS_H
#define ZEROOUTHELPERS_H

#include <QAbstractItemView>
#include <QLabel>
#include <QString>

#include <functional>

#include "model/xfilter.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"
#include "panes/envelopeselectdialog.h"
#include "shell/mainwindowface.h"
#include "shell/selectdatedialog.h"
#include "tests/support/whenmodal.h"

// What the zero-out tests share, over the main window's document: envelopes by name, simple
// records of the account "Bank", the sums a zero-out empties, and the answers to its two
// questions.
namespace panestest {

// The envelope of that name; the root for an empty name.
inline qint32 idNamed(const QString& name)
{
    return name.isEmpty() ? 0 : document().envelopes.envelopeByName(name)->id;
}

inline void book(const QString& envelope, qint64 amount, const QDate& date = QDate(2024, 2, 10))
{
    XTemplate t;
    t.type = Simple;
    t.account = document().accounts.accountByName("Bank")->id;
    t.envelope = idNamed(envelope);
    t.amount = amount;
    t.date = date;
    document().manager.createItem(t);
}

// What the envelope's own records add up to as of the date.
inline qint64 sumUpTo(const QString& envelope, const QDate& date)
{
    XFilterZeroOut filter(idNamed(envelope), date);
    return document().manager.sum(filter);
}

// Answers the two questions of a zero-out: accepts the date dialog as proposed, then picks
// the counter envelope by name, recording the choice dialog's text in label when given.
// then, when given, runs as the choice is made, so that a caller can arm the answer to what
// follows it.
inline void answerZeroOut(const QString& counter, QString* label = nullptr,
                          std::function<void()> then = nullptr)
{
    testsupport::whenModal<SelectDateDialog>([=](SelectDateDialog* dialog) {
        testsupport::whenModal<EnvelopeSelectDialog>([=](EnvelopeSelectDialog* choice) {
            if (then)
                then();
            if (label)
                *label = choice->label->text();
            auto* m = choice->envelopeView->model();
            choice->envelopeView->clearSelection();
            const QModelIndexList found =
                m->match(m->index(0, 0), Qt::DisplayRole, counter, 1, Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                choice->envelopeView->setCurrentIndex(found.first());
            choice->accept();
        });
        dialog->accept();
    });
}

} // namespace panestest

#endif // ZEROOUTHELPERS_H
