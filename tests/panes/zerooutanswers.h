#ifndef ZEROOUTANSWERS_H
#define ZEROOUTANSWERS_H

#include <QAbstractItemView>
#include <QLabel>
#include <QString>

#include <functional>

#include "panes/envelopeselectdialog.h"
#include "shell/selectdatedialog.h"
#include "tests/support/whenmodal.h"

namespace panestest {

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

#endif // ZEROOUTANSWERS_H
