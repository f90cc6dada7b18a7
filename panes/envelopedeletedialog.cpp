/*
 * Picks the envelope that takes over the contents of envelopes being deleted. The constructor
 * shows the envelope pane's model without a header, with a rich-text note. accept checks the
 * chosen id in order: something must be chosen, it must be neither a deleted envelope nor inside
 * one, and it must not clash with a merge. Only then is the id stored in newEnvelopeId.
 * confirmEmptyDeletion is the separate yes/no question used when nothing needs moving.
 */
#include "panes/envelopedeletedialog.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistwidget.h"
#include "panes/treechoice.h"
#include "shell/mainwindowface.h"

#include <QMessageBox>

EnvelopeDeleteDialog::EnvelopeDeleteDialog(const QList<qint32>& ids, QWidget* parent)
    : QDialog(parent)
    , deletedIds(ids)
{
    setupUi(this);
    setUpTreeChoice(this, envelopeView, gMainWindow->envelopeListWidget()->model);
    envelopeView->setHeaderHidden(true);
    label->setTextFormat(Qt::RichText);
    label->setText(
        tr("<b>Note: </b>When deleting Envelopes that contain transactions or other Envelopes, you "
           "must select a new Envelope to move items into."));
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            [] { gMainWindow->openHelpTopic(tr("Select_Envelope")); });
}

EnvelopeDeleteDialog::~EnvelopeDeleteDialog() = default;

bool EnvelopeDeleteDialog::confirmEmptyDeletion(int count, QWidget* parent)
{
    // Example: a count of 1 gives "Delete Envelope"; a count of 3 gives "Delete Envelopes" and
    // "the Envelopes".
    const QString word = count == 1 ? tr("Envelope") : tr("Envelopes");
    return QMessageBox::question(parent, tr("Delete %0").arg(word),
                                 tr("Are you sure you want to delete the %0?").arg(word),
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void EnvelopeDeleteDialog::accept()
{
    // Negative when nothing is chosen in the tree.
    const qint32 target = chosenTreeId(envelopeView);
    if (target < 0) {
        ovShowRefusal(this, {tr("Select Envelope"), tr("You must select an Envelope.")});
        return;
    }
    // The first deleted envelope that the target is, or lies in, decides the message.
    const EnvelopeList& envelopes = document().envelopes;
    for (const qint32 id : deletedIds) {
        if (target == id) {
            ovShowRefusal(
                this,
                {tr("Cannot Delete Envelope"),
                 tr("You cannot move items into the deleted Envelope. Please select a different Envelope.")});
            return;
        }
        // Example: when A, which holds B, is deleted, choosing B is refused here because B would
        // vanish with A.
        if (envelopes.envelopeById(id)->contains(target)) {
            ovShowRefusal(this, {tr("Cannot Delete Envelope"),
                                 tr("You cannot move items into a descendant of the deleted Envelope. Please "
                                    "select a different Envelope.")});
            return;
        }
    }
    // Transfers and split lines between a deleted envelope and the target would end with
    // the target at both ends, which no transaction may have.
    const qint32 clash = document().envelopeMergeClash(deletedIds, target);
    // -1 means no clash; any other value is the id of the deleted envelope whose transfers clash,
    // named in the message.
    if (clash != -1) {
        ovShowRefusal(this,
                      {tr("Cannot Delete Envelope"),
                       tr("You cannot move the items of %1 into %2: %1 holds transfers that would then "
                          "move money from %2 to itself. Please select a different Envelope.")
                           .arg(envelopes.envelopeById(clash)->name, envelopes.envelopeById(target)->name)});
        return;
    }
    // Set only after every check passes, so a refused or cancelled dialog leaves it at -1.
    newEnvelopeId = target;
    QDialog::accept();
}
