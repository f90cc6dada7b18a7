// The transaction editor's saving: the checks and questions before a store, the store itself,
// and the offer to save when the dialog is left with changes.

#include "ledger/xitemdialog.h"

#include "foundation/ovrefusal.h"
#include "ledger/xferotherside.h"
#include "ledger/xitemsavecheck.h"
#include "ledger/xmodel.h"
#include "ledger/xviewconfig.h"
#include "shell/mainwindowface.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// A group holds no transaction, yet the template check lets one through; the store would
// then refuse it with a message of its own in the middle of writing.
bool namesAccountGroup(const XTemplate& t)
{
    // An id of -1 marks an unset side and is never a group. Only the first account, a transfer's
    // second account and the accounts of ActMultKidXfer lines are looked up; no other line type is
    // checked.
    const AccountList& accounts = document().accounts;
    auto group = [&accounts](qint32 id) { return id != -1 && accounts.isGroup(id); };
    if (group(t.account) || (t.type == Xfer && group(t.account2)))
        return true;
    for (const XTemplate& line : t.actKidList)
        if (line.type == ActMultKidXfer && group(line.account))
            return true;
    return false;
}

// A split with no line, or with lines of nothing, books nothing anywhere.
bool isEmptySplit(const XTemplate& t)
{
    // Only the two split kinds can be empty; a split with no lines counts too, because all_of over
    // no element is true. For example, lines of 0 and 0 give true, and lines of 0 and 5 give
    // false.
    if (t.type != ActMult && t.type != EnvMult)
        return false;
    const QList<XTemplate>& lines = t.lines();
    return std::all_of(lines.begin(), lines.end(), [](const XTemplate& line) { return line.amount == 0; });
}

} // namespace

void XItemDialog::reject()
{
    // An unchanged form closes at once. Otherwise Yes goes on through onClose, No closes without
    // storing, and Cancel, Escape or Enter (Cancel is the default) keeps the dialog open.
    if (!formChanged()) {
        QDialog::reject();
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Transaction Changed"),
                    tr("Transaction has changed. Would you like to save it?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Yes)
        onClose();
    else if (answer == QMessageBox::No)
        QDialog::reject();
}

// True means the caller may go on as if the form were saved: it was stored, it was unchanged, or
// the user chose No. False keeps the dialog where it is.
bool XItemDialog::saveChanges(bool withoutAsking, bool cloning)
{
    XTemplate candidate;
    if (!readForm(candidate))
        return false;
    // A clone is stored as a new record, so its split lines carry no cleared or pending marks over
    // from the source.
    if (cloning) {
        for (QList<XTemplate>* lines : {&candidate.actKidList, &candidate.envKidList})
            for (XTemplate& line : *lines)
                line.actCleared = line.envCleared = line.actCleared2 = line.envCleared2 = NotCleared;
    }

    VelmoraData& doc = document();
    const XTemplateValidity validity = candidate.validate(doc.accounts, doc.envelopes);
    if (!validity.valid) {
        if (!validity.messages.isEmpty())
            showError(validity.messages.first());
        return false;
    }
    if (namesAccountGroup(candidate)) {
        showError(tr("Bad Account specified."));
        return false;
    }
    // Nothing is written when view is set and the candidate equals the stored template, and the
    // call still succeeds.
    if (view && candidate.equals(itemTemplate))
        return true;

    if (!withoutAsking) {
        QMessageBox box(QMessageBox::Warning, tr("Transaction Changed"),
                        tr("Transaction has changed. Would you like to save it?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        // A hasty Enter must not answer the question.
        for (QAbstractButton* button : box.buttons())
            if (auto* push = qobject_cast<QPushButton*>(button))
                push->setAutoDefault(false);
        box.exec();
        const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
        // No returns true without storing; Cancel or closing the box returns false.
        if (answer == QMessageBox::No)
            return true;
        if (answer != QMessageBox::Yes)
            return false;
    }

    // The split check runs after the question, so a user who answers No is never stopped by it.
    if (isEmptySplit(candidate)) {
        showError(tr("A split needs at least one line with an amount. Add a line and give it an amount, "
                     "or choose another kind of transaction."));
        return false;
    }
    // An account ledger passes its account so that records on other accounts can be told apart;
    // otherwise -1 lets the check use the stored record's own account.
    qint32 ledgerAccount = -1;
    if (const XModel* model = ledgerModel(); model && model->config->getSide() == LedgerSide::Account)
        ledgerAccount = model->config->getId();
    // confirm can clear stale marks in the candidate, so the candidate it changed is the one
    // stored.
    if (!XItemSaveCheck::confirm(this, candidate, itemTemplate.type, actKidList, envKidList, ledgerAccount,
                                 filledFromElsewhere))
        return false;
    qint32 otherSide = -1;
    // otherSide comes back as a record's xid to delete, or stays -1.
    if (!askImportedOtherSide(this, candidate, itemTemplate, otherSide))
        return false;

    try {
        // A new record's xid is kept, so a later save of the same dialog updates it instead of
        // creating a second one.
        if (xid == -1)
            xid = doc.manager.createItem(candidate)->xid();
        else
            doc.manager.updateFromTemplate(candidate);
        // The statement's record the transfer's side now stands for.
        if (otherSide >= 0)
            doc.manager.deleteItem(doc.manager.item(otherSide));
    } catch (const OvRefusal& refusal) {
        // On refusal itemTemplate and the remembered form stay as they were, so the dialog still
        // holds its unsaved changes.
        showError(refusal.text);
        return false;
    }
    // The stored state is updated only after the store succeeded, and it is what later comparisons
    // are made against.
    itemTemplate = candidate;
    rememberShownForm();
    return true;
}
