/*
 * Wraps the shared tree-choice helpers in a dialog that shows the envelope model and returns the
 * id of the envelope picked.
 */
#include "panes/envelopeselectdialog.h"

#include "panes/treechoice.h"
#include "shell/mainwindowface.h"

EnvelopeSelectDialog::EnvelopeSelectDialog(QAbstractItemModel* model, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &EnvelopeSelectDialog::onHelpRequested);
    setUpTreeChoice(this, envelopeView, model);
}

EnvelopeSelectDialog::~EnvelopeSelectDialog() = default;

qint32 EnvelopeSelectDialog::selectEnvelope(QAbstractItemModel* envelopeModel, qint32 currentId,
                                            const QString& prompt)
{
    EnvelopeSelectDialog dialog(envelopeModel, gMainWindow);
    // The dialog lives only for this call and is parented to the main window, and runTreeChoice
    // makes currentId current and shows the prompt in the label.
    return runTreeChoice(&dialog, dialog.envelopeView, dialog.label, currentId, prompt);
}

void EnvelopeSelectDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Select_Envelope"));
}
